#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/storage/AtomicFile.h"

namespace tuvik {

struct WavFormat {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;  // of the container: 24-in-32 extensible files say 32
    bool isFloat = false;
    std::int64_t frames = 0;  // what the file holds when the stream can tell, else what it claims
};

// One line naming the file and the problem: "room.wav: not a WAV file (no RIFF header)".
class WavError : public std::runtime_error {
    using runtime_error::runtime_error;
};

// Reads RIFF/WAVE files: PCM 8 (unsigned), 16, 24 and 32 bits, 32-bit float, plain or
// WAVE_FORMAT_EXTENSIBLE, 1 to kMaxChannels channels, 1 Hz to 768 kHz.
// Streams: memory use is a small fixed buffer whatever the file says about itself.
class WavReader {
public:
    static constexpr int kMaxChannels = 8;
    static constexpr int kMaxSampleRate = 768000;

    // Parses the header, leaving the stream at the first sample.
    WavReader(std::unique_ptr<std::istream> in, std::string name);
    // A regular file only (a FIFO or a device is refused without waiting on it; streams of any kind
    // go through the constructor): "cannot open X: reason".
    static WavReader Open(const std::filesystem::path& path);

    const WavFormat& format() const { return format_; }
    const std::string& name() const { return name_; }

    // Fills up to interleaved.size() / channels frames with samples in -1..1; returns the number
    // of frames read, 0 at the end of the data (or of the file, if it is cut short).
    std::size_t Read(std::span<float> interleaved);

private:
    [[noreturn]] void Fail(const std::string& problem) const;
    void ParseHeader();
    void ParseFmt(std::uint32_t size);
    void Skip(std::uint64_t bytes);

    std::unique_ptr<std::istream> in_;
    std::string name_;
    WavFormat format_;
    int blockAlign_ = 0;
    std::int64_t framesLeft_ = 0;
    std::vector<char> buffer_;
};

// Writes WAV files, 32-bit float (format 3) or 16-bit PCM, through an AtomicFile: the target
// appears, complete, only on Finish(); dropping an unfinished writer leaves any previous file as it
// was.
class WavWriter {
public:
    enum class Encoding { Float32, Pcm16 };
    WavWriter(const std::filesystem::path& path, int sampleRate, int channels, Encoding encoding = Encoding::Float32);

    // The most frames a file holds: its sizes are 32-bit (4 GiB of samples, headers included).
    static std::int64_t MaxFrames(int channels, Encoding encoding);

    // Whole frames only, written out in blocks of 64 KiB, so a failing disk may be told by a later
    // Write or by Finish. Past MaxFrames it throws, and the file is then never written: a writer that
    // failed once keeps the first reason, and Write and Finish throw it again.
    void Write(std::span<const float> interleaved);
    void Finish();                                   // patches the sizes, commits

    std::int64_t frames() const { return frames_; }
    const std::string& failure() const { return failure_; }  // empty while every write worked

private:
    static int SampleBytes(Encoding encoding) { return encoding == Encoding::Float32 ? 4 : 2; }
    int SampleBytes() const { return SampleBytes(encoding_); }
    void RequireUsable() const;
    void Flush();  // writes out what is pending

    AtomicFile file_;
    int channels_;
    Encoding encoding_;
    std::int64_t frames_ = 0;
    bool finished_ = false;
    std::string failure_;      // the first reason a write failed; the file is then abandoned
    std::vector<char> bytes_;   // samples as little-endian bytes, the first pending_ not yet written
    std::size_t pending_ = 0;
};

}  // namespace tuvik
