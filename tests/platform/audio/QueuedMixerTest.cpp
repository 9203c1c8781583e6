#include "platform/audio/QueuedMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "support/AllocationCounter.h"

namespace tuvik {
namespace {

constexpr int kRate = 44100;
constexpr int kFrame = 1764;  // one engine frame of audio at 25 fps
constexpr int kBlock = 252;   // a device's block: 7 to a frame

std::shared_ptr<AudioClip> Tone(double hz, int rate, double seconds, float amplitude = 0.4f) {
    const int frames = static_cast<int>(std::lround(seconds * rate));
    auto clip = std::make_shared<AudioClip>("tone", frames, 1, rate);
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<std::size_t>(i)] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate));
    clip->SetData(samples, 0);
    return clip;
}

// The same commands to the mixer called directly, rendering whole frames as the headless run does,
// and to the queued one, pulled in device blocks.
struct Twin {
    AudioMixer direct{kRate};
    QueuedMixer queued{kRate};
    std::vector<AudioMixer::VoiceId> directIds, queuedIds;

    Twin() {
        for (int i = 0; i < 2; ++i) {
            directIds.push_back(direct.CreateVoice());
            queuedIds.push_back(queued.CreateVoice());
        }
    }
    template <typename Call>
    void Both(int voice, Call call) {
        call(direct, directIds[static_cast<std::size_t>(voice)]);
        call(queued, queuedIds[static_cast<std::size_t>(voice)]);
    }
    void SetClip(int v, std::shared_ptr<AudioClip> c) { Both(v, [&](auto& m, auto id) { m.SetClip(id, c); }); }
    void SetLoop(int v, bool loop) { Both(v, [&](auto& m, auto id) { m.SetLoop(id, loop); }); }
    void SetGain(int v, float gain) { Both(v, [&](auto& m, auto id) { m.SetGain(id, gain); }); }
    void SetPitch(int v, float pitch) { Both(v, [&](auto& m, auto id) { m.SetPitch(id, pitch); }); }
    void Play(int v, double from) { Both(v, [&](auto& m, auto id) { m.Play(id, from); }); }
    void Pause(int v) { Both(v, [&](auto& m, auto id) { m.Pause(id); }); }
    void Resume(int v) { Both(v, [&](auto& m, auto id) { m.Resume(id); }); }
    void Stop(int v) { Both(v, [&](auto& m, auto id) { m.Stop(id); }); }

    void ExpectSameState(const std::string& when) {
        for (std::size_t v = 0; v < directIds.size(); ++v) {
            EXPECT_EQ(queued.IsPlaying(queuedIds[v]), direct.IsPlaying(directIds[v])) << when << ", voice " << v;
            EXPECT_EQ(queued.IsPaused(queuedIds[v]), direct.IsPaused(directIds[v])) << when << ", voice " << v;
            EXPECT_NEAR(queued.Position(queuedIds[v]), direct.Position(directIds[v]), 1e-12) << when << ", voice " << v;
        }
    }
};

struct Script {
    std::string name;
    std::function<void(Twin&, int frame)> at;  // the commands given before that frame is mixed
};

class QueuedMixerScriptTest : public ::testing::TestWithParam<Script> {};

// Commands given at block boundaries are heard from the same sample, whatever the block size: the
// pulled mix is the frame-sliced one, bit for bit, and the queries answer as the mixer does, both
// before a command is applied and after.
TEST_P(QueuedMixerScriptTest, PulledBlocksMatchTheFrameSlicedMixAndItsQueries) {
    Twin twin;
    std::vector<float> direct, queued, block(2 * kBlock);
    for (int frame = 0; frame < 24; ++frame) {
        GetParam().at(twin, frame);
        twin.ExpectSameState("before frame " + std::to_string(frame));
        const auto mixed = twin.direct.Render(kFrame);
        direct.insert(direct.end(), mixed.begin(), mixed.end());
        for (int b = 0; b < kFrame / kBlock; ++b) {
            twin.queued.Render(block);
            queued.insert(queued.end(), block.begin(), block.end());
        }
        twin.queued.Collect();
        twin.ExpectSameState("after frame " + std::to_string(frame));
    }
    ASSERT_EQ(queued.size(), direct.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) differ += queued[i] != direct[i];
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(*std::max_element(direct.begin(), direct.end()), 0.1f) << "the script is silent";
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, QueuedMixerScriptTest,
    ::testing::Values(
        Script{"PlayPauseResumeRestartGainStopAndPlayingOut",
               [](Twin& t, int frame) {
                   if (frame == 0) {
                       t.SetClip(0, Tone(440, kRate, 0.3));
                       t.Play(0, 0);
                       t.SetClip(1, Tone(660, kRate, 0.5));
                       t.SetLoop(1, true);
                       t.SetGain(1, 0.5f);
                       t.Play(1, 0.1);
                   }
                   if (frame == 3) t.Pause(1);
                   if (frame == 5) t.Resume(1);
                   if (frame == 6) t.Play(0, 0.2);
                   if (frame == 9) t.SetGain(1, 0.2f);
                   if (frame == 12) t.Pause(0);  // played out by then: not paused
                   if (frame == 16) t.Stop(1);
               }},
        Script{"ResampledAndPitched",
               [](Twin& t, int frame) {
                   if (frame == 0) {
                       t.SetClip(0, Tone(300, 22050, 0.6));
                       t.Play(0, 0);
                       t.SetClip(1, Tone(500, kRate, 1.0));
                       t.SetLoop(1, true);
                       t.Play(1, 0);
                   }
                   if (frame == 2) t.SetPitch(1, 1.5f);
                   if (frame == 4) t.SetPitch(0, 0.75f);
                   if (frame == 7) t.Pause(0);
                   if (frame == 9) t.Resume(0);
                   if (frame == 11) t.SetPitch(1, 1.0f);
                   if (frame == 13) t.SetLoop(1, false);
               }},
        Script{"LimitedClipChangesAndSeeks",
               [](Twin& t, int frame) {
                   if (frame == 0) {
                       t.SetClip(0, Tone(200, kRate, 0.4, 0.9f));
                       t.SetLoop(0, true);
                       t.Play(0, -0.3);  // wraps into the clip
                       t.SetClip(1, Tone(200, kRate, 0.4, 0.9f));
                       t.Play(1, -1);  // from the start
                   }
                   if (frame == 3) t.Play(1, 5);  // past the end: stopped
                   if (frame == 4) t.SetClip(0, Tone(350, kRate, 0.2));
                   if (frame == 5) t.Play(0, 0.05);
                   if (frame == 6) t.Play(1, 0.1);
               }}),
    [](const auto& info) { return info.param.name; });

// What a test's renderer thread does: on its own thread, the blocks WaitBlocks asks for and no more
// (left to run free, it could play a clip out while a loaded machine keeps the test from its next
// check), until told to stop.
class Renderer {
public:
    explicit Renderer(QueuedMixer& mixer, std::function<void()> eachBlock = {})
        : thread_([this, &mixer, eachBlock] {
              std::vector<float> block(2 * kBlock);
              while (!stop_.load()) {
                  if (permits_.load() == 0) {
                      std::this_thread::yield();
                      continue;
                  }
                  mixer.Render(block);
                  ++blocks_;
                  --permits_;
                  if (eachBlock) eachBlock();
              }
          }) {}
    ~Renderer() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    void WaitBlocks(int count) {
        const int until = blocks_.load() + count;
        permits_ += count;
        while (blocks_.load() < until) std::this_thread::yield();
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> permits_{0};
    std::atomic<int> blocks_{0};
    std::thread thread_;
};

// The renderer's lock for voices being made or destroyed; counts its uses.
struct Exclusive {
    std::mutex mutex;
    int uses = 0;
    std::function<void(const std::function<void()>&)> Guard() {
        return [this](const std::function<void()>& body) {
            std::lock_guard lock(mutex);
            ++uses;
            body();
        };
    }
};

TEST(QueuedMixerTest, OnAnotherThreadCommandsReachTheNextBlockAndTheQueriesFollow) {
    QueuedMixer mixer(kRate);
    Exclusive exclusive;
    std::vector<float> block(2 * kBlock);
    const auto voice = mixer.CreateVoice();
    mixer.SetClip(voice, Tone(440, kRate, 0.2));
    mixer.SetRenderer(exclusive.Guard());
    EXPECT_TRUE(mixer.pulled());
    {
        Renderer renderer(mixer);
        renderer.WaitBlocks(2);
        mixer.Play(voice, 0.05);
        EXPECT_TRUE(mixer.IsPlaying(voice)) << "at once, before any block";
        // From where it starts (a block on, should one have come between).
        EXPECT_GE(mixer.Position(voice), 0.05);
        EXPECT_LT(mixer.Position(voice), 0.05 + 3.0 * kBlock / kRate);
        renderer.WaitBlocks(3);
        EXPECT_TRUE(mixer.IsPlaying(voice));
        EXPECT_GT(mixer.Position(voice), 0.05) << "the position advances as blocks are pulled";
        mixer.Pause(voice);
        EXPECT_TRUE(mixer.IsPaused(voice));
        const double commanded = mixer.Position(voice);
        // The voice plays on until a block applies the pause; from then on it holds still.
        renderer.WaitBlocks(2);
        EXPECT_TRUE(mixer.IsPaused(voice));
        const double paused = mixer.Position(voice);
        EXPECT_GE(paused, commanded);
        renderer.WaitBlocks(3);
        EXPECT_EQ(mixer.Position(voice), paused);
        mixer.Resume(voice);
        EXPECT_TRUE(mixer.IsPlaying(voice));
        // A voice made while pulled is made with the renderer kept out.
        const int uses = exclusive.uses;
        const auto other = mixer.CreateVoice();
        EXPECT_EQ(exclusive.uses, uses + 1);
        mixer.DestroyVoice(other);
        // 0.2 s of clip plays out in well under a second of blocks: then it reads stopped, at 0.
        for (int i = 0; i < 200 && mixer.IsPlaying(voice); ++i) renderer.WaitBlocks(1);
        EXPECT_FALSE(mixer.IsPlaying(voice));
        EXPECT_EQ(mixer.Position(voice), 0);
    }
    mixer.SetRenderer({});
    EXPECT_FALSE(mixer.pulled());
    mixer.Play(voice, 0);
    mixer.Render(block);
    EXPECT_TRUE(mixer.IsPlaying(voice));
}

// A clip replaced while another thread renders is let go on the main thread, once the renderer has
// applied the replacement; and pulling blocks allocates nothing.
TEST(QueuedMixerTest, ReplacedClipsAreLetGoOnTheMainThreadAndBlocksAllocateNothing) {
    QueuedMixer mixer(kRate);
    Exclusive exclusive;
    const auto voice = mixer.CreateVoice();
    std::atomic<std::thread::id> freedOn{};
    std::weak_ptr<AudioClip> watched;
    {
        auto first = Tone(440, kRate, 0.5);
        auto clip = std::shared_ptr<AudioClip>(new AudioClip(*first), [&](AudioClip* c) {
            freedOn = std::this_thread::get_id();
            delete c;
        });
        watched = clip;
        mixer.SetClip(voice, clip);
        mixer.SetLoop(voice, true);
        mixer.Play(voice, 0);
    }
    auto second = Tone(880, kRate, 0.5);
    mixer.SetRenderer(exclusive.Guard());
    std::size_t allocations = 0;
    std::atomic<bool> counting{false};
    {
        std::unique_ptr<test::AllocationCounter> counter;
        Renderer renderer(mixer, [&] {
            if (!counter && counting.load()) counter = std::make_unique<test::AllocationCounter>();
        });
        renderer.WaitBlocks(2);
        counting = true;
        renderer.WaitBlocks(2);
        // Commands of every kind, a clip change among them, each applied by a later block.
        mixer.SetGain(voice, 0.5f);
        mixer.SetPitch(voice, 1.0f);
        mixer.SetClip(voice, second);
        mixer.Play(voice, 0.1);
        renderer.WaitBlocks(2);
        EXPECT_FALSE(watched.expired()) << "the main thread still holds the replaced clip";
        mixer.Pause(voice);
        mixer.Resume(voice);
        mixer.SetLoop(voice, false);
        mixer.Stop(voice);
        mixer.Play(voice, 0);
        renderer.WaitBlocks(2);
        mixer.Collect();
        EXPECT_TRUE(watched.expired());
        renderer.Stop();
        ASSERT_NE(counter, nullptr);
        allocations = counter->count();
        counter.reset();
    }
    mixer.SetRenderer({});
    EXPECT_EQ(freedOn.load(), std::this_thread::get_id());
    EXPECT_EQ(allocations, 0u);
}

// More commands than the queue holds, given in one frame: none is lost or reordered, whether the
// frame mixes them or a device pulls them (the rest follow at the frame's Collect).
TEST(QueuedMixerTest, CommandsBeyondTheQueuesRoomWaitInOrder) {
    Twin twin;
    twin.SetClip(0, Tone(440, kRate, 0.5));
    auto flood = [&] {
        for (int i = 0; i < 6000; ++i) {
            twin.Play(0, (i % 7) * 0.01);
            twin.SetGain(0, static_cast<float>(i % 5) / 4);
        }
        twin.Play(0, 0.25);
    };
    flood();
    twin.ExpectSameState("before the frame");
    const auto direct = twin.direct.Render(kFrame);
    const std::vector<float> expected(direct.begin(), direct.end());
    const auto queued = twin.queued.Render(kFrame);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), queued.begin(), queued.end()));
    twin.ExpectSameState("after the frame");

    // 12 001 commands: the queue's 4096 go with the first block, 4096 more with each Collect.
    flood();
    std::vector<float> block(2 * kBlock);
    const auto voice = twin.queuedIds[0];
    for (int i = 0; i < 2; ++i) {
        twin.queued.Render(block);
        EXPECT_TRUE(twin.queued.IsPlaying(voice));
        EXPECT_EQ(twin.queued.Position(voice), 0.25) << "the last Play, still on its way";
        twin.queued.Collect();
    }
    twin.queued.Render(block);
    EXPECT_NEAR(twin.queued.Position(voice), 0.25 + static_cast<double>(kBlock) / kRate, 1e-9);
}

}  // namespace
}  // namespace tuvik
