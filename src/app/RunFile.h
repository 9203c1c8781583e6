#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/WavFile.h"

namespace tuvik {

// A file a run reads or writes, by the flag that named it.
struct RunFile {
    std::string flag;
    std::filesystem::path path;
};

// Throws std::invalid_argument (one line) when an output is the same file as an input or as another
// output: writing it would destroy what the run reads, or one output would replace another. Called
// before anything is read or written. Paths are the same file when they lead to one that is there,
// or, for what is not there yet, when they name the same place.
void RequireSeparateOutputs(const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs);

// The WAV file (--out) of everything a run of `seconds` plays, stereo at the output rate. A run
// longer than such a file holds is refused (std::invalid_argument) before anything is written.
WavWriter OpenHeard(const std::filesystem::path& path, WavWriter::Encoding encoding, double seconds);

}  // namespace tuvik
