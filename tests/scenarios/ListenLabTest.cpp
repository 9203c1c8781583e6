#include "app/ListenLab.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include <sys/stat.h>

#include "platform/audio/PeakLimiter.h"
#include "platform/audio/RoomCapture.h"
#include "platform/audio/WavFile.h"
#include "support/Files.h"
#include "support/Rooms.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/Spectrum.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {
using ::testing::HasSubstr;
using nlohmann::json;

constexpr int kRate = 44100;

std::vector<json> ReadEvents(const std::filesystem::path& path) {
    std::vector<json> events;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) events.push_back(json::parse(line));
    return events;
}

std::vector<json> Named(const std::vector<json>& events, const std::string& name) {
    std::vector<json> out;
    for (const auto& e : events)
        if (e["event"] == name) out.push_back(e);
    return out;
}

// The left channel of a stereo WAV.
std::vector<float> ReadLeft(const std::filesystem::path& path) {
    auto reader = WavReader::Open(path);
    std::vector<float> frame(2), left;
    while (reader.Read(frame) == 1) left.push_back(frame[0]);
    return left;
}

// First and last index at or after `from` (and before `to`) whose magnitude reaches `level`.
std::pair<std::size_t, std::size_t> Span(const std::vector<float>& s, float level, std::size_t from, std::size_t to) {
    std::size_t first = 0, last = 0;
    bool found = false;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i)
        if (std::abs(s[i]) >= level) {
            if (!found) first = i;
            found = true;
            last = i;
        }
    return {first, last};
}

struct LabRun {
    int code;
    std::string out, errors;
};

class ListenLab : public ::testing::Test {
protected:
    LabRun Lab(std::vector<std::string> args) {
        args.insert(args.begin(), "tuvik-listen");
        std::ostringstream out, errors;
        int code = ListenLabMain(args, {}, out, errors);
        return {code, out.str(), errors.str()};
    }
    std::string P(const std::string& name) { return (dir / name).string(); }
    // Silence, a 1.5 s tone of 1 kHz, silence, at the file rate 44.1 kHz (the microphone converts).
    void WriteToneRoom(const std::filesystem::path& path) {
        std::vector<float> room(static_cast<std::size_t>(1.5 * kRate), 0.0f);
        auto tone = test::Tone(1000, 1.5, 0.5f, kRate);
        room.insert(room.end(), tone.begin(), tone.end());
        room.resize(room.size() + 6 * kRate, 0.0f);
        test::WriteWav(path, room, kRate);
    }

    test::TempDir dir;
};

TEST_F(ListenLab, RepeatsAToneCleanlyAtOnePointFourTimesItsPitchAndSpeed) {
    WriteToneRoom(dir / "room.wav");
    auto run = Lab({"--mic", P("room.wav"), "--events", P("events.jsonl"), "--out", P("heard.wav")});
    ASSERT_EQ(run.code, 0) << run.errors;
    auto events = ReadEvents(dir / "events.jsonl");
    std::vector<std::string> names;
    for (auto& e : events) names.push_back(e["event"]);
    ASSERT_THAT(names, ::testing::ElementsAre("StartCalibrating", "StopCalibrating", "StartListening",
                                              "StopListening", "StartSpeaking", "StopSpeaking"));
    EXPECT_EQ(events[1]["startSensitivy"], 35.0);
    EXPECT_EQ(events[1]["stopSensitivy"], 20.0);
    EXPECT_GT(events[2]["delay"].get<int>(), 0);
    EXPECT_GT(events[3]["stopListeningTime"].get<double>(), 1.0);
    EXPECT_EQ(events[4]["position"], 0.0);
    EXPECT_EQ(events[4]["frame"], events[3]["frame"]) << "with no pose time, Speak comes inside StopListening";

    // The repeat: after the frame of StartSpeaking, a tone at 1.4 kHz, 1.5 / 1.4 s long, and nothing
    // else within 60 dB of it in its steady middle.
    auto heard = ReadLeft(dir / "heard.wav");
    const auto speakAt = static_cast<std::size_t>((events[4]["frame"].get<int>() - 1) * kRate / 25);
    ASSERT_LT(speakAt, heard.size());
    auto [first, last] = Span(heard, 0.1f, speakAt, heard.size());
    EXPECT_NEAR(static_cast<double>(last - first) / kRate, 1.5 / 1.4, 0.01);
    std::span<const float> middle(heard.data() + (first + last) / 2 - kRate / 4, kRate / 2);
    EXPECT_NEAR(test::DominantFrequency(middle, kRate), 1400.0, 1.0);
    EXPECT_GE(test::ToneToRestDb(middle, kRate, 1400.0), 60.0);
    EXPECT_EQ(Span(heard, 1e-4f, 0, speakAt).second, 0u) << "nothing is heard before the repeat";
}

TEST_F(ListenLab, RepeatsEachSpokenPhraseFasterAndHigher) {
    const char* maker = TUVIK_MAKE_ROOM_EXE;
    const std::string command = std::string(maker) + " " + P("speech.wav") + " --noise 0 > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto run = Lab({"--mic", P("speech.wav"), "--events", P("events.jsonl"), "--out", P("heard.wav")});
    ASSERT_EQ(run.code, 0) << run.errors;

    auto events = ReadEvents(dir / "events.jsonl");
    const auto speaking = Named(events, "StartSpeaking");
    const auto stopped = Named(events, "StopSpeaking");
    ASSERT_EQ(Named(events, "StartListening").size(), 3u) << "one cycle per phrase";
    ASSERT_EQ(Named(events, "StopListening").size(), 3u);
    ASSERT_EQ(speaking.size(), 3u);
    ASSERT_EQ(stopped.size(), 3u);

    // The room as the microphone hears it (at the recording rate), to compare each phrase with its
    // repeat.
    const int roomRate = 11025;
    auto capture = RoomCapture::FromWav(dir / "speech.wav", 25);
    ASSERT_TRUE(capture->Open(roomRate, 1));
    std::vector<float> room, chunk;
    for (int frame = 2; frame <= 25 * 45; ++frame) {
        capture->Read(frame, chunk);
        room.insert(room.end(), chunk.begin(), chunk.end());
    }
    auto heard = ReadLeft(dir / "heard.wav");

    const auto startListening = Named(events, "StartListening");
    const auto stopListening = Named(events, "StopListening");
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("phrase " + std::to_string(i));
        // The recording began in frame n0 (delay counts 441 samples a frame since), so it holds the
        // room from (n0 − 1) / 25 s; it ends with the frame before StopListening. The repeat starts
        // with the audio of the StartSpeaking frame and is cut when the next recording replaces the
        // clip, in the StopSpeaking frame. In between, heard time T plays room time R(T).
        const int n0 = startListening[i]["frame"].get<int>() - startListening[i]["delay"].get<int>() / 441;
        const double clipZero = (n0 - 1) / 25.0;
        const double recordEnd = (stopListening[i]["frame"].get<int>() - 1) / 25.0;
        // Both heard one limiter look-ahead after they are mixed.
        const double lookAhead = PeakLimiter::LookAheadFrames(kRate) / static_cast<double>(kRate);
        const double heardFrom = (speaking[i]["frame"].get<int>() - 1) / 25.0 + lookAhead;
        const double cut = (stopped[i]["frame"].get<int>() - 1) / 25.0 + lookAhead;
        const double position = speaking[i]["position"].get<double>();
        auto R = [&](double t) { return clipZero + position + (t - heardFrom) * 1.4; };

        auto [hFirst, hLast] = Span(heard, 0.05f, static_cast<std::size_t>(heardFrom * kRate),
                                    static_cast<std::size_t>(cut * kRate));
        auto [rFirst, rLast] = Span(room, 0.05f, static_cast<std::size_t>(R(heardFrom) * roomRate),
                                    static_cast<std::size_t>(std::min(recordEnd, R(cut)) * roomRate));
        ASSERT_GT(hLast - hFirst, static_cast<std::size_t>(kRate / 4)) << "a repeat is heard";
        EXPECT_NEAR(R(static_cast<double>(hFirst) / kRate), static_cast<double>(rFirst) / roomRate, 0.01);
        EXPECT_NEAR(R(static_cast<double>(hLast) / kRate), static_cast<double>(rLast) / roomRate, 0.01);
        std::span<const float> r(room.data() + rFirst, rLast - rFirst), h(heard.data() + hFirst, hLast - hFirst);
        EXPECT_NEAR(test::SpectralCentroid(h, kRate) / test::SpectralCentroid(r, roomRate), 1.4, 0.1) << "higher";
    }
}

// With no heard file nothing is mixed, and the events are the same to the byte: the repeat's
// position among them is the one asked for, not one the mix moved.
TEST_F(ListenLab, WritesTheSameEventsWithOrWithoutTheHeardFile) {
    std::vector<float> room(static_cast<std::size_t>(1.5 * kRate), 0.0f);
    for (int i = 0; i < 2; ++i) {
        auto tone = test::Tone(700, 1.5, 0.5f, kRate);
        room.insert(room.end(), tone.begin(), tone.end());
        room.resize(room.size() + 7 * kRate, 0.0f);
    }
    test::WriteWav(dir / "room.wav", room, kRate);
    auto heard =
        Lab({"--mic", P("room.wav"), "--events", P("heard.jsonl"), "--out", P("heard.wav"), "--pose-seconds", "0.5"});
    auto only = Lab({"--mic", P("room.wav"), "--events", P("only.jsonl"), "--pose-seconds", "0.5"});
    ASSERT_EQ(heard.code, 0) << heard.errors;
    ASSERT_EQ(only.code, 0) << only.errors;
    const auto speaking = Named(ReadEvents(dir / "heard.jsonl"), "StartSpeaking");
    ASSERT_EQ(speaking.size(), 2u);
    EXPECT_GT(speaking[1]["position"].get<double>(), 0.0);
    EXPECT_EQ(test::ReadBytes(dir / "only.jsonl"), test::ReadBytes(dir / "heard.jsonl"));
}

TEST_F(ListenLab, KeepsTheHeardSoundAsFloatWhenAsked) {
    WriteToneRoom(dir / "room.wav");
    auto pcm = Lab({"--mic", P("room.wav"), "--out", P("pcm.wav")});
    auto flt = Lab({"--mic", P("room.wav"), "--out", P("float.wav"), "--out-format", "float"});
    ASSERT_EQ(pcm.code, 0) << pcm.errors;
    ASSERT_EQ(flt.code, 0) << flt.errors;
    EXPECT_FALSE(WavReader::Open(dir / "pcm.wav").format().isFloat);
    EXPECT_EQ(WavReader::Open(dir / "pcm.wav").format().bitsPerSample, 16);
    EXPECT_TRUE(WavReader::Open(dir / "float.wav").format().isFloat);

    // The same sound; the float file keeps what 16 bits round away.
    const auto p = ReadLeft(dir / "pcm.wav"), f = ReadLeft(dir / "float.wav");
    ASSERT_EQ(p.size(), f.size());
    std::size_t between = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        ASSERT_EQ(std::lround(std::clamp(f[i], -1.0f, 1.0f) * 32767.0f), std::lround(p[i] * 32768.0f)) << i;
        if (std::abs(f[i]) > 0.1f && f[i] * 32767.0f != std::round(f[i] * 32767.0f)) ++between;
    }
    EXPECT_GT(between, static_cast<std::size_t>(kRate / 2)) << "the repeat, unrounded";
}

TEST_F(ListenLab, WritesOutputsThroughLinksAndTheLinksStay) {
    test::WriteWav(dir / "room.wav", test::Tone(440, 0.5, 0.5f, 11025), 11025);
    std::filesystem::create_directory(dir / "takes");
    std::filesystem::create_symlink("takes/heard.wav", dir / "heard-link.wav");  // dangling
    std::ofstream(dir / "takes" / "events.jsonl") << "old";
    std::filesystem::create_symlink("takes/events.jsonl", dir / "events-link.jsonl");

    auto run = Lab({"--mic", P("room.wav"), "--permission", "denied", "--seconds", "1", "--out",
                    P("heard-link.wav"), "--events", P("events-link.jsonl")});
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "heard-link.wav"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "events-link.jsonl"));
    EXPECT_EQ(WavReader::Open(dir / "takes" / "heard.wav").format().frames, kRate);
    EXPECT_EQ(std::filesystem::file_size(dir / "takes" / "events.jsonl"), 0u) << "no events with no permission";
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"events-link.jsonl", "heard-link.wav", "room.wav", "takes"}));
}

// The heard file fails mid-run in a long run, and only as it is finished in a short one (its last
// block is written then); either way no output appears.
TEST_F(ListenLab, AnOutputThatFailsEndsTheRunWithTheFirstReason) {
    for (const char* seconds : {"20", "0.2"}) {
        SCOPED_TRACE(seconds);
        LabRun run;
        {
            test::ScopedFileSizeLimit limit(16 * 1024);
            run = Lab({"--no-microphone", "--seconds", seconds, "--out", P("heard.wav"), "--events",
                       P("events.jsonl")});
        }
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.errors, "tuvik-listen: cannot write " + P("heard.wav") + ": File too large\n");
        EXPECT_TRUE(dir.Entries().empty());
    }
}

// A test name from command-line words: {"--fps", "-1", "@room.wav"} gives "FpsMinus1RoomWav".
std::string NameOf(const std::vector<std::string>& words) {
    std::string name;
    for (std::string_view word : words) {
        if (word.size() > 1 && word[0] == '-' && std::isdigit(static_cast<unsigned char>(word[1]))) {
            name += "Minus";
        }
        bool upper = true;
        for (char c : word) {
            const auto u = static_cast<unsigned char>(c);
            if (!std::isalnum(u)) {
                upper = true;
                continue;
            }
            name += upper ? static_cast<char>(std::toupper(u)) : c;
            upper = false;
        }
    }
    return name.empty() ? "NoArguments" : name;
}
void PrintWords(const std::vector<std::string>& words, std::ostream* os) {
    *os << "tuvik-listen";
    for (const auto& word : words) *os << ' ' << word;
}

struct SilentCase {
    std::vector<std::string> flags;
};
void PrintTo(const SilentCase& c, std::ostream* os) { PrintWords(c.flags, os); }
class SilentLab : public ListenLab, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentLab, NeverListensAndPlaysNothing) {
    auto tone = test::Tone(1000, 3, 0.5f, 11025);
    test::WriteWav(dir / "room.wav", tone, 11025);
    std::vector<std::string> args{"--mic", P("room.wav"), "--events", P("events.jsonl"), "--out", P("heard.wav")};
    args.insert(args.end(), GetParam().flags.begin(), GetParam().flags.end());
    auto run = Lab(args);
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_TRUE(ReadEvents(dir / "events.jsonl").empty());
    auto heard = ReadLeft(dir / "heard.wav");
    EXPECT_EQ(heard.size(), 8u * kRate) << "the recording's 3 s plus 5 s";
    EXPECT_EQ(Span(heard, 1e-6f, 0, heard.size()).second, 0u);
}

INSTANTIATE_TEST_SUITE_P(Flags, SilentLab,
                         ::testing::Values(SilentCase{{"--permission", "denied"}}, SilentCase{{"--no-microphone"}}),
                         [](const ::testing::TestParamInfo<SilentCase>& info) { return NameOf(info.param.flags); });

TEST_F(ListenLab, WaitsThePoseTimeBeforeEachCallBack) {
    // Two bursts of tone, far enough apart for the first cycle to end before the second.
    std::vector<float> room(kRate, 0.0f);
    auto tone = test::Tone(500, 1.0, 0.5f, kRate);
    room.insert(room.end(), tone.begin(), tone.end());
    room.resize(10 * kRate, 0.0f);
    room.insert(room.end(), tone.begin(), tone.end());
    test::WriteWav(dir / "room.wav", room, kRate);
    auto run = Lab({"--mic", P("room.wav"), "--events", "-", "--pose-seconds", "0.4", "--seconds", "20"});
    ASSERT_EQ(run.code, 0) << run.errors;
    std::vector<json> events;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) events.push_back(json::parse(line));
    const auto stopListening = Named(events, "StopListening");
    const auto speaking = Named(events, "StartSpeaking");
    const auto stopSpeaking = Named(events, "StopSpeaking");
    ASSERT_FALSE(speaking.empty());
    EXPECT_EQ(speaking[0]["frame"].get<int>() - stopListening[0]["frame"].get<int>(), 10);
    const auto listening = Named(events, "StartListening");
    ASSERT_EQ(listening.size(), 2u);
    // The next recording starts when EnableTalking comes, 10 frames after StopSpeaking; its delay
    // counts 441 samples for every frame from then to the detection.
    const int recordingFrom = stopSpeaking[0]["frame"].get<int>() + 10;
    EXPECT_EQ(listening[1]["delay"].get<int>(), (listening[1]["frame"].get<int>() - recordingFrom) * 441);
}

struct BadRun {
    std::vector<std::string> args;
    std::string message;
};
void PrintTo(const BadRun& c, std::ostream* os) { PrintWords(c.args, os); }
class BadInput : public ListenLab, public ::testing::WithParamInterface<BadRun> {};

TEST_P(BadInput, EndsWithCodeTwoAndOneLineAndWritesNothing) {
    std::ofstream(dir / "text.wav") << "this is not a sound";
    test::WriteWav(dir / "room.wav", test::Tone(440, 0.5, 0.5f, 11025), 11025);
    ASSERT_EQ(::mkfifo((dir / "room.fifo").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/null", dir / "null.wav");
    std::vector<std::string> args;
    for (auto a : GetParam().args) {
        if (a.rfind("@", 0) == 0) a = P(a.substr(1));
        args.push_back(a);
    }
    args.insert(args.end(), {"--events", P("events.jsonl")});
    auto run = Lab(args);
    EXPECT_EQ(run.code, 2);
    EXPECT_THAT(run.errors, HasSubstr(GetParam().message));
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_THAT(run.errors, ::testing::StartsWith("tuvik-listen: "));
    EXPECT_FALSE(std::filesystem::exists(dir / "events.jsonl"));
    for (auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_THAT(entry.path().filename().string(), ::testing::AnyOf("text.wav", "room.wav", "room.fifo", "null.wav"));
    EXPECT_EQ(std::filesystem::symlink_status(dir / "room.fifo").type(), std::filesystem::file_type::fifo);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "null.wav"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    ::testing::Values(BadRun{{"--mic", "@missing.wav"}, "missing.wav"},
                      BadRun{{"--mic", "@text.wav"}, "text.wav"},
                      BadRun{{"--mic", "@room.wav", "--bogus"}, "--bogus"},
                      BadRun{{}, "--mic"},
                      BadRun{{"--mic", "@room.wav", "--fps", "0"}, "--fps"},
                      BadRun{{"--mic", "@room.wav", "--permission", "maybe"}, "maybe"},
                      BadRun{{"--mic", "@room.wav", "--seconds", "-1"}, "--seconds"},
                      BadRun{{"--mic", "@room.wav", "--out", "@no/such/folder/heard.wav"}, "heard.wav"},
                      BadRun{{"--mic", "@room.fifo"}, "room.fifo: not a regular file (a FIFO)"},
                      BadRun{{"--mic", "@room.wav", "--out", "@room.fifo"}, "room.fifo: not a regular file (a FIFO)"},
                      BadRun{{"--mic", "@room.wav", "--out", "@null.wav"},
                             "null.wav: not a regular file (a character device)"},
                      BadRun{{"--mic", "@room.wav", "--out", "@heard.wav", "--out-format", "mp3"}, "mp3"},
                      BadRun{{"--mic", "@room.wav", "--out", "@room.wav"}, "--out names the same file as --mic"},
                      BadRun{{"--no-microphone", "--seconds", "86400", "--out", "@heard.wav"},
                             "--out: a run of 86400 s is longer than a WAV file holds"},
                      BadRun{{"--no-microphone", "--seconds", "12300", "--out-format", "float", "--out", "@heard.wav"},
                             "--out: a run of 12300 s is longer than a WAV file holds"},
                      BadRun{{"--mic", "@room.wav", "--out", "@./events.jsonl"},
                             "--out names the same file as --events"},
                      BadRun{{"--mic", "@room.wav", "--fps", "abc"}, "--fps"},
                      BadRun{{"--mic", "@room.wav", "--fps", "1001"}, "--fps"},
                      BadRun{{"--mic", "@room.wav", "--seconds", "nan"}, "--seconds"},
                      BadRun{{"--mic", "@room.wav", "--pose-seconds", "-1"}, "--pose-seconds"},
                      BadRun{{"--mic", "@room.wav", "--pose-seconds", "inf"}, "--pose-seconds"}),
    [](const ::testing::TestParamInfo<BadRun>& info) { return NameOf(info.param.args); });

}  // namespace
}  // namespace tuvik
