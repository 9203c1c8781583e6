#include "platform/audio/AudioMixer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/WavFile.h"
#include "support/AllocationCounter.h"
#include "support/Spectrum.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {

using ::testing::ElementsAre;
using ::testing::Each;
using ::testing::DoubleNear;

constexpr int kRate = 44100;
constexpr int kFrame = 1764;  // one engine frame of audio at 25 fps
constexpr int kRamp = 220;    // the mixer's ramps and fades: 5 ms

// A sine; in a stereo clip, on the left channel only.
std::shared_ptr<AudioClip> ToneClip(double hz, int rate, double seconds, int channels = 1, float amplitude = 1) {
    const int frames = static_cast<int>(std::lround(seconds * rate));
    auto clip = std::make_shared<AudioClip>("tone", frames, channels, rate);
    std::vector<float> samples(static_cast<std::size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<std::size_t>(i * channels)] =
            amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate));
    clip->SetData(samples, 0);
    return clip;
}

// A block of 0.5 lasting 64 frames: easy to find again after resampling.
void WriteMarker(AudioClip& clip, int atFrame) {
    const std::vector<float> marker(64, 0.5f);
    ASSERT_TRUE(clip.SetData(marker, atFrame));
}

std::shared_ptr<AudioClip> MarkerClip(double seconds, std::vector<double> markersAt, int rate = kRate) {
    auto clip = std::make_shared<AudioClip>("marker", static_cast<int>(std::lround(seconds * rate)), 1, rate);
    for (double at : markersAt) WriteMarker(*clip, static_cast<int>(std::lround(at * rate)));
    return clip;
}

// Renders whole engine frames and appends them, as the engine does once per frame.
void RenderFrames(AudioMixer& mixer, int count, std::vector<float>& heard) {
    for (int i = 0; i < count; ++i) {
        std::span<const float> frame = mixer.Render(kFrame);
        EXPECT_EQ(frame.size(), 2u * kFrame);
        heard.insert(heard.end(), frame.begin(), frame.end());
    }
}

std::vector<float> Channel(const std::vector<float>& stereo, int channel) {
    std::vector<float> out(stereo.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i + static_cast<std::size_t>(channel)];
    return out;
}

double Rms(std::span<const float> samples) {
    double sum = 0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// The largest step from one sample to the next, on either channel, out of the silence before.
float LargestStep(const std::vector<float>& stereo) {
    float largest = 0;
    for (std::size_t i = 0; i < stereo.size(); ++i)
        largest = std::max(largest, std::abs(stereo[i] - (i < 2 ? 0.0f : stereo[i - 2])));
    return largest;
}

// Output frames at which a marker begins (the signal rises through 0.25).
std::vector<double> MarkerOnsets(const std::vector<float>& mono) {
    std::vector<double> onsets;
    for (std::size_t i = 0; i < mono.size(); ++i)
        if (mono[i] >= 0.25f && (i == 0 || mono[i - 1] < 0.25f)) onsets.push_back(static_cast<double>(i));
    return onsets;
}

class AudioMixerTest : public ::testing::Test {
protected:
    AudioMixer mixer;
    AudioMixer::VoiceId voice = mixer.CreateVoice();
    std::vector<float> heard;
    // Everything is heard this many frames after it is mixed (the limiter's look-ahead).
    const int latency = mixer.latencyFrames();
};

struct PitchCase {
    int clipRate;
    float pitch;
};
void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.clipRate << " Hz at pitch " << c.pitch; }

std::string PitchCaseName(const ::testing::TestParamInfo<PitchCase>& info) {
    return "Clip" + std::to_string(info.param.clipRate) + "HzPitch" +
           std::to_string(static_cast<int>(std::lround(info.param.pitch * 10))) + "Tenths";
}

class AudioMixerPitchTest : public AudioMixerTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(AudioMixerPitchTest, ScalesFrequencySpeedAndDuration) {
    const auto [clipRate, pitch] = GetParam();
    mixer.SetClip(voice, ToneClip(500, clipRate, 0.5));
    mixer.SetPitch(voice, pitch);
    mixer.Play(voice, 0);
    RenderFrames(mixer, 5, heard);
    EXPECT_NEAR(mixer.Position(voice), 5.0 * kFrame * pitch / kRate, 1e-3);

    int frames = 5;
    for (; mixer.IsPlaying(voice) && frames < 100; ++frames) RenderFrames(mixer, 1, heard);
    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_EQ(mixer.Position(voice), 0);
    RenderFrames(mixer, 1, heard);  // the end, one look-ahead late

    const std::vector<float> left = Channel(heard, 0);
    EXPECT_NEAR(test::DominantFrequency(std::span(left).subspan(1000, 8192), kRate), 500 * pitch, 0.001 * 500 * pitch);
    int lastMixed = 0;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (std::abs(left[i]) > 0.01f) lastMixed = static_cast<int>(i) - latency;
    const double step = pitch * clipRate / static_cast<double>(kRate);  // clip frames per output frame
    EXPECT_NEAR(lastMixed, 0.5 * kRate / pitch, 30 / step);  // within the resampler's reach
    EXPECT_LT(frames * kFrame - lastMixed, kFrame + 30 / step) << "ended a frame late";
}

INSTANTIATE_TEST_SUITE_P(Rates, AudioMixerPitchTest,
                         ::testing::Values(PitchCase{44100, 1.0f}, PitchCase{44100, 1.4f}, PitchCase{11025, 1.4f},
                                           PitchCase{22050, 0.7f}),
                         PitchCaseName);

// The speed, from a tone's frequency over four seconds, is the pitch itself: no rounding of the step.
TEST_P(AudioMixerPitchTest, PlaysAtExactlyThePitch) {
    const auto [clipRate, pitch] = GetParam();
    mixer.SetClip(voice, ToneClip(1000, clipRate, 1.0, 1, 0.5f));
    mixer.SetLoop(voice, true);
    mixer.SetPitch(voice, pitch);
    mixer.Play(voice, 0);
    RenderFrames(mixer, 101, heard);
    const std::vector<float> left = Channel(heard, 0);
    const double speed = test::ZeroCrossingFrequency(std::span(left).subspan(kFrame), kRate) / 1000;
    RecordProperty("speed", std::to_string(speed));
    EXPECT_NEAR(speed, pitch, 1e-7);
}

// A 3 kHz tone, repeated as the listen-and-repeat cycle does (a recording at 11 025 Hz, pitch 1.4)
// and in other ways: everything that is not the tone stays at least 90 dB under it.
TEST_P(AudioMixerPitchTest, LeavesEverythingElse90DbUnderA3kHzTone) {
    const auto [clipRate, pitch] = GetParam();
    if (3000 > 0.45 * clipRate) GTEST_SKIP() << "no 3 kHz in a clip at " << clipRate << " Hz";
    mixer.SetClip(voice, ToneClip(3000, clipRate, 2.0, 1, 0.5f));
    mixer.SetPitch(voice, pitch);
    mixer.Play(voice, 0);
    RenderFrames(mixer, 25, heard);
    // 0.74 s from 0.1 s on, well inside the clip, across 18 frames of streaming.
    const std::vector<float> left = Channel(heard, 0);
    const std::span<const float> steady(left.data() + 4410, 32768);
    const double db = test::ToneToRestDb(steady, kRate, 3000 * pitch);
    RecordProperty("toneToRestDb", std::to_string(db));
    EXPECT_NEAR(test::DominantFrequency(steady, kRate), 3000 * pitch, 1);
    EXPECT_GE(db, 90);
}

TEST_F(AudioMixerTest, GainScalesBothChannelsOfAMonoClipFromUnity) {
    mixer.SetClip(voice, ToneClip(450, kRate, 2.0, 1, 0.5f));
    mixer.Play(voice, 0);
    for (float gain : {1.0f, 0.5f, 0.25f, 0.0f}) {
        mixer.SetGain(voice, gain);
        heard.clear();
        RenderFrames(mixer, 2, heard);  // the first frame may ramp to the new gain
        const std::vector<float> steady(heard.begin() + 2 * kFrame, heard.end());
        for (int channel : {0, 1})  // over whole periods (18 in a frame), a sine's RMS is its amplitude/√2
            EXPECT_NEAR(Rms(Channel(steady, channel)), 0.5 * gain / std::numbers::sqrt2, 1e-4)
                << "gain " << gain << ", channel " << channel;
    }
}

TEST_F(AudioMixerTest, StereoClipKeepsItsChannelsApart) {
    mixer.SetClip(voice, ToneClip(450, kRate, 1.0, 2, 0.5f));
    mixer.Play(voice, 0);
    RenderFrames(mixer, 3, heard);
    const std::vector<float> left = Channel(heard, 0);
    EXPECT_NEAR(Rms(std::span(left).subspan(kFrame)), 0.5 / std::numbers::sqrt2, 1e-4);  // past the start's ramp
    EXPECT_THAT(Channel(heard, 1), Each(0.0f));
}

TEST_F(AudioMixerTest, LoopingClipWrapsAround) {
    mixer.SetClip(voice, MarkerClip(0.5, {0.1}));
    mixer.SetLoop(voice, true);
    mixer.Play(voice, 0);
    RenderFrames(mixer, 30, heard);  // 1.2 s: 2.4 passes
    EXPECT_TRUE(mixer.IsPlaying(voice));
    EXPECT_NEAR(mixer.Position(voice), 0.2, 1e-6);
    const std::vector<double> onsets = MarkerOnsets(Channel(heard, 0));
    ASSERT_EQ(onsets.size(), 3u);
    for (int pass = 0; pass < 3; ++pass) EXPECT_NEAR(onsets[static_cast<std::size_t>(pass)], latency + 4410 + pass * 22050, 1);
}

TEST_F(AudioMixerTest, NonLoopingClipEndsAndRewinds) {
    mixer.SetClip(voice, MarkerClip(0.5, {0.1}));
    mixer.Play(voice, 0);
    RenderFrames(mixer, 12, heard);  // 0.48 s
    EXPECT_TRUE(mixer.IsPlaying(voice));
    EXPECT_NEAR(mixer.Position(voice), 0.48, 1e-6);

    RenderFrames(mixer, 1, heard);  // passes 0.5 s
    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_EQ(mixer.Position(voice), 0);
    RenderFrames(mixer, 15, heard);
    EXPECT_THAT(MarkerOnsets(Channel(heard, 0)), ElementsAre(DoubleNear(latency + 0.1 * kRate, 1)));  // and never again
}

TEST_F(AudioMixerTest, PauseHoldsThePositionUntilResumed) {
    mixer.SetClip(voice, MarkerClip(1.0, {0.5}));
    mixer.Play(voice, 0);
    RenderFrames(mixer, 5, heard);  // to 0.2 s
    mixer.Pause(voice);
    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_TRUE(mixer.IsPaused(voice));

    std::vector<float> whilePaused;
    RenderFrames(mixer, 5, whilePaused);
    EXPECT_THAT(whilePaused, Each(0.0f));
    EXPECT_NEAR(mixer.Position(voice), 0.2, 1e-6);

    mixer.Resume(voice);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    heard.insert(heard.end(), whilePaused.begin(), whilePaused.end());
    RenderFrames(mixer, 10, heard);
    EXPECT_NEAR(mixer.Position(voice), 0.6, 1e-6);
    // The marker at 0.5 s in the clip is heard 0.2 s later than it would have been without the pause.
    EXPECT_THAT(MarkerOnsets(Channel(heard, 0)), ElementsAre(DoubleNear(latency + 0.7 * kRate, 1)));
}

TEST_F(AudioMixerTest, PlayStartsOrRestartsAtTheGivenPosition) {
    auto clip = MarkerClip(1.0, {0.6});
    mixer.SetClip(voice, clip);
    for (double from : {0.0, 0.5, 0.55, 0.59}) {
        mixer.Play(voice, 0.3);
        RenderFrames(mixer, 2, heard);  // playing already when restarted
        heard.clear();
        mixer.Play(voice, from);
        EXPECT_TRUE(mixer.IsPlaying(voice));
        EXPECT_NEAR(mixer.Position(voice), from, 1.0 / kRate);
        RenderFrames(mixer, 20, heard);
        EXPECT_THAT(MarkerOnsets(Channel(heard, 0)), ElementsAre(DoubleNear(latency + (0.6 - from) * kRate, 1))) << "from " << from;
    }
}

// As the microphone's ring: a looping clip, written to as it plays. Content written a little ahead of
// the position is heard in this pass, straight or through the resampler (which reads ahead by less
// than 40 ms of the clip).
TEST_P(AudioMixerPitchTest, ClipWrittenWhilePlayingIsHeardWithItsNewContent) {
    const auto [clipRate, pitch] = GetParam();
    auto clip = std::make_shared<AudioClip>("ring", clipRate, 1, clipRate);
    mixer.SetClip(voice, clip);
    mixer.SetLoop(voice, true);
    mixer.SetPitch(voice, pitch);
    mixer.Play(voice, 0);
    RenderFrames(mixer, 5, heard);
    const double position = mixer.Position(voice);
    const int ahead = static_cast<int>(std::lround((position + 0.04) * clipRate));
    const int behind = static_cast<int>(std::lround((position - 0.1) * clipRate));
    WriteMarker(*clip, ahead);   // heard in this pass
    WriteMarker(*clip, behind);  // heard in the next pass only
    // Up to just after the second, before `ahead` comes round again.
    const double framesPerClipFrame = kRate / (pitch * clipRate);
    const int frames = static_cast<int>(std::ceil(((clipRate + behind) * framesPerClipFrame + 500) / kFrame));
    ASSERT_LT(frames * kFrame, (clipRate + ahead) * framesPerClipFrame);
    RenderFrames(mixer, frames - 5, heard);
    EXPECT_THAT(MarkerOnsets(Channel(heard, 0)),
                ElementsAre(DoubleNear(latency + ahead * framesPerClipFrame, 3),
                            DoubleNear(latency + (clipRate + behind) * framesPerClipFrame, 3)));
}

// Every change a player makes while a low tone sounds (starts inside it, stops, pauses, resumes, a
// new clip, a restart elsewhere, gain steps, pitch steps) moves the output by no more than the tone
// itself does from sample to sample, plus a ramp's share: never a step.
struct EdgeCase {
    const char* name;
    int clipRate;
    float pitch;
    using Action = void (*)(AudioMixer&, AudioMixer::VoiceId, std::shared_ptr<const AudioClip>);
    std::vector<std::pair<int, Action>> actions;  // before the Render of that frame
    bool soundsAtTheEnd;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class AudioMixerEdgeTest : public AudioMixerTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(AudioMixerEdgeTest, ChangesRampInsteadOfStepping) {
    constexpr double kHz = 190;
    constexpr float kAmplitude = 0.75f;
    const EdgeCase& edge = GetParam();
    mixer.SetClip(voice, ToneClip(kHz, edge.clipRate, 2.0, 1, kAmplitude));
    mixer.SetLoop(voice, true);
    mixer.SetPitch(voice, edge.pitch);
    mixer.Play(voice, 0.25 / kHz);  // at a crest
    auto other = ToneClip(kHz, edge.clipRate, 1.0, 1, kAmplitude);
    for (int frame = 0; frame < 12; ++frame) {
        for (const auto& [at, action] : edge.actions)
            if (at == frame) action(mixer, voice, other);
        RenderFrames(mixer, 1, heard);
    }
    const double highestPitch = 2.0;  // the most any case plays at
    const double toneStep = kAmplitude * 2 * std::numbers::pi * kHz * highestPitch / kRate;
    EXPECT_LT(LargestStep(heard), toneStep + 2.0 * kAmplitude / kRamp);
    const std::vector<float> lastFrame(heard.end() - 2 * kFrame, heard.end());
    if (edge.soundsAtTheEnd)
        EXPECT_GT(Rms(lastFrame), 0.3);
    else
        EXPECT_THAT(lastFrame, Each(0.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AudioMixerEdgeTest,
    ::testing::Values(
        EdgeCase{"Start", 44100, 1.0f, {}, true},
        EdgeCase{"Stop", 44100, 1.0f, {{6, [](AudioMixer& m, AudioMixer::VoiceId v, auto) { m.Stop(v); }}}, false},
        EdgeCase{"StopPitched", 11025, 1.4f, {{6, [](AudioMixer& m, AudioMixer::VoiceId v, auto) { m.Stop(v); }}}, false},
        EdgeCase{"PauseAndResume",
                 11025,
                 1.4f,
                 {{4, [](AudioMixer& m, AudioMixer::VoiceId v, auto) { m.Pause(v); }},
                  {6, [](AudioMixer& m, AudioMixer::VoiceId v, auto) { m.Resume(v); }}},
                 true},
        EdgeCase{"NewClip",
                 44100,
                 1.0f,
                 {{6, [](AudioMixer& m, AudioMixer::VoiceId v, std::shared_ptr<const AudioClip> clip) {
                       m.SetClip(v, std::move(clip));
                       m.Play(v, 0.3);
                   }}},
                 true},
        EdgeCase{"RestartElsewhere",
                 11025,
                 1.4f,
                 {{6, [](AudioMixer& m, AudioMixer::VoiceId v, auto) { m.Play(v, 0.5); }}},
                 true},
        EdgeCase{"GainAndMute",
                 44100,
                 1.0f,
                 {{4, [](AudioMixer& m, AudioMixer::VoiceId v, auto) { m.SetGain(v, 0.1f); }},
                  {6, [](AudioMixer& m, AudioMixer::VoiceId v, auto) { m.SetGain(v, 1); }},
                  {9, [](AudioMixer& m, AudioMixer::VoiceId v, auto) { m.SetGain(v, 0); }}},
                 false},
        EdgeCase{"PitchOffAndBackToOne",
                 44100,
                 1.0f,
                 {{4, [](AudioMixer& m, AudioMixer::VoiceId v, auto) { m.SetPitch(v, 1.4f); }},
                  {7, [](AudioMixer& m, AudioMixer::VoiceId v, auto) { m.SetPitch(v, 1); }}},
                 true},
        EdgeCase{"PitchSteps",
                 11025,
                 1.4f,
                 {{4, [](AudioMixer& m, AudioMixer::VoiceId v, auto) { m.SetPitch(v, 0.8f); }},
                  {5, [](AudioMixer& m, AudioMixer::VoiceId v, auto) { m.SetPitch(v, 2); }}},
                 true}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST_F(AudioMixerTest, StopAndNewClipTakeEffectAtOnceWhileTheOldSoundFades) {
    mixer.SetClip(voice, ToneClip(450, 11025, 2.0, 1, 0.2f));  // under the markers' threshold
    mixer.SetPitch(voice, 1.4f);
    mixer.Play(voice, 0.5);
    RenderFrames(mixer, 3, heard);
    mixer.Stop(voice);
    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_EQ(mixer.Position(voice), 0);
    heard.clear();
    RenderFrames(mixer, 1, heard);
    EXPECT_GT(Rms(std::span(heard).first(kRamp)), 0.05) << "fades out";
    EXPECT_THAT(std::vector<float>(heard.begin() + 2 * (latency + kRamp), heard.end()), Each(0.0f)) << "within 5 ms";

    mixer.Play(voice, 0.5);
    RenderFrames(mixer, 1, heard);
    mixer.SetClip(voice, MarkerClip(1.0, {0.01}));
    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_EQ(mixer.Position(voice), 0);
    mixer.SetPitch(voice, 1);
    mixer.Play(voice, 0);
    heard.clear();
    RenderFrames(mixer, 1, heard);
    // The new clip's marker (at 441 frames) comes on time, after the old sound's 220-frame fade.
    EXPECT_THAT(MarkerOnsets(Channel(heard, 0)), ElementsAre(DoubleNear(latency + 441, 1)));
    EXPECT_GT(Rms(std::span(heard).first(kRamp)), 0.05);
}

// A pitch tweened every frame changes the resampler's step, never restarts it: no step in the sound, and
// Position keeps telling where the sound is.
TEST_F(AudioMixerTest, PitchTweenedEveryFrameStaysSmoothAndKeepsPositionWithTheSound) {
    auto clip = ToneClip(190, 11025, 4.0, 1, 0.2f);  // under the marker's threshold
    mixer.SetClip(voice, clip);
    mixer.Play(voice, 0);
    float pitch = 1;
    for (int frame = 0; frame < 40; ++frame) {
        pitch = 1.3f + 0.6f * static_cast<float>(std::sin(frame / 8.0));
        mixer.SetPitch(voice, pitch);
        RenderFrames(mixer, 1, heard);
    }
    // Held from here on: a marker 0.2 s ahead of where Position says the sound is comes out on time.
    const double position = mixer.Position(voice) * 11025;
    const int marker = static_cast<int>(std::lround(position)) + 2205;
    WriteMarker(*clip, marker);
    RenderFrames(mixer, 20, heard);
    const std::vector<float> left = Channel(heard, 0);
    const std::vector<double> onsets = MarkerOnsets(left);
    const double framesPerClipFrame = kRate / (pitch * 11025.0);
    ASSERT_THAT(onsets, ElementsAre(DoubleNear(latency + 40 * kFrame + (marker - position) * framesPerClipFrame, 3)));

    // Away from the marker's edges, the tone moves at most 0.2 · 2π · 190 · 1.9 / 44 100 a sample.
    const auto onset = static_cast<std::size_t>(onsets[0]);
    float largest = 0;
    for (std::size_t i = 1; i < left.size(); ++i)
        if (i + 60 < onset || i > onset + 400) largest = std::max(largest, std::abs(left[i] - left[i - 1]));
    EXPECT_LT(largest, 0.2 * 2 * std::numbers::pi * 190 * 1.9 / kRate + 0.002);
}

TEST_F(AudioMixerTest, LoudMixStaysUnderFullScale) {
    // A full-scale square, twice, at 1.4: its resampled edges overshoot, and the two voices add up to 2.
    auto square = std::make_shared<AudioClip>("square", kRate, 1, kRate);
    std::vector<float> samples(kRate);
    for (int i = 0; i < kRate; ++i) samples[static_cast<std::size_t>(i)] = (i / 50) % 2 ? -1.0f : 1.0f;
    square->SetData(samples, 0);
    const AudioMixer::VoiceId second = mixer.CreateVoice();
    for (AudioMixer::VoiceId v : {voice, second}) {
        mixer.SetClip(v, square);
        mixer.SetPitch(v, 1.4f);
        mixer.Play(v, 0);
    }
    RenderFrames(mixer, 20, heard);
    const auto louder = std::count_if(heard.begin(), heard.end(), [](float s) { return std::abs(s) >= 32767.0f / 32768.0f; });
    EXPECT_EQ(louder, 0) << "of " << heard.size();
    EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 0.99f) << "still loud";
}

// Within full scale, the mix is the plain sum of the voices, one look-ahead late: a 0.5 tone straight
// comes out bit for bit, and a 0.3 tone at 1.4 at its level, within 0.05 dB.
TEST_F(AudioMixerTest, OrdinaryLevelsPassTheLimiterUnchanged) {
    auto straight = ToneClip(450, kRate, 2.0, 1, 0.5f);
    mixer.SetClip(voice, straight);
    mixer.Play(voice, 0);
    RenderFrames(mixer, 10, heard);
    for (std::size_t i = 2 * static_cast<std::size_t>(latency + kRamp); i < heard.size(); ++i)
        ASSERT_EQ(heard[i], straight->data()[i / 2 - static_cast<std::size_t>(latency)]) << "sample " << i;

    const AudioMixer::VoiceId pitched = mixer.CreateVoice();
    mixer.SetClip(pitched, ToneClip(700, 11025, 2.0, 1, 0.3f));
    mixer.SetPitch(pitched, 1.4f);
    mixer.Stop(voice);
    mixer.Play(pitched, 0);
    heard.clear();
    RenderFrames(mixer, 10, heard);
    const std::vector<float> left = Channel(heard, 0);
    const double db = 20 * std::log10(Rms(std::span(left).subspan(kFrame)) * std::numbers::sqrt2 / 0.3);
    EXPECT_NEAR(db, 0, 0.05);
}

// What a listener hears: the mix as the WAV writer stores it, 16-bit, read back; the left channel.
std::vector<float> Heard16Bit(const std::vector<float>& stereo) {
    test::TempDir dir;
    WavWriter writer(dir / "heard.wav", kRate, 2, WavWriter::Encoding::Pcm16);
    writer.Write(stereo);
    writer.Finish();
    auto reader = WavReader::Open(dir / "heard.wav");
    std::vector<float> frame(2), left;
    while (reader.Read(frame) == 1) left.push_back(frame[0]);
    return left;
}

// A loud 3 kHz tone repeated at pitch 1.4 keeps its shape: a limiter that bent the waveform (a soft
// knee, a clipper) would put harmonics within 90 dB of it. At 1.5 the gain settles and holds still.
TEST_F(AudioMixerTest, LoudToneAtPitch1_4Stays90DbCleanIn16Bits) {
    for (float amplitude : {0.9f, 1.5f}) {
        AudioMixer fresh;
        const AudioMixer::VoiceId player = fresh.CreateVoice();
        fresh.SetClip(player, ToneClip(3000, 11025, 2.0, 1, amplitude));
        fresh.SetPitch(player, 1.4f);
        fresh.Play(player, 0);
        heard.clear();
        RenderFrames(fresh, 25, heard);
        const std::vector<float> left = Heard16Bit(heard);
        const std::span<const float> steady(left.data() + 4410, 32768);
        const double db = test::ToneToRestDb(steady, kRate, 4200);
        RecordProperty("toneToRestDbAt" + std::to_string(static_cast<int>(amplitude * 10)) + "Tenths", std::to_string(db));
        EXPECT_NEAR(test::DominantFrequency(steady, kRate), 4200, 1) << "amplitude " << amplitude;
        EXPECT_GE(db, 90) << "amplitude " << amplitude;
        EXPECT_GT(*std::max_element(steady.begin(), steady.end()), 0.89f) << "amplitude " << amplitude << ", loud";
    }
}

TEST_F(AudioMixerTest, SteadyPitchedRenderAllocatesNothing) {
    mixer.SetClip(voice, ToneClip(450, 11025, 1.0));
    mixer.SetLoop(voice, true);
    mixer.SetPitch(voice, 1.4f);
    mixer.Play(voice, 0);
    RenderFrames(mixer, 3, heard);
    float loudest = 0;
    test::AllocationCounter counter;
    for (int frame = 0; frame < 50; ++frame) {
        mixer.SetPitch(voice, 1.4f + 0.01f * static_cast<float>(frame % 5));  // a tween, too
        for (float s : mixer.Render(kFrame)) loudest = std::max(loudest, s);
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_GT(loudest, 0.9f);
}

// Two voices with every setting in use, changed along the way.
std::vector<float> Scenario(AudioMixer& mixer, AudioMixer::VoiceId a, AudioMixer::VoiceId b, int frame) {
    if (frame == 0) {
        mixer.SetClip(a, ToneClip(1000, 11025, 0.5));
        mixer.SetLoop(a, true);
        mixer.SetPitch(a, 1.4f);
        mixer.SetGain(a, 0.8f);
        mixer.Play(a, 0.1);
        mixer.SetClip(b, ToneClip(300, 22050, 2.0, 2));
        mixer.SetPitch(b, 0.9f);
        mixer.Play(b, 0);
    }
    if (frame == 10) mixer.SetGain(b, 0.3f);
    if (frame == 15) mixer.Pause(a);
    if (frame == 20) mixer.Resume(a);
    if (frame == 25) mixer.SetPitch(a, 0.8f);
    if (frame == 30) mixer.Play(b, 0.5);
    std::span<const float> out = mixer.Render(kFrame);
    return {out.begin(), out.end()};
}

TEST(AudioMixerDeterminismTest, SameCallsGiveTheSameBits) {
    // Two mixers alive at once and used in turn, as two runs would use one each.
    AudioMixer first, second;
    const AudioMixer::VoiceId a1 = first.CreateVoice(), b1 = first.CreateVoice();
    const AudioMixer::VoiceId a2 = second.CreateVoice(), b2 = second.CreateVoice();
    double loudest = 0;
    for (int frame = 0; frame < 40; ++frame) {
        const std::vector<float> one = Scenario(first, a1, b1, frame);
        const std::vector<float> two = Scenario(second, a2, b2, frame);
        ASSERT_EQ(one.size(), two.size());
        ASSERT_EQ(std::memcmp(one.data(), two.data(), one.size() * sizeof(float)), 0) << "frame " << frame;
        loudest = std::max(loudest, Rms(one));
    }
    EXPECT_GT(loudest, 0.3);
}

TEST(AudioMixerRateTest, RejectsAnOutputRateOfZeroOrLess) {
    EXPECT_THROW(AudioMixer(0), std::invalid_argument);
    EXPECT_THROW(AudioMixer(-44100), std::invalid_argument);
    EXPECT_EQ(AudioMixer(48000).outputRate(), 48000);
}

TEST_F(AudioMixerTest, IgnoresUnknownAndDestroyedVoices) {
    mixer.SetClip(voice, ToneClip(450, kRate, 1.0));
    mixer.Play(voice, 0);
    RenderFrames(mixer, 1, heard);
    mixer.DestroyVoice(voice);  // fades out over the next 5 ms
    for (AudioMixer::VoiceId gone : {voice, AudioMixer::VoiceId{0}, AudioMixer::VoiceId{12345}}) {
        mixer.SetClip(gone, ToneClip(450, kRate, 1.0));
        mixer.SetGain(gone, 1);
        mixer.Play(gone, 0);
        mixer.Resume(gone);
        EXPECT_FALSE(mixer.IsPlaying(gone));
        EXPECT_EQ(mixer.Position(gone), 0);
        mixer.DestroyVoice(gone);
    }
    RenderFrames(mixer, 2, heard);
    EXPECT_LT(LargestStep(heard), 0.075f);
    EXPECT_THAT(std::vector<float>(heard.begin() + 2 * (kFrame + latency + kRamp), heard.end()), Each(0.0f));
    EXPECT_TRUE(mixer.Render(0).empty());
}

}  // namespace
}  // namespace tuvik
