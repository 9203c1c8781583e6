#include "platform/audio/WavFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <istream>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tuvik {

namespace {

constexpr int kFormatPcm = 1;
constexpr int kFormatFloat = 3;
constexpr int kFormatExtensible = 0xFFFE;
// The 14 bytes that follow the format code in the sub-format GUID of an extensible fmt chunk.
constexpr std::array<unsigned char, 14> kGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                     0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr std::size_t kBufferBytes = 16384;

// An input stream over a file descriptor it owns, so that the descriptor whose type was checked is
// the one read.
class FileStream : public std::istream {
public:
    // The base is built before buffer_ exists, so it starts with no buffer, which marks the stream
    // bad; rdbuf() then attaches the real one and clears that state.
    explicit FileStream(int fd) : std::istream(nullptr), buffer_(fd) { rdbuf(&buffer_); }

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(int fd) : fd_(fd) {}
        ~Buffer() override { ::close(fd_); }
        Buffer(const Buffer&) = delete;
        Buffer& operator=(const Buffer&) = delete;

    protected:
        int_type underflow() override {
            ssize_t n;
            do {
                n = ::read(fd_, data_, sizeof data_);
            } while (n < 0 && errno == EINTR);
            if (n <= 0) return traits_type::eof();
            setg(data_, data_, data_ + n);
            return traits_type::to_int_type(data_[0]);
        }
        // What is buffered, then reads of a buffer or more straight into the caller's memory: the
        // samples are not copied twice.
        std::streamsize xsgetn(char* out, std::streamsize count) override {
            std::streamsize done = 0;
            while (done < count) {
                if (gptr() == egptr() && count - done >= static_cast<std::streamsize>(sizeof data_)) {
                    const ssize_t n = ::read(fd_, out + done, static_cast<std::size_t>(count - done));
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) break;
                    done += n;
                    continue;
                }
                if (gptr() == egptr() && traits_type::eq_int_type(underflow(), traits_type::eof())) break;
                const auto n = std::min<std::streamsize>(count - done, egptr() - gptr());
                std::copy_n(gptr(), n, out + done);
                gbump(static_cast<int>(n));
                done += n;
            }
            return done;
        }
        pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode) override {
            // What is buffered but not yet read lies between the descriptor's offset and ours.
            if (dir == std::ios::cur) off -= egptr() - gptr();
            const off_t at = ::lseek(fd_, off, dir == std::ios::beg ? SEEK_SET : dir == std::ios::cur ? SEEK_CUR : SEEK_END);
            if (at < 0) return pos_type(off_type(-1));
            setg(data_, data_, data_);
            return pos_type(at);
        }
        pos_type seekpos(pos_type pos, std::ios::openmode which) override {
            return seekoff(off_type(pos), std::ios::beg, which);
        }

    private:
        int fd_;
        char data_[kBufferBytes];
    };
    Buffer buffer_;
};

// Goes through unsigned char because a plain char may be signed, and a byte of 0x80 or more would
// then spread its sign over the high bits.
std::uint16_t U16(const char* p) {
    auto b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}
std::uint32_t U32(const char* p) {
    auto b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

// Reads as much of `size` as the stream has; the count tells a short file from a whole one.
std::size_t ReadUpTo(std::istream& in, char* out, std::size_t size) {
    // A short read leaves the stream in a failed state, so the next call returns 0 unless someone
    // clears it in between.
    in.read(out, static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in.gcount());
}

// Bytes from here to the end, when the stream can tell; a header's claim is not trusted.
std::optional<std::uint64_t> BytesLeft(std::istream& in) {
    auto here = in.tellg();
    if (here < 0) {
        in.clear();
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    auto end = in.tellg();
    // A failed seek or tell leaves flags that would block the way back, so they are cleared before
    // returning to the starting point.
    in.clear();
    in.seekg(here);
    if (end < here || !in) {
        in.clear();
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(end - here);
}

// NaN is tested first because std::clamp would pass it through: its comparisons with NaN are
// false.
float Clamp(float v) {
    if (std::isnan(v)) return 0.0f;
    return std::clamp(v, -1.0f, 1.0f);
}

// Float formats switch on the negated bit count, so 32 means integer and -32 means float. Integers
// are divided by a power of two, which puts the lowest value at exactly -1 and the highest 8, 16
// or 24-bit one just below 1: 16-bit -32768 gives -1, 32767 gives about 0.99997. 8-bit samples are
// unsigned with silence at 128. Other sizes would leave `out` untouched; ParseFmt refuses them.
void Decode(const char* in, float* out, std::size_t samples, int bits, bool isFloat) {
    auto b = reinterpret_cast<const unsigned char*>(in);
    switch (isFloat ? -bits : bits) {
        case 8:
            for (std::size_t i = 0; i < samples; ++i) out[i] = (b[i] - 128) * (1.0f / 128.0f);
            break;
        case 16:
            for (std::size_t i = 0; i < samples; ++i) {
                out[i] = static_cast<std::int16_t>(U16(in + 2 * i)) * (1.0f / 32768.0f);
            }
            break;
        case 24:
            for (std::size_t i = 0; i < samples; ++i) {
                const unsigned char* s = b + 3 * i;
                // Shifted into the top of an int32 so the sign comes along.
                auto v = static_cast<std::int32_t>((static_cast<std::uint32_t>(s[0]) << 8) |
                                                   (static_cast<std::uint32_t>(s[1]) << 16) |
                                                   (static_cast<std::uint32_t>(s[2]) << 24));
                // The low byte of v is zero, so the division is exact, for negative values too:
                // bytes 00 00 80 give -2147483648, then -8388608, then -1.
                out[i] = static_cast<float>(v / 256) * (1.0f / 8388608.0f);
            }
            break;
        case 32:
            for (std::size_t i = 0; i < samples; ++i) {
                auto v = static_cast<std::int32_t>(U32(in + 4 * i));
                // A double holds any int32 exactly, so the only rounding is the final cast;
                // 2147483647 becomes 1.0, still in range.
                out[i] = static_cast<float>(static_cast<double>(v) * (1.0 / 2147483648.0));
            }
            break;
        case -32:
            for (std::size_t i = 0; i < samples; ++i) {
                out[i] = Clamp(std::bit_cast<float>(U32(in + 4 * i)));
            }
            break;
    }
}

void PutU16(char* p, std::uint16_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}
void PutU32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::string U32Bytes(std::uint32_t v) {
    std::string s(4, '\0');
    PutU32(s.data(), v);
    return s;
}

}  // namespace

// ---- WavReader ----

WavReader::WavReader(std::unique_ptr<std::istream> in, std::string name)
    : in_(std::move(in)), name_(std::move(name)) {
    if (!in_) Fail("no input stream");
    // A stream handed in with exceptions enabled would throw its own error on a short read; here
    // short reads are counted and reported through Fail.
    in_->exceptions(std::ios::goodbit);
    ParseHeader();
    std::size_t frameBytes = static_cast<std::size_t>(blockAlign_);
    // Rounded down to whole frames, so that no frame straddles two refills: with 6-byte frames,
    // 16384 becomes 2730 * 6 = 16380. The divisor is not zero, because ParseHeader returns only
    // after ParseFmt has accepted a block align.
    buffer_.resize(std::max(frameBytes, kBufferBytes / frameBytes * frameBytes));
}

WavReader WavReader::Open(const std::filesystem::path& path) {
    auto error = [&](const std::string& reason) { return WavError("cannot open " + path.string() + ": " + reason); };
    // Non-blocking (which changes nothing for a regular file), so that a FIFO is refused at once
    // instead of waiting for a writer. The check is made on what was opened, and that is what gets
    // read: the path is opened once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw error(std::generic_category().message(errno));
    struct stat st {};
    // errno is saved here because the close() below may overwrite it before the message is built.
    const int statError = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (statError != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw error(statError != 0 ? std::generic_category().message(statError) : NotARegularFile(st.st_mode));
    }
    // From here the stream owns the descriptor, so a header that is refused closes it while the
    // exception unwinds.
    return WavReader(std::make_unique<FileStream>(fd), path.string());
}

void WavReader::Fail(const std::string& problem) const { throw WavError(name_ + ": " + problem); }

void WavReader::ParseHeader() {
    char riff[12];
    std::size_t got = ReadUpTo(*in_, riff, sizeof riff);
    if (got == 0) Fail("not a WAV file (empty)");
    if (got < 4 || std::memcmp(riff, "RIFF", 4) != 0) Fail("not a WAV file (no RIFF header)");
    if (got < 12) Fail("truncated RIFF header");
    if (std::memcmp(riff + 8, "WAVE", 4) != 0) Fail("not a WAV file (RIFF type is not WAVE)");

    // Every pass consumes at least a chunk header, so a hostile file ends at its end.
    bool haveFmt = false;
    for (;;) {
        char header[8];
        got = ReadUpTo(*in_, header, sizeof header);
        // Ending exactly between two chunks means that a chunk is absent; ending inside a chunk
        // header means the file was cut.
        if (got == 0) Fail(haveFmt ? "no data chunk" : "no fmt chunk");
        if (got < sizeof header) Fail("truncated chunk header");
        std::uint32_t size = U32(header + 4);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            ParseFmt(size);
            haveFmt = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!haveFmt) Fail("data chunk before fmt chunk");
            std::uint64_t bytes = size;
            if (auto left = BytesLeft(*in_)) bytes = std::min(bytes, *left);
            // A partial last frame is dropped: a claim of 4000 bytes with 1003 left and 4-byte
            // frames gives 250 frames.
            framesLeft_ = static_cast<std::int64_t>(bytes / static_cast<std::uint64_t>(blockAlign_));
            format_.frames = framesLeft_;
            return;
        } else {
            // The sum is made in 64 bits, since a size of 0xFFFFFFFF plus its padding byte would
            // wrap to 0 in 32.
            Skip(std::uint64_t{size} + (size & 1));  // chunks are padded to even sizes
        }
    }
}

// Takes in the whole chunk with its padding, so the stream is at the next chunk header afterwards.
// The reader's fields are set only after every check has passed.
void WavReader::ParseFmt(std::uint32_t size) {
    if (size < 16) Fail("fmt chunk too short (" + std::to_string(size) + " bytes)");
    char fmt[40] = {};
    std::size_t want = std::min<std::size_t>(size, sizeof fmt);
    if (ReadUpTo(*in_, fmt, want) < want) Fail("truncated fmt chunk");
    // At most 40 bytes are kept. A size of 18 leaves nothing to skip; a size of 41 leaves one byte
    // and one of padding.
    Skip(std::uint64_t{size} - want + (size & 1));

    int tag = U16(fmt);
    int channels = U16(fmt + 2);
    std::uint32_t rate = U32(fmt + 4);
    int blockAlign = U16(fmt + 12);
    int bits = U16(fmt + 14);
    if (tag == kFormatExtensible) {
        if (size < 40) {
            Fail("truncated fmt chunk (extensible needs 40 bytes, has " + std::to_string(size) +
                 ")");
        }
        // The sub-format code replaces the extensible one, so the checks below treat both kinds of
        // header alike.
        tag = U16(fmt + 24);
        if (std::memcmp(fmt + 26, kGuidTail.data(), kGuidTail.size()) != 0 ||
            (tag != kFormatPcm && tag != kFormatFloat)) {
            Fail("unsupported extensible sub-format (only PCM and IEEE float)");
        }
    }

    if (channels == 0) Fail("zero channels");
    if (channels > kMaxChannels) {
        Fail("unsupported channel count " + std::to_string(channels) + " (at most " +
             std::to_string(kMaxChannels) + ")");
    }
    if (rate == 0) Fail("zero sample rate");
    // Compared while unsigned: a rate of 2^31 or more would turn negative as an int and pass an
    // upper limit.
    if (rate > static_cast<std::uint32_t>(kMaxSampleRate)) {
        Fail("unsupported sample rate " + std::to_string(rate) + " Hz (at most " +
             std::to_string(kMaxSampleRate) + ")");
    }
    if (tag == kFormatPcm) {
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
            Fail("unsupported PCM sample size " + std::to_string(bits) + " bits");
        }
    } else if (tag == kFormatFloat) {
        if (bits != 32) Fail("unsupported float sample size " + std::to_string(bits) + " bits");
    } else {
        Fail("unsupported format " + std::to_string(tag) + " (only PCM and IEEE float)");
    }
    // Decode assumes tightly packed samples, so the frame size must match exactly: 2 channels of
    // 24 bits make 6 bytes.
    int expected = channels * bits / 8;
    if (blockAlign != expected) {
        Fail("bad block align " + std::to_string(blockAlign) + " (expected " +
             std::to_string(expected) + " for " + std::to_string(channels) + " channels of " +
             std::to_string(bits) + " bits)");
    }

    blockAlign_ = blockAlign;
    format_.sampleRate = static_cast<int>(rate);
    format_.channels = channels;
    format_.bitsPerSample = bits;
    format_.isFloat = tag == kFormatFloat;
}

void WavReader::Skip(std::uint64_t bytes) {
    // A bogus size simply runs into the end of the stream.
    in_->ignore(static_cast<std::streamsize>(bytes));
}

// Works in whole frames, one buffer at a time: 5000 frames of 4 bytes are read as 4096 and then
// 904. A span too small for one frame gives 0, the same answer as the end of the data.
std::size_t WavReader::Read(std::span<float> interleaved) {
    const auto channels = static_cast<std::size_t>(format_.channels);
    const auto frameBytes = static_cast<std::size_t>(blockAlign_);
    std::size_t wanted = std::min<std::uint64_t>(interleaved.size() / channels,
                                                 static_cast<std::uint64_t>(framesLeft_));
    std::size_t done = 0;
    while (done < wanted) {
        std::size_t chunk = std::min(wanted - done, buffer_.size() / frameBytes);
        std::size_t got = ReadUpTo(*in_, buffer_.data(), chunk * frameBytes);
        std::size_t whole = got / frameBytes;
        Decode(buffer_.data(), interleaved.data() + done * channels, whole * channels,
               format_.bitsPerSample, format_.isFloat);
        done += whole;
        framesLeft_ -= static_cast<std::int64_t>(whole);
        if (got < chunk * frameBytes) {  // the file ends before its data chunk says
            // Makes later calls return 0 at once; format_.frames keeps the count found at parsing.
            framesLeft_ = 0;
            break;
        }
    }
    return done;
}

// ---- WavWriter ----

namespace {
constexpr std::size_t kWriterHeaderBytes = 58;  // RIFF + fmt (18) + fact + data headers
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kWriterHeaderBytes - 8);
constexpr std::size_t kWriteBytes = 64 * 1024;
}  // namespace

WavWriter::WavWriter(const std::filesystem::path& path, int sampleRate, int channels, Encoding encoding)
    : file_(path), channels_(channels), encoding_(encoding) {
    if (sampleRate < 1 || sampleRate > WavReader::kMaxSampleRate || channels < 1 ||
        channels > WavReader::kMaxChannels) {
        throw std::invalid_argument("WavWriter: unsupported format " + std::to_string(sampleRate) +
                                    " Hz, " + std::to_string(channels) + " channels for " +
                                    path.string());
    }
    char h[kWriterHeaderBytes] = {};
    std::memcpy(h, "RIFF", 4);  // sizes at 4, 46 and 54 are patched by Finish()
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    PutU32(h + 16, 18);
    const int bytesPerSample = SampleBytes();
    PutU16(h + 20, encoding == Encoding::Float32 ? kFormatFloat : kFormatPcm);
    PutU16(h + 22, static_cast<std::uint16_t>(channels));
    PutU32(h + 24, static_cast<std::uint32_t>(sampleRate));
    PutU32(h + 28, static_cast<std::uint32_t>(sampleRate * channels * bytesPerSample));
    PutU16(h + 32, static_cast<std::uint16_t>(channels * bytesPerSample));
    PutU16(h + 34, static_cast<std::uint16_t>(8 * bytesPerSample));
    PutU16(h + 36, 0);  // no extension
    std::memcpy(h + 38, "fact", 4);  // non-PCM files carry their frame count here
    PutU32(h + 42, 4);
    std::memcpy(h + 50, "data", 4);
    file_.Write(std::string_view(h, sizeof h));
}

std::int64_t WavWriter::MaxFrames(int channels, Encoding encoding) {
    return static_cast<std::int64_t>(kMaxDataBytes / static_cast<std::uint64_t>(channels * SampleBytes(encoding)));
}

void WavWriter::RequireUsable() const {
    if (finished_) throw std::logic_error("WavWriter used after Finish");
    if (!failure_.empty()) throw WavError(failure_);
}

void WavWriter::Write(std::span<const float> interleaved) {
    RequireUsable();
    if (interleaved.size() % static_cast<std::size_t>(channels_) != 0) {
        throw std::invalid_argument("WavWriter::Write: not a whole number of frames");
    }
    const auto frames = static_cast<std::int64_t>(interleaved.size()) / channels_;
    const auto bytesPerSample = static_cast<std::size_t>(SampleBytes());
    if (frames > MaxFrames(channels_, encoding_) - frames_) {
        failure_ = "cannot write " + file_.target().string() + ": longer than a WAV file can hold";
        throw WavError(failure_);
    }
    // Samples go out in the machine's order, which is the file's: whole blocks copy, and the
    // conversion loop vectorises.
    static_assert(std::endian::native == std::endian::little, "WAV samples are little-endian");
    // The buffer only grows: resizing it down and up again would clear the bytes each time.
    const std::size_t at = pending_;
    pending_ += interleaved.size() * bytesPerSample;
    if (bytes_.size() < pending_) bytes_.resize(pending_);
    char* out = bytes_.data() + at;
    if (encoding_ == Encoding::Float32) {
        std::memcpy(out, interleaved.data(), interleaved.size() * bytesPerSample);
    } else {
        for (std::size_t i = 0; i < interleaved.size(); ++i) {
            // Voices add up, so a mix can leave -1..1; it is clipped, as a sound card would, and
            // not-a-number is 0. Clipped on the bits: float comparisons may trap, which keeps the
            // compiler from vectorising the loop.
            const auto bits = std::bit_cast<std::uint32_t>(interleaved[i]);
            const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
            const std::uint32_t clipped = magnitude > 0x7F800000u ? 0u : std::min(magnitude, 0x3F800000u);
            const float x = std::bit_cast<float>(clipped | (bits & 0x80000000u));
            // Rounded half away from zero, as lround does, but inline.
            const float y = x * 32767.0f;
            const auto v = static_cast<std::int16_t>(y + std::copysign(0.5f, y));
            std::memcpy(out + 2 * i, &v, 2);
        }
    }
    frames_ += frames;
    // Writes go out in large blocks: a write per engine frame cost more in the kernel than the
    // conversion.
    if (pending_ >= kWriteBytes) Flush();
}

void WavWriter::Flush() {
    try {
        file_.Write(std::string_view(bytes_.data(), pending_));
    } catch (const std::runtime_error& e) {
        failure_ = e.what();
        throw;
    }
    pending_ = 0;
}

void WavWriter::Finish() {
    RequireUsable();
    Flush();
    auto dataBytes = static_cast<std::uint32_t>(file_.size() - kWriterHeaderBytes);
    file_.WriteAt(4, U32Bytes(static_cast<std::uint32_t>(file_.size() - 8)));
    file_.WriteAt(46, U32Bytes(static_cast<std::uint32_t>(frames_)));
    file_.WriteAt(54, U32Bytes(dataBytes));
    file_.Commit();
    finished_ = true;
}

}  // namespace tuvik
