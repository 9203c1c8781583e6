/*
 * Builds WAV files byte by byte and checks what WavReader makes of them, then checks WavWriter by
 * reading its output back. The hand-made bytes go from the small encoders through Chunk and Riff
 * into a string stream, so the reader is tested against the layout itself and not against the
 * writer. Two parameterized suites run tables of good and malformed inputs, and the single tests
 * cover chunk order, buffer sizes and cut-off data. The tests on real files use a temporary folder
 * and rely on the writer's order of calls: construct, Write any number of times, then Finish once.
 */
#include "platform/audio/WavFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "support/Files.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// ---- WAV bytes by hand ----

std::string Le(std::uint64_t value, int bytes) {
    // Low byte first, as RIFF stores numbers: Le(0x4000, 2) gives the bytes 00 40. Bits above the
    // requested width are dropped.
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((value >> (8 * i)) & 0xFF);
    return s;
}
std::string F32(float v) {
    // Copying the bits keeps NaN and the infinities exactly as they are, which a numeric
    // conversion would not.
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return Le(bits, 4);
}
std::string Chunk(const std::string& id, const std::string& body) {
    // The size field counts the body without its pad byte. A body of 3 bytes is stored with size 3
    // but takes 4 bytes, so the next chunk starts at an even offset.
    return id + Le(body.size(), 4) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
// The RIFF size covers the "WAVE" tag and the chunks, but not the 8 bytes before it; with no
// chunks it is 4.
std::string Riff(const std::string& chunks) { return "RIFF" + Le(4 + chunks.size(), 4) + "WAVE" + chunks; }

// The defaults describe a valid mono 16-bit PCM format, so a test names just the fields it
// changes. Designated initializers must follow the declaration order, so moving a field breaks the
// tables below.
struct Fmt {
    int tag = 1;
    int channels = 1;
    std::uint32_t rate = 8000;
    int bits = 16;
    int blockAlign = -1;  // -1: channels * bits / 8
    int subTag = 1;       // for tag 0xFFFE
    std::string Body() const {
        // The integer division rounds down: 12 bits in one channel gives 1, and 0 bits gives 0.
        // Cases that need another value set blockAlign themselves.
        int align = blockAlign >= 0 ? blockAlign : channels * bits / 8;
        // These fields make up the 16-byte basic body, which the extensible form continues.
        std::string body = Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * align, 4) +
                           Le(align, 2) + Le(bits, 2);
        if (tag == 0xFFFE) {
            // The extension size 22 counts what follows it: 2 + 4 + 2 + 14 bytes. With the 16
            // basic bytes and the size field itself, the body is 40 bytes long. The s suffix on
            // the literal is needed because a plain C string would end at its first zero byte.
            body += Le(22, 2) + Le(bits, 2) + Le(channels == 2 ? 3 : 4, 4) + Le(subTag, 2) +
                    "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71"s;
        }
        return body;
    }
    // The qualified name is required, since this member hides the free function of the same name.
    std::string Chunk() const { return tuvik::Chunk("fmt ", Body()); }
};

WavReader ReaderOf(const std::string& bytes, const std::string& name = "test.wav") {
    // The reader takes ownership of the stream; the name is what its error messages start with.
    return WavReader(std::make_unique<std::istringstream>(bytes), name);
}

// The buffer must hold at least one frame. With less room Read returns 0, which would look like
// the end of the data.
std::vector<float> ReadAll(WavReader& reader, std::size_t chunkFloats = 1000) {
    std::vector<float> all, chunk(chunkFloats);
    while (std::size_t frames = reader.Read(chunk)) {
        // Read counts frames, not floats, so the count is multiplied by the channels. The rest of
        // the buffer may hold old samples and is left out.
        all.insert(all.end(), chunk.begin(),
                   chunk.begin() + static_cast<std::ptrdiff_t>(frames * reader.format().channels));
    }
    return all;
}

// ---- formats ----

struct FormatCase {
    const char* name;
    Fmt fmt;
    std::string data;
    // The sample size the reader should report, which is the stored size.
    int bits;
    bool isFloat;
    // Expected floats with channels interleaved, compared for exact equality.
    std::vector<float> samples;
};

// Integer samples are divided by a power of two, so the expected floats are exact. In 8 bits, 0x40
// is 64 and (64 - 128) / 128 = -0.5; in 16 bits, 0x8000 is -32768 and gives -1. The float row
// expects 2.5 to become 1, NaN to become 0 and minus infinity to become -1.
std::vector<FormatCase> FormatCases() {
    // One step of a 32-bit sample, 2 to the power -31; 0xFFFFFFFF is -1 as a signed number and so
    // decodes to minus this.
    const float i31 = std::ldexp(1.0f, -31);
    return {
        {"Pcm8IsUnsigned", {.bits = 8}, "\x00\x80\xFF\x40"s, 8, false, {-1, 0, 127 / 128.f, -0.5f}},
        {"Pcm16Stereo", {.channels = 2, .bits = 16},
         Le(0x8000, 2) + Le(0x7FFF, 2) + Le(0x4000, 2) + Le(0xFFFF, 2), 16, false,
         {-1, 32767 / 32768.f, 0.5f, -1 / 32768.f}},
        {"Pcm24", {.bits = 24}, Le(0x800000, 3) + Le(0x7FFFFF, 3) + Le(0x400000, 3) + Le(0xFFFFFF, 3),
         24, false, {-1, 8388607 / 8388608.f, 0.5f, -1 / 8388608.f}},
        {"Pcm32", {.bits = 32}, Le(0x80000000u, 4) + Le(0x40000000, 4) + Le(0xFFFFFFFFu, 4) + Le(0, 4),
         32, false, {-1, 0.5f, -i31, 0}},
        {"Float32ClampsOutOfRange", {.tag = 3, .bits = 32},
         F32(0.25f) + F32(-1) + F32(2.5f) + F32(std::numeric_limits<float>::quiet_NaN()) +
             F32(-std::numeric_limits<float>::infinity()),
         32, true, {0.25f, -1, 1, 0, -1}},
        {"ExtensiblePcm16Stereo", {.tag = 0xFFFE, .channels = 2, .bits = 16, .subTag = 1},
         Le(0x4000, 2) + Le(0xC000, 2), 16, false, {0.5f, -0.5f}},
        {"ExtensibleFloat", {.tag = 0xFFFE, .bits = 32, .subTag = 3}, F32(-0.75f) + F32(0.125f), 32,
         true, {-0.75f, 0.125f}},
        {"Extensible24In32", {.tag = 0xFFFE, .bits = 32, .subTag = 1},
         Le(0x40000000, 4) + Le(0xC0000000u, 4), 32, false, {0.5f, -0.5f}},
    };
}

// GoogleTest finds this by argument lookup and prints the case name instead of a dump of the
// struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class WavFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WavFormatTest, DecodesKnownSamples) {
    const FormatCase& c = GetParam();
    WavReader reader = ReaderOf(Riff(c.fmt.Chunk() + Chunk("data", c.data)));
    EXPECT_EQ(reader.format().sampleRate, 8000);
    EXPECT_EQ(reader.format().channels, c.fmt.channels);
    EXPECT_EQ(reader.format().bitsPerSample, c.bits);
    EXPECT_EQ(reader.format().isFloat, c.isFloat);
    // Four stereo samples make 2 frames.
    EXPECT_EQ(reader.format().frames, static_cast<std::int64_t>(c.samples.size()) / c.fmt.channels);
    EXPECT_THAT(ReadAll(reader), ElementsAreArray(c.samples));
}

// The names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Formats, WavFormatTest, ::testing::ValuesIn(FormatCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WavReaderTest, SkipsUnknownChunksInAnyOrderWithOddPadding) {
    Fmt fmt{.channels = 2, .rate = 44100};
    // The bodies of 3 and 7 bytes each carry a pad byte. A reader that forgot it would look for
    // the next chunk header one byte too early.
    std::string bytes = Riff(Chunk("LIST", "odd") + fmt.Chunk() + Chunk("junk", std::string(7, 'j')) +
                             Chunk("data", Le(0x4000, 2) + Le(0xC000, 2)) + Chunk("cue ", "xyz"));
    WavReader reader = ReaderOf(bytes);
    EXPECT_EQ(reader.format().sampleRate, 44100);
    EXPECT_THAT(ReadAll(reader), ElementsAreArray({0.5f, -0.5f}));  // nothing of "cue " read
}

TEST(WavReaderTest, AnFmtChunkLongerThanItsFieldsIsSkippedPastItsEnd) {
    // The body is 16 + 2 + 3 = 21 bytes, so the data header is found only by skipping to the
    // chunk's padded end.
    std::string body = Fmt{}.Body() + Le(0, 2) + "xyz";  // cbSize, then 3 bytes and a pad byte
    WavReader reader = ReaderOf(Riff(Chunk("fmt ", body) + Chunk("data", Le(0x4000, 2))));
    EXPECT_THAT(ReadAll(reader), ElementsAreArray({0.5f}));
}

TEST(WavReaderTest, ReadsWholeFramesIntoSmallBuffers) {
    std::string data;
    // Nine samples fill four stereo frames and half of a fifth; sample i decodes to i * 1024 /
    // 32768.
    for (int i = 0; i < 9; ++i) data += Le(static_cast<std::uint16_t>(i * 1024), 2);  // stereo, 4.5 frames
    WavReader reader = ReaderOf(Riff(Fmt{.channels = 2}.Chunk() + Chunk("data", data)));
    EXPECT_EQ(reader.format().frames, 4);
    std::vector<float> small(5);  // room for 2 frames
    EXPECT_EQ(reader.Read(small), 2u);
    EXPECT_EQ(small[3], 3 * 1024 / 32768.f);
    // This call must consume nothing: the next read still starts at sample 4, which puts sample 7
    // in small[3].
    EXPECT_EQ(reader.Read(std::span<float>(small).first(1)), 0u);  // less than one frame
    EXPECT_EQ(reader.Read(small), 2u);
    EXPECT_EQ(small[3], 7 * 1024 / 32768.f);
    // The ninth sample has no partner and is not handed out.
    EXPECT_EQ(reader.Read(small), 0u);
}

// A recording cut off mid-write: its data header still claims the planned length.
TEST(WavReaderTest, AShortDataChunkGivesWhatIsThere) {
    // The header claims 2000 bytes, but 5 follow: two whole samples and one stray byte, which
    // makes no frame.
    std::string bytes = Riff(Fmt{}.Chunk()) + "data" + Le(2000, 4) + Le(0x4000, 2) + Le(0x2000, 2) + "\x01";
    WavReader reader = ReaderOf(bytes);
    EXPECT_EQ(reader.format().frames, 2);
    EXPECT_THAT(ReadAll(reader), ElementsAreArray({0.5f, 0.25f}));

    // A stream that cannot seek cannot tell ahead; reading still stops where the bytes do.
    struct OneWay : std::streambuf {
        explicit OneWay(std::string s) : bytes(std::move(s)) {
            // The get area points into the member string, so the string must be in place first and
            // the buffer must not move afterwards. Seeking is not overridden, and the streambuf
            // default reports failure.
            setg(bytes.data(), bytes.data(), bytes.data() + bytes.size());
        }
        std::string bytes;
    };
    struct OneWayStream : std::istream {
        // The istream base is constructed before buf exists, so it starts with no buffer and in a
        // bad state. Setting rdbuf afterwards also clears that state.
        explicit OneWayStream(std::string s) : std::istream(nullptr), buf(std::move(s)) { rdbuf(&buf); }
        OneWay buf;
    };
    WavReader oneWay(std::make_unique<OneWayStream>(bytes), "pipe");
    // Here the count comes from the header alone: 2000 bytes / 2 per frame.
    EXPECT_EQ(oneWay.format().frames, 1000);
    EXPECT_THAT(ReadAll(oneWay), ElementsAreArray({0.5f, 0.25f}));
}

// ---- malformed input ----

struct BadCase {
    const char* name;
    std::string bytes;
    // A fragment the error text must contain, not the whole text.
    const char* message;
};

std::vector<BadCase> BadCases() {
    // A valid data chunk of one sample, so a row that uses it fails for what it changes elsewhere.
    const std::string data = Chunk("data", Le(0, 2));
    // The typed parameter lets a row pass just a braced list of changed fields. In the foreign
    // GUID row, the first 26 bytes keep the valid sub-tag and only the 14 bytes after it are
    // replaced.
    auto fmt = [](Fmt f) { return f.Chunk(); };
    return {
        {"Empty", "", "not a WAV file (empty)"},
        {"NotRiff", "RIFX" + Le(4, 4) + "WAVE", "not a WAV file (no RIFF header)"},
        {"Tiny", "RI", "not a WAV file (no RIFF header)"},
        {"TruncatedRiff", "RIFF" + Le(4, 4) + "WA", "truncated RIFF header"},
        {"NotWave", "RIFF" + Le(4, 4) + "AVI ", "RIFF type is not WAVE"},
        {"NoChunks", Riff(""), "no fmt chunk"},
        {"OnlyOtherChunks", Riff(Chunk("LIST", "abcd")), "no fmt chunk"},
        {"NoData", Riff(fmt({})), "no data chunk"},
        {"DataBeforeFmt", Riff(data + fmt({})), "data chunk before fmt chunk"},
        {"TruncatedChunkHeader", Riff("fmt \x10"s), "truncated chunk header"},
        {"FmtTooShort", Riff(Chunk("fmt ", Fmt{}.Body().substr(0, 14)) + data), "fmt chunk too short (14 bytes)"},
        {"FmtCutOff", Riff("fmt " + Le(16, 4) + Fmt{}.Body().substr(0, 10)), "truncated fmt chunk"},
        {"ZeroChannels", Riff(fmt({.channels = 0, .blockAlign = 2}) + data), "zero channels"},
        {"NineChannels", Riff(fmt({.channels = 9}) + data), "unsupported channel count 9 (at most 8)"},
        {"ZeroRate", Riff(fmt({.rate = 0}) + data), "zero sample rate"},
        {"RateTooHigh", Riff(fmt({.rate = 768001}) + data), "unsupported sample rate 768001 Hz"},
        {"Pcm12Bits", Riff(fmt({.bits = 12, .blockAlign = 2}) + data), "unsupported PCM sample size 12 bits"},
        {"Pcm0Bits", Riff(fmt({.bits = 0, .blockAlign = 2}) + data), "unsupported PCM sample size 0 bits"},
        {"Float64", Riff(fmt({.tag = 3, .bits = 64}) + data), "unsupported float sample size 64 bits"},
        {"Adpcm", Riff(fmt({.tag = 2, .bits = 4, .blockAlign = 256}) + data), "unsupported format 2 (only PCM and IEEE float)"},
        {"ExtensibleTooShort", Riff(Chunk("fmt ", Fmt{.tag = 0xFFFE}.Body().substr(0, 18)) + data),
         "truncated fmt chunk (extensible needs 40 bytes, has 18)"},
        {"ExtensibleAdpcm", Riff(fmt({.tag = 0xFFFE, .subTag = 2}) + data), "unsupported extensible sub-format"},
        {"ExtensibleForeignGuid",
         Riff(Chunk("fmt ", Fmt{.tag = 0xFFFE}.Body().substr(0, 26) + std::string(14, 'g')) + data),
         "unsupported extensible sub-format"},
        {"BadBlockAlign", Riff(fmt({.channels = 2, .blockAlign = 3}) + data),
         "bad block align 3 (expected 4 for 2 channels of 16 bits)"},
        {"ZeroBlockAlign", Riff(fmt({.blockAlign = 0}) + data), "bad block align 0"},
    };
}

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class WavMalformedTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(WavMalformedTest, ThrowsAOneLineErrorNamingTheFile) {
    const BadCase& c = GetParam();
    try {
        ReaderOf(c.bytes, "room.wav");
        // Reached when the constructor accepts the bytes. An exception of another type is not
        // caught here and fails the test through GoogleTest.
        FAIL() << "accepted";
    } catch (const WavError& e) {
        EXPECT_THAT(e.what(), StartsWith("room.wav: "));
        EXPECT_THAT(e.what(), HasSubstr(c.message));
        EXPECT_THAT(e.what(), Not(HasSubstr("\n")));
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, WavMalformedTest, ::testing::ValuesIn(BadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- files ----

class WavFileTest : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so the tests that count the folder's entries see
    // only their own files.
    test::TempDir dir;
};

TEST_F(WavFileTest, OpenReportsWhyItCannot) {
    auto message = [](const fs::path& path) -> std::string {
        try {
            WavReader::Open(path);
        } catch (const WavError& e) {
            return e.what();
        }
        // Returned when nothing was thrown, so a wrongly accepted path shows up as a text
        // mismatch.
        return "opened";
    };
    EXPECT_EQ(message(dir / "missing.wav"),
              "cannot open " + (dir / "missing.wav").string() + ": No such file or directory");
    EXPECT_EQ(message(dir.path()), "cannot open " + dir.path().string() + ": not a regular file (a folder)");

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // reader opens it.
    std::ofstream(dir / "text.wav") << "hello";
    // This file opens and fails in parsing, so the message starts with the path and not with
    // "cannot open".
    EXPECT_EQ(message(dir / "text.wav"), (dir / "text.wav").string() + ": not a WAV file (no RIFF header)");

    // Opening a FIFO for reading would wait for a writer; it is refused at once.
    ASSERT_EQ(::mkfifo((dir / "room.fifo").c_str(), 0644), 0);
    EXPECT_EQ(message(dir / "room.fifo"), "cannot open " + (dir / "room.fifo").string() + ": not a regular file (a FIFO)");
}

TEST_F(WavFileTest, WriterOutputReadsBackExactly) {
    std::vector<float> samples;
    // The amplitude of 0.9 keeps samples inside the range that reading clamps to, so exact
    // equality can be expected.
    for (int i = 0; i < 2 * 20000; ++i) samples.push_back(std::sin(i * 0.001f) * 0.9f);
    WavWriter writer(dir / "out.wav", 22050, 2);
    // In uneven pieces, so frames cross the writer's calls, its blocks and the reader's buffer.
    const std::span<const float> all(samples);
    // Six floats are 3 frames. The following pieces hold 7000 floats and the last one 4994, all
    // even, since Write refuses part of a stereo frame.
    writer.Write(all.first(6));
    for (std::size_t at = 6; at < all.size(); at += 7000)
        writer.Write(all.subspan(at, std::min<std::size_t>(7000, all.size() - at)));
    // The target name must not appear before Finish.
    EXPECT_FALSE(fs::exists(dir / "out.wav"));
    writer.Finish();
    EXPECT_EQ(writer.frames(), 20000);

    // Read in small pieces, through the buffer, and in large ones, past it.
    for (std::size_t chunk : {333u, 5000u, 40000u}) {
        WavReader reader = WavReader::Open(dir / "out.wav");
        EXPECT_EQ(reader.format().sampleRate, 22050);
        EXPECT_EQ(reader.format().channels, 2);
        EXPECT_EQ(reader.format().bitsPerSample, 32);
        EXPECT_TRUE(reader.format().isFloat);
        EXPECT_EQ(reader.format().frames, 20000);
        // A buffer of 333 floats takes 166 stereo frames per read and leaves one float unused.
        EXPECT_EQ(ReadAll(reader, chunk), samples) << chunk;
    }

    // The sizes the reader does not need must be right for every other program.
    std::string bytes = test::ReadBytes(dir / "out.wav");
    // Going through unsigned char stops bytes of 0x80 and above from being sign-extended; the top
    // byte is widened before the shift so it cannot overflow an int.
    auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(
        static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8 |
        static_cast<unsigned char>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24); };
    // The RIFF size leaves out its own 8-byte header.
    EXPECT_EQ(u32(4), bytes.size() - 8);
    // Offset 38 is the 12-byte RIFF header, the 8-byte fmt header and an fmt body of 18 bytes.
    EXPECT_EQ(bytes.substr(38, 4), "fact");
    EXPECT_EQ(u32(46), 20000u);
    EXPECT_EQ(bytes.substr(50, 4), "data");
    // Samples start at 58, after the data header, and 20000 frames of two 4-byte floats take
    // 160000 bytes.
    EXPECT_EQ(u32(54), bytes.size() - 58);
}

TEST_F(WavFileTest, SixteenBitOutputRoundsAndClipsToTheNearestStep) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const std::vector<float> samples{0.0f,  0.5f,      -0.5f, 1.0f,     -1.0f,     1.7f,           -3.0f,
                                     1.0f / 32767.0f, kNan, -kNan, kInfinity, -kInfinity, 1.5f / 32767.0f,
                                     std::nextafter(-1.0f, -2.0f)};
    WavWriter writer(dir / "pcm.wav", 44100, 2, WavWriter::Encoding::Pcm16);
    writer.Write(samples);
    writer.Finish();
    WavReader reader = WavReader::Open(dir / "pcm.wav");
    EXPECT_EQ(reader.format().bitsPerSample, 16);
    EXPECT_FALSE(reader.format().isFloat);
    EXPECT_EQ(reader.format().frames, 7);
    const auto back = ReadAll(reader, 3);
    // Writing scales by 32767: 0.5 gives 16383.5, which rounds to 16384, and -1 gives -32767, so
    // -32768 does not occur. NaN of either sign becomes 0.
    const std::vector<int> steps{0, 16384, -16384, 32767, -32767, 32767, -32767, 1, 0, 0, 32767, -32767, 2, -32767};
    ASSERT_EQ(back.size(), steps.size());
    // Reading divides by 32768, so multiplying by the same number recovers the stored integer.
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(std::lround(back[i] * 32768.0f), steps[i]) << i;
}

TEST_F(WavFileTest, AnUnfinishedWriterLeavesTheOldFile) {
    {
        WavWriter first(dir / "take.wav", 8000, 1);
        first.Write(std::vector<float>{0.5f});
        first.Finish();
    }
    {
        WavWriter second(dir / "take.wav", 8000, 1);
        // The writer goes out of scope without Finish, so its two frames must be dropped and the
        // earlier file kept.
        second.Write(std::vector<float>{-0.5f, -0.5f});
    }
    WavReader reader = WavReader::Open(dir / "take.wav");
    EXPECT_THAT(ReadAll(reader), ElementsAreArray({0.5f}));
    // One entry means the abandoned writer left no other file in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(WavFileTest, WriterRefusesMisuse) {
    EXPECT_THROW(WavWriter(dir / "a.wav", 0, 1), std::invalid_argument);
    EXPECT_THROW(WavWriter(dir / "a.wav", 8000, 0), std::invalid_argument);
    WavWriter writer(dir / "a.wav", 8000, 2);
    // Three floats do not divide into stereo frames.
    EXPECT_THROW(writer.Write(std::vector<float>{1, 2, 3}), std::invalid_argument);
    // The refused Write leaves the writer usable, so it can still be finished with no frames.
    writer.Finish();
    EXPECT_THROW(writer.Write(std::vector<float>{1, 2}), std::logic_error);
    EXPECT_THROW(writer.Finish(), std::logic_error);
    // The one entry is the finished file; the refused constructors add nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace tuvik
