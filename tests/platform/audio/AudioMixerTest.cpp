#include "platform/audio/AudioMixer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "support/Spectrum.h"

namespace tuvik {
namespace {

using ::testing::ElementsAre;
using ::testing::Each;
using ::testing::DoubleNear;

constexpr int kRate = 44100;
constexpr int kFrame = 1764;  // one engine frame of audio at 25 fps

// A sine of amplitude 1; in a stereo clip, on the left channel only.
std::shared_ptr<AudioClip> ToneClip(double hz, int rate, double seconds, int channels = 1) {
    const int frames = static_cast<int>(std::lround(seconds * rate));
    auto clip = std::make_shared<AudioClip>("tone", frames, channels, rate);
    std::vector<float> samples(static_cast<std::size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<std::size_t>(i * channels)] = static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate));
    clip->SetData(samples, 0);
    return clip;
}

// A block of 0.5 lasting 64 frames: easy to find again after resampling.
void WriteMarker(AudioClip& clip, int atFrame) {
    const std::vector<float> marker(64, 0.5f);
    ASSERT_TRUE(clip.SetData(marker, atFrame));
}

std::shared_ptr<AudioClip> MarkerClip(double seconds, std::vector<double> markersAt) {
    auto clip = std::make_shared<AudioClip>("marker", static_cast<int>(std::lround(seconds * kRate)), 1, kRate);
    for (double at : markersAt) WriteMarker(*clip, static_cast<int>(std::lround(at * kRate)));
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
};

TEST_F(AudioMixerTest, PitchedToneLeavesEverythingElse60DbDown) {
    ASSERT_NE(voice, 0u);
    mixer.SetClip(voice, ToneClip(1000, 11025, 2.0));
    mixer.SetPitch(voice, 1.4f);
    mixer.Play(voice, 0);
    RenderFrames(mixer, 25, heard);

    // 0.74 s from 0.1 s on, well inside the 1.43 s the clip lasts at this pitch, across 18 frames of streaming.
    const std::vector<float> left = Channel(heard, 0);
    const std::span<const float> steady(left.data() + 4410, 32768);
    const double db = test::ToneToRestDb(steady, kRate, 1400);
    RecordProperty("toneToRestDb", std::to_string(db));
    EXPECT_NEAR(test::DominantFrequency(steady, kRate), 1400, 1.4);
    EXPECT_GE(db, 60) << "resampler: " << mixer.resamplerName();
}

struct PitchCase {
    int clipRate;
    float pitch;
};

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

    const std::vector<float> left = Channel(heard, 0);
    EXPECT_NEAR(test::DominantFrequency(std::span(left).subspan(1000, 8192), kRate), 500 * pitch, 0.001 * 500 * pitch);
    int lastAudible = 0;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (std::abs(left[i]) > 0.01f) lastAudible = static_cast<int>(i);
    const double step = pitch * clipRate / static_cast<double>(kRate);  // clip frames per output frame
    EXPECT_NEAR(lastAudible, 0.5 * kRate / pitch, 30 / step);  // within the resampler's reach
    EXPECT_LT(frames * kFrame - lastAudible, kFrame + 30 / step) << "ended a frame late";
}

INSTANTIATE_TEST_SUITE_P(Rates, AudioMixerPitchTest,
                         ::testing::Values(PitchCase{44100, 1.0f}, PitchCase{44100, 1.4f}, PitchCase{11025, 1.4f},
                                           PitchCase{22050, 0.7f}),
                         [](const ::testing::TestParamInfo<PitchCase>& info) {
                             return "Clip" + std::to_string(info.param.clipRate) + "HzPitch" +
                                    std::to_string(static_cast<int>(std::lround(info.param.pitch * 10))) + "Tenths";
                         });

TEST_F(AudioMixerTest, GainScalesBothChannelsOfAMonoClipFromUnity) {
    mixer.SetClip(voice, ToneClip(450, kRate, 2.0));
    mixer.Play(voice, 0);
    for (float gain : {1.0f, 0.5f, 0.25f, 0.0f}) {
        mixer.SetGain(voice, gain);
        heard.clear();
        RenderFrames(mixer, 2, heard);  // the first frame may ramp to the new gain
        const std::vector<float> steady(heard.begin() + 2 * kFrame, heard.end());
        for (int channel : {0, 1})  // over whole periods (18 in a frame), a unit sine's RMS is 1/√2
            EXPECT_NEAR(Rms(Channel(steady, channel)), gain / std::numbers::sqrt2, 1e-4)
                << "gain " << gain << ", channel " << channel;
    }
}

TEST_F(AudioMixerTest, StereoClipKeepsItsChannelsApart) {
    mixer.SetClip(voice, ToneClip(450, kRate, 1.0, 2));
    mixer.Play(voice, 0);
    RenderFrames(mixer, 3, heard);
    EXPECT_NEAR(Rms(Channel(heard, 0)), 1 / std::numbers::sqrt2, 1e-4);
    EXPECT_THAT(Channel(heard, 1), Each(0.0f));
}

TEST_F(AudioMixerTest, LoopingClipWrapsAround) {
    mixer.SetClip(voice, MarkerClip(0.5, {0.0}));
    mixer.SetLoop(voice, true);
    mixer.Play(voice, 0);
    RenderFrames(mixer, 30, heard);  // 1.2 s: 2.4 passes
    EXPECT_TRUE(mixer.IsPlaying(voice));
    EXPECT_NEAR(mixer.Position(voice), 0.2, 1e-6);
    const std::vector<double> onsets = MarkerOnsets(Channel(heard, 0));
    ASSERT_EQ(onsets.size(), 3u);
    for (int pass = 0; pass < 3; ++pass) EXPECT_NEAR(onsets[static_cast<std::size_t>(pass)], pass * 22050, 1);
}

TEST_F(AudioMixerTest, NonLoopingClipEndsAndRewinds) {
    mixer.SetClip(voice, MarkerClip(0.5, {0.0}));
    mixer.Play(voice, 0);
    RenderFrames(mixer, 12, heard);  // 0.48 s
    EXPECT_TRUE(mixer.IsPlaying(voice));
    EXPECT_NEAR(mixer.Position(voice), 0.48, 1e-6);

    RenderFrames(mixer, 1, heard);  // passes 0.5 s
    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_EQ(mixer.Position(voice), 0);
    RenderFrames(mixer, 15, heard);
    EXPECT_THAT(MarkerOnsets(Channel(heard, 0)), ElementsAre(DoubleNear(0, 1)));  // and never again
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
    EXPECT_THAT(MarkerOnsets(Channel(heard, 0)), ElementsAre(DoubleNear(0.7 * kRate, 1)));
}

TEST_F(AudioMixerTest, PlayStartsOrRestartsAtTheGivenPosition) {
    auto clip = MarkerClip(1.0, {0.6});
    mixer.SetClip(voice, clip);
    for (double from : {0.0, 0.5, 0.55, 0.6}) {
        mixer.Play(voice, 0.3);
        RenderFrames(mixer, 2, heard);  // playing already when restarted
        heard.clear();
        mixer.Play(voice, from);
        EXPECT_TRUE(mixer.IsPlaying(voice));
        EXPECT_NEAR(mixer.Position(voice), from, 1.0 / kRate);
        RenderFrames(mixer, 20, heard);
        EXPECT_THAT(MarkerOnsets(Channel(heard, 0)), ElementsAre(DoubleNear((0.6 - from) * kRate, 1))) << "from " << from;
    }
}

TEST_F(AudioMixerTest, ClipWrittenWhilePlayingIsHeardWithItsNewContent) {
    // As the microphone's ring: a looping clip, written to as it plays.
    auto clip = std::make_shared<AudioClip>("ring", kRate, 1, kRate);
    mixer.SetClip(voice, clip);
    mixer.SetLoop(voice, true);
    mixer.Play(voice, 0);
    RenderFrames(mixer, 5, heard);  // to 0.2 s
    WriteMarker(*clip, 9261);        // 10 ms ahead of the position: heard in this pass
    WriteMarker(*clip, 4410);        // behind it: heard in the next pass only
    RenderFrames(mixer, 25, heard);  // to 1.2 s
    EXPECT_THAT(MarkerOnsets(Channel(heard, 0)), ElementsAre(DoubleNear(9261, 1), DoubleNear(kRate + 4410, 1)));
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

TEST_F(AudioMixerTest, IgnoresUnknownAndDestroyedVoices) {
    mixer.SetClip(voice, ToneClip(450, kRate, 1.0));
    mixer.Play(voice, 0);
    RenderFrames(mixer, 1, heard);
    mixer.DestroyVoice(voice);
    for (AudioMixer::VoiceId gone : {voice, AudioMixer::VoiceId{0}, AudioMixer::VoiceId{12345}}) {
        mixer.SetClip(gone, ToneClip(450, kRate, 1.0));
        mixer.SetGain(gone, 1);
        mixer.Play(gone, 0);
        mixer.Resume(gone);
        EXPECT_FALSE(mixer.IsPlaying(gone));
        EXPECT_EQ(mixer.Position(gone), 0);
        mixer.DestroyVoice(gone);
    }
    heard.clear();
    RenderFrames(mixer, 2, heard);
    EXPECT_THAT(heard, Each(0.0f));
    EXPECT_TRUE(mixer.Render(0).empty());
}

}  // namespace
}  // namespace tuvik
