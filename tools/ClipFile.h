#pragma once
// The clips the tools make: mono 16-bit WAV, the file's folders made as needed.
#include <filesystem>
#include <span>

#include "platform/audio/WavFile.h"

namespace tuvik {

inline void WriteMonoClip(const std::filesystem::path& file, int rate, std::span<const float> samples) {
    std::filesystem::create_directories(file.parent_path());
    WavWriter writer(file, rate, 1, WavWriter::Encoding::Pcm16);
    writer.Write(samples);
    writer.Finish();
}

}  // namespace tuvik
