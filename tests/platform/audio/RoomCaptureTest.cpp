/*
 * Drives RoomCapture by hand as an engine would: Open with a rate and a frame number, then Read
 * once for each later frame. Ramp files hold samples that encode their own index, so the output
 * shows which room sample arrived. Tones serve where the rates differ, because converted samples
 * no longer match the file's one by one. The room's time follows the frame number and not the
 * reads: frame 1 begins at time 0, and a recording opened in frame N starts at that frame's room
 * time.
 */
#include "platform/audio/RoomCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace tuvik {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Sample i of the room is i / 65536: exact in float, so a sample tells where it came from.
float Code(std::int64_t i) { return static_cast<float>(i) / 65536.0f; }

// First room sample of a frame. At 11025 Hz and 25 fps, frame 4 begins at 3 * 11025 / 25 = 1323.
// Integer division truncates toward zero, so this rounds down only from frame 1 on; the test that
// opens in frame 0 writes its counts out instead.
std::int64_t Floor(std::int64_t frame, int rate, int fps) { return (frame - 1) * rate / fps; }

class RoomCaptureTest : public ::testing::Test {
protected:
    fs::path Wav(const std::string& name, int rate, int channels, const std::vector<float>& samples) {
        // The writer's default encoding is 32-bit float, so values come back bit for bit. Finish
        // must come before the path is used, because the file does not exist under its name until
        // then.
        WavWriter writer(dir / name, rate, channels);
        writer.Write(samples);
        writer.Finish();
        return dir / name;
    }
    fs::path Ramp(int rate, std::int64_t count) {
        std::vector<float> samples;
        for (std::int64_t i = 0; i < count; ++i) samples.push_back(Code(i));
        // The name is fixed, so a second Ramp in the same test replaces the first file.
        return Wav("ramp.wav", rate, 1, samples);
    }
    fs::path Tone(int rate, double seconds, double hz, double amplitude, double stopAt = 1e9) {
        std::vector<float> samples;
        for (int i = 0; i < static_cast<int>(seconds * rate); ++i) {
            double t = static_cast<double>(i) / rate;
            // With the default stopAt the tone fills the whole file. A smaller value leaves zeros
            // from that time to the end.
            float v = t < stopAt ? static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * t)) : 0.0f;
            samples.push_back(v);
            samples.push_back(v);  // stereo, both sides alike
        }
        return Wav("tone.wav", rate, 2, samples);
    }

    // What the engine would collect in frames openFrame+1 .. lastFrame.
    static std::vector<float> Record(CaptureBackend& capture, int openFrame, int lastFrame) {
        // out is reused for every frame. Each Read replaces its contents, so the samples have to
        // be appended to all before the next one.
        std::vector<float> all, out;
        for (int frame = openFrame + 1; frame <= lastFrame; ++frame) {
            capture.Read(frame, out);
            all.insert(all.end(), out.begin(), out.end());
        }
        return all;
    }

    test::TempDir dir;
};

// ---- alignment with the frame clock ----

struct ClockCase {
    int fps;
    int openFrame;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe the
// parameter when a test fails.
void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.fps << " fps, opened in frame " << c.openFrame;
}

// RoomCaptureTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class RoomClockTest : public RoomCaptureTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(RoomClockTest, EverySampleArrivesOnceFromTheOpenFramesRoomTime) {
    const int rate = 11025;
    const auto [fps, openFrame] = GetParam();
    // Four seconds of ramp outlast every case, which reads two seconds from an early frame, so no
    // read reaches the silence after the file.
    auto room = RoomCapture::FromWav(Ramp(rate, 4 * rate), fps);
    ASSERT_TRUE(room->Open(rate, openFrame));

    std::vector<float> out;
    // The largest read here is 460 samples, at 24 fps, so the reserved space suffices and the data
    // pointer must not move.
    out.reserve(1000);
    const float* warm = out.data();
    std::int64_t expected = Floor(openFrame, rate, fps);
    for (int frame = openFrame + 1; frame <= openFrame + 2 * fps; ++frame) {
        room->Read(frame, out);
        // The count is the difference of two rounded positions and not a rounded length. At 30 fps
        // a frame is 367.5 samples, so reads alternate between 367 and 368 and no sample is lost
        // or repeated over time.
        ASSERT_EQ(static_cast<std::int64_t>(out.size()), Floor(frame, rate, fps) - expected)
            << "frame " << frame;
        for (float sample : out) ASSERT_EQ(sample, Code(expected++)) << "frame " << frame;
    }
    EXPECT_EQ(out.data(), warm);  // no allocation once the buffer is big enough
}

INSTANTIATE_TEST_SUITE_P(Clocks, RoomClockTest,
                         ::testing::Values(ClockCase{25, 1}, ClockCase{25, 13}, ClockCase{30, 1},
                                           ClockCase{30, 8}, ClockCase{24, 5}, ClockCase{60, 2}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ within the suite, for example 25fpsOpenedInFrame13.
                             return std::to_string(info.param.fps) + "fpsOpenedInFrame" +
                                    std::to_string(info.param.openFrame);
                         });

TEST_F(RoomCaptureTest, ATwentyFifthOfASecondAt11025HzIs441Samples) {
    auto room = RoomCapture::FromWav(Ramp(11025, 11025), 25);
    EXPECT_EQ(room->seconds(), 1.0);
    ASSERT_TRUE(room->Open(11025, 3));
    std::vector<float> out;
    room->Read(4, out);
    ASSERT_EQ(out.size(), 441u);
    // Opened in frame 3, the recording starts at 2 * 441 = 882 and its first read ends at 882 +
    // 440 = 1322.
    EXPECT_EQ(out.front(), Code(882));
    EXPECT_EQ(out.back(), Code(1322));
}

TEST_F(RoomCaptureTest, ALaterOpenStartsAtItsOwnFrame) {
    auto room = RoomCapture::FromWav(Ramp(11025, 11025), 25);
    std::vector<float> out;
    ASSERT_TRUE(room->Open(11025, 1));
    room->Read(2, out);
    EXPECT_EQ(out.front(), Code(0));
    room->Close();
    // A Read while closed must also empty the buffer, or the 441 samples of the previous read
    // would look like new ones.
    room->Read(3, out);
    EXPECT_THAT(out, IsEmpty());

    ASSERT_TRUE(room->Open(11025, 10));
    room->Read(10, out);  // still the Open frame: nothing yet
    EXPECT_THAT(out, IsEmpty());
    room->Read(11, out);
    ASSERT_EQ(out.size(), 441u);
    EXPECT_EQ(out.front(), Code(9 * 441));
}

// A recording started while the scene is built, before the first frame.
TEST_F(RoomCaptureTest, OpenedBeforeTheFirstFrameTheRunStartsWithSilence) {
    auto room = RoomCapture::FromWav(Ramp(11025, 11025), 30);
    ASSERT_TRUE(room->Open(11025, 0));
    std::vector<float> out;
    room->Read(1, out);
    // Rounding goes down below zero too, to -368. Truncating toward zero would deliver one sample
    // less.
    EXPECT_EQ(out.size(), 368u);  // floor(0) - floor(-367.5)
    EXPECT_THAT(out, Each(0.0f));
    room->Read(2, out);
    ASSERT_EQ(out.size(), 367u);
    EXPECT_EQ(out.front(), Code(0));
    EXPECT_EQ(out.back(), Code(366));
}

TEST_F(RoomCaptureTest, TheRoomIsSilentAfterTheFile) {
    auto room = RoomCapture::FromWav(Ramp(11025, 1000), 25);
    ASSERT_TRUE(room->Open(11025, 1));
    std::vector<float> heard = Record(*room, 1, 5);
    // Four reads ask for 1764 samples, but the file has 1000, so the last 764 must be filled with
    // zeros and not left out.
    ASSERT_EQ(heard.size(), 4u * 441);
    EXPECT_EQ(heard[999], Code(999));
    EXPECT_THAT(std::vector<float>(heard.begin() + 1000, heard.end()), Each(0.0f));

    room->Close();
    // Frame 100 begins at 3.96 s, while the file lasts less than 0.1 s.
    ASSERT_TRUE(room->Open(11025, 100));  // long after the end
    EXPECT_THAT(Record(*room, 100, 103), Each(0.0f));
}

TEST_F(RoomCaptureTest, StereoIsMixedToTheMean) {
    std::vector<float> samples;
    for (int i = 0; i < 2000; ++i) {
        // The left side rises and the right side alternates, so taking one side alone, or mixing
        // samples of different frames, would show. All values are exact in float, which allows
        // ASSERT_EQ.
        samples.push_back(Code(2 * i));
        samples.push_back(i % 2 ? 0.5f : -0.25f);
    }
    auto room = RoomCapture::FromWav(Wav("stereo.wav", 8000, 2, samples), 25);
    ASSERT_TRUE(room->Open(8000, 2));
    std::vector<float> heard = Record(*room, 2, 6);
    ASSERT_EQ(heard.size(), 4u * 320);
    for (std::size_t k = 0; k < heard.size(); ++k) {
        // Frame 2 begins at sample 8000 / 25 = 320. There the mean is (640 / 65536 - 0.25) / 2,
        // about -0.1201.
        std::size_t i = 320 + k;
        ASSERT_EQ(heard[k], (Code(2 * static_cast<std::int64_t>(i)) + (i % 2 ? 0.5f : -0.25f)) / 2)
            << "sample " << i;
    }
}

// ---- conversion ----

struct Fit {
    double amplitude;
    double phase;     // of the sine, against room time
    double residual;  // RMS of what is not the tone
};

// Least-squares fit of a sine at `hz` to samples that start at room sample `first`.
Fit FitTone(const std::vector<float>& x, std::int64_t first, int rate, double hz) {
    // Sums for the normal equations of x ~ a sin(w) + b cos(w). Starting w at `first` measures the
    // phase from room time 0, so a late or early recording shows as a phase error.
    double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        double w = 2 * std::numbers::pi * hz * static_cast<double>(first + static_cast<std::int64_t>(k)) / rate;
        double s = std::sin(w), c = std::cos(w);
        ss += s * s, sc += s * c, cc += c * c, xs += x[k] * s, xc += x[k] * c;
    }
    // The determinant is zero for an empty block or a single sample, so x must span enough of the
    // tone to tell sine from cosine.
    double det = ss * cc - sc * sc;
    double a = (xs * cc - xc * sc) / det;  // x ~ a sin + b cos
    double b = (xc * ss - xs * sc) / det;
    double err = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        double w = 2 * std::numbers::pi * hz * static_cast<double>(first + static_cast<std::int64_t>(k)) / rate;
        double e = x[k] - (a * std::sin(w) + b * std::cos(w));
        err += e * e;
    }
    // a sin(w) + b cos(w) equals A sin(w + p) with A = hypot(a, b) and p = atan2(b, a).
    return {std::hypot(a, b), std::atan2(b, a), std::sqrt(err / static_cast<double>(x.size()))};
}

class RoomConversionTest : public RoomCaptureTest, public ::testing::WithParamInterface<int> {};

TEST_P(RoomConversionTest, KeepsATonesFrequencyAmplitudeAndTiming) {
    const int fileRate = GetParam();
    const int rate = 11025;
    auto room = RoomCapture::FromWav(Tone(fileRate, 2.0, 1000.0, 0.5), 25);
    ASSERT_TRUE(room->Open(rate, 6));
    // The stretch keeps clear of both ends of the two-second file, where the tone starts and stops
    // abruptly and would not fit a pure sine.
    std::vector<float> heard = Record(*room, 6, 36);  // room time 0.2 s to 1.4 s
    ASSERT_EQ(heard.size(), 30u * 441);

    Fit fit = FitTone(heard, Floor(6, rate, 25), rate, 1000.0);
    EXPECT_NEAR(fit.amplitude, 0.5, 1e-3);
    EXPECT_NEAR(fit.phase, 0.0, 1e-3);  // 1e-3 rad of 1 kHz: 0.16 us late or early
    EXPECT_LT(fit.residual, 1e-4);      // nothing else: no other frequency, no images
}

// 44100 is exactly four times 11025, 48000 is no whole multiple of it, and 8000 has to be
// converted up.
INSTANTIATE_TEST_SUITE_P(FileRates, RoomConversionTest, ::testing::Values(44100, 48000, 8000),
                         [](const auto& info) { return std::to_string(info.param) + "Hz"; });

// The engine's fps decides how much each Read asks of the converter; the room must not change.
TEST_F(RoomCaptureTest, AConvertedRoomIsTheSameInSmallOrLargeReads) {
    std::vector<float> samples;
    for (int i = 0; i < 44100; ++i) samples.push_back(0.5f * std::sin(i * 0.1f) * std::sin(i * 0.0003f));
    fs::path path = Wav("room.wav", 44100, 1, samples);
    auto twoSeconds = [&](int fps) {
        auto room = RoomCapture::FromWav(path, fps);
        EXPECT_TRUE(room->Open(11025, 1));
        // Ending at 2 * fps + 1 gives two seconds at any fps: 50 reads at 25 fps, 8000 at 4000
        // fps. The file lasts one second, so the comparison also covers its end and the silence
        // after it.
        return Record(*room, 1, 2 * fps + 1);
    };
    std::vector<float> frames = twoSeconds(25);
    ASSERT_EQ(frames.size(), 22050u);
    // Guards against three silent recordings that would compare equal.
    EXPECT_GT(*std::max_element(frames.begin(), frames.end()), 0.4f);
    EXPECT_EQ(twoSeconds(4000), frames);  // 2.76 samples a read
    EXPECT_EQ(twoSeconds(1), frames);     // all at once
}

TEST_F(RoomCaptureTest, AConvertedRoomHeardInTwoRecordingsMatchesOneLongOne) {
    std::vector<float> samples;
    for (int i = 0; i < 2 * 44100; ++i) samples.push_back(0.5f * std::sin(i * 0.05f));
    fs::path path = Wav("room.wav", 44100, 1, samples);
    auto whole = RoomCapture::FromWav(path, 25);
    ASSERT_TRUE(whole->Open(11025, 1));
    const std::vector<float> all = Record(*whole, 1, 50);

    auto split = RoomCapture::FromWav(path, 25);
    ASSERT_TRUE(split->Open(11025, 1));
    // Only the stream's progress matters here, so the samples are dropped.
    Record(*split, 1, 10);
    split->Close();
    ASSERT_TRUE(split->Open(11025, 30));  // room time 1.16 s on, read on from the same stream
    const std::vector<float> later = Record(*split, 30, 50);
    ASSERT_EQ(later.size(), 20u * 441);
    // The long recording starts at room sample 0, so frame 30 begins at offset 29 * 441. Exact
    // equality means that the unrecorded gap between frames 10 and 30 leaves no trace in what
    // follows.
    EXPECT_EQ(later, std::vector<float>(all.begin() + 29 * 441, all.end()));
}

TEST_F(RoomCaptureTest, AConvertedRoomEndsInExactSilence) {
    auto room = RoomCapture::FromWav(Tone(44100, 1.0, 1000.0, 0.5, 0.5), 25);
    ASSERT_TRUE(room->Open(11025, 1));
    std::vector<float> heard = Record(*room, 1, 51);  // 2 s: one of tone, one past the file
    ASSERT_EQ(heard.size(), 50u * 441);
    // The tone stops at 0.5 s, near sample 5512, so the first 5000 samples all lie within it. The
    // silence check starts at sample 8268, a quarter of a second after the stop.
    EXPECT_GT(*std::max_element(heard.begin(), heard.begin() + 5000), 0.45f);
    // The filter rings for a moment after the tone stops; then nothing, exactly.
    EXPECT_THAT(std::vector<float>(heard.begin() + 11025 * 3 / 4, heard.end()), Each(0.0f));
}

TEST_F(RoomCaptureTest, EqualRatesCopyAndANewRateConvertsAgain) {
    fs::path tone = Tone(44100, 1.0, 1000.0, 0.5);
    WavReader file = WavReader::Open(tone);
    std::vector<float> stereo(2 * 44100);
    ASSERT_EQ(file.Read(stereo), 44100u);

    auto room = RoomCapture::FromWav(tone, 25);
    ASSERT_TRUE(room->Open(44100, 3));
    std::vector<float> copied = Record(*room, 3, 5);
    ASSERT_EQ(copied.size(), 2u * 1764);
    for (std::size_t k = 0; k < copied.size(); ++k) {
        // Frame 3 begins at sample 2 * 1764, and the outer factor 2 picks the left side of the
        // interleaved pairs. Both sides are alike, so the mean equals the left; exact equality
        // shows that no filter was applied.
        ASSERT_EQ(copied[k], stereo[2 * (2 * 1764 + k)]) << "sample " << k;
    }

    ASSERT_TRUE(room->Open(11025, 8));  // reopening without Close starts over too
    // Starting from room sample 7 * 441, the fit finds phase 0 only if the new rate keeps to the
    // same room time.
    Fit fit = FitTone(Record(*room, 8, 20), Floor(8, 11025, 25), 11025, 1000.0);
    EXPECT_NEAR(fit.amplitude, 0.5, 1e-3);
    EXPECT_NEAR(fit.phase, 0.0, 1e-3);
}

// ---- other rooms ----

TEST_F(RoomCaptureTest, SilenceDeliversZerosAtTheClock) {
    auto room = RoomCapture::Silence(30);
    EXPECT_THAT(room->Devices(), ElementsAre(RoomCapture::kDeviceName));
    ASSERT_TRUE(room->Open(11025, 1));
    std::vector<float> out(2000, 0.75f);  // stale contents must go
    room->Read(2, out);
    EXPECT_EQ(out.size(), 367u);
    EXPECT_THAT(out, Each(0.0f));
    room->Read(3, out);
    EXPECT_EQ(out.size(), 368u);
}

TEST_F(RoomCaptureTest, NoMicrophoneHasNoDeviceAndCannotOpen) {
    auto room = RoomCapture::NoMicrophone(25);
    EXPECT_THAT(room->Devices(), IsEmpty());
    EXPECT_FALSE(room->Open(11025, 1));
    std::vector<float> out(10, 0.5f);
    // Read after a refused Open clears the buffer too, so a caller never takes old contents for
    // sound.
    room->Read(2, out);
    EXPECT_THAT(out, IsEmpty());
}

TEST_F(RoomCaptureTest, BadFilesAndRatesAreRefused) {
    EXPECT_THROW(RoomCapture::FromWav(dir / "missing.wav", 25), WavError);
    std::ofstream(dir / "bad.wav") << "RIFF";
    try {
        RoomCapture::FromWav(dir / "bad.wav", 25);
        FAIL() << "accepted";
    } catch (const WavError& e) {
        // The message has to name the file as well as the reason, which is why EXPECT_THROW alone
        // is not enough here.
        EXPECT_THAT(e.what(), HasSubstr("bad.wav: truncated RIFF header"));
    }

    fs::path ramp = Ramp(11025, 100);
    auto room = RoomCapture::FromWav(ramp, 25);
    EXPECT_FALSE(room->Open(0, 1));
    EXPECT_FALSE(room->Open(768001, 1));
    // The refused rates leave the room usable.
    EXPECT_TRUE(room->Open(11025, 1));
    fs::remove(ramp);  // gone since FromWav: an Open at the same rate goes on with the open stream,
    EXPECT_TRUE(room->Open(11025, 5));
    EXPECT_FALSE(room->Open(8000, 5));  // one at another rate must read the file again, and cannot
    // The failed Open also ended the recording that was running from frame 5, so this Read
    // delivers nothing.
    std::vector<float> out(3, 1.0f);
    room->Read(6, out);
    EXPECT_THAT(out, IsEmpty());
}

}  // namespace
}  // namespace tuvik
