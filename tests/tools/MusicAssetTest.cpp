// The clips tools/tuvik-make-music plays into the build's folder, read through the app's clip store,
// and the songs the keyboard plays by itself. Their levels are ClipLevelsTest's.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "SoundManager/ClipStore.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/ProcessState.h"
#include "support/Spectrum.h"

namespace tuvik {
namespace {

// Checks the music the app ships as data, in two forms: sound clips fetched from the clip store
// and measured as raw samples, and JSON song lists walked command by command. The clip tests go
// through Clip, which reports a missing or wrongly shaped clip, then take pieces with Stretch and
// measure loudness with Rms or pitch with the spectrum helper. The song test uses no audio: it
// replays the key commands in order and tracks which key is down.
class MusicAssetTest : public ::testing::Test {
protected:
    void SetUp() override { ProcessState::ResetAll(); }
    void TearDown() override { ProcessState::ResetAll(); }

    // The clip, mono at the mixer's rate so that it plays (and a loop comes round) sample for sample.
    static std::shared_ptr<AudioClip> Clip(const std::string& name) {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
        // A missing clip is thus reported here but still returned as null, so callers must test it
        // before use.
        auto clip = SoundManager::ClipStore::Get(name);
        EXPECT_TRUE(clip) << name << " (made by the build into " << Assets::GeneratedFolder() << ")";
        if (clip) {
            EXPECT_EQ(clip->channels(), 1) << name;
            EXPECT_EQ(clip->frequency(), AudioSystem::kOutputRate) << name;
        }
        return clip;
    }

    static double Seconds(const AudioClip& clip) { return static_cast<double>(clip.samples()) / clip.frequency(); }

    // Both times are in seconds and are cut down to whole samples. The start must not lie past the
    // clip's end, since the subtraction is unsigned; a stretch running over the end is shortened
    // to what is left.
    static std::vector<float> Stretch(const AudioClip& clip, double from, double seconds) {
        const auto at = static_cast<std::size_t>(from * clip.frequency());
        const auto count = static_cast<std::size_t>(seconds * clip.frequency());
        std::vector<float> out(std::min(static_cast<std::size_t>(clip.samples()) - at, count));  // mono
        if (!out.empty()) clip.GetData(out, static_cast<int>(at));
        return out;
    }

    static double Rms(std::span<const float> samples) {
        double energy = 0;
        for (float s : samples) energy += static_cast<double>(s) * s;
        // An empty stretch counts as silence instead of dividing by zero.
        return samples.empty() ? 0 : std::sqrt(energy / static_cast<double>(samples.size()));
    }
};

// Equal-tempered C major from middle C to the C above, in Hz, indexed by key number.
const std::array<double, 8> kScaleHz{261.63, 293.66, 329.63, 349.23, 392.00, 440.00, 493.88, 523.25};

TEST_F(MusicAssetTest, EveryKeyAndPadLastsItsTimeAndFadesToSilence) {
    struct Set {
        const char* prefix;
        int count;
        // In seconds, both ends allowed.
        double shortest, longest;
    };
    for (const Set& set : {Set{"clips/keys/piano/", 8, 1.0, 1.5}, Set{"clips/keys/trumpet/", 8, 1.0, 1.5},
                           Set{"clips/keys/guitar/", 8, 1.0, 1.5}, Set{"clips/pads/cymbals/", 4, 0.5, 2.0},
                           Set{"clips/pads/drum/", 4, 0.3, 1.2}})
        for (int n = 0; n < set.count; ++n) {
            const std::string name = set.prefix + std::to_string(n);
            const auto clip = Clip(name);
            // Clip has already recorded the failure, so the loop goes on to report the other clips
            // too.
            if (!clip) continue;
            EXPECT_GE(Seconds(*clip), set.shortest) << name;
            EXPECT_LE(Seconds(*clip), set.longest) << name;
            // Cut short while it rings, a clip would click when it ends.
            const auto tail = Stretch(*clip, Seconds(*clip) - 0.005, 0.005);
            EXPECT_LT(Rms(tail), 1e-3) << name << " does not end in silence";
            // The average above can hide a bad last sample: over 240 samples, a lone final 0.01
            // gives an RMS of about 0.00065 and passes.
            EXPECT_EQ(clip->data().back(), 0.0f) << name;
        }
}

TEST_F(MusicAssetTest, EveryKeyPlaysItsNoteOfTheScale) {
    for (const char* instrument : {"piano", "trumpet", "guitar"})
        for (int n = 0; n < 8; ++n) {
            const std::string name = std::string("clips/keys/") + instrument + "/" + std::to_string(n);
            const auto clip = Clip(name);
            if (!clip) continue;
            // Listens from 0.05 s to 0.65 s, past the onset and well inside the one second each
            // key must last. The limits 200 and 600 enclose the whole scale.
            const double heard = test::FundamentalFrequency(Stretch(*clip, 0.05, 0.6), clip->frequency(), 200, 600);
            // 2.5% is less than half a semitone (a semitone is about 5.9%), so a neighbouring note
            // fails. For 440 Hz, 429 to 451 passes.
            EXPECT_NEAR(heard / kScaleHz[static_cast<std::size_t>(n)], 1.0, 0.025)
                << name << " sounds at " << heard << " Hz for " << kScaleHz[static_cast<std::size_t>(n)];
        }
}

TEST_F(MusicAssetTest, EveryDanceLoopComesRoundWithoutAGapOrAClick) {
    const auto table = Assets::Json("sounds/danceLoop");
    ASSERT_TRUE(table);
    const auto& sounds = table->at("sounds");
    ASSERT_EQ(sounds.size(), 4u) << "one loop per dance";
    for (std::size_t n = 0; n < sounds.size(); ++n) {
        const std::string name = sounds[n].at("audio").get<std::string>();
        EXPECT_EQ(name, "clips/dances/" + std::to_string(n)) << "entry = dance number";
        const auto clip = Clip(name);
        if (!clip) continue;
        // The level of the whole loop is the yardstick for its ends, so a quiet loop is not failed
        // for being quiet.
        const double seconds = Seconds(*clip), level = Rms(clip->data());
        EXPECT_GE(seconds, 6.0) << name;
        EXPECT_LE(seconds, 20.0) << name;
        // Music right up to the end and from the very start: no gap where the loop comes round.
        EXPECT_GT(Rms(Stretch(*clip, seconds - 0.01, 0.01)), 0.2 * level) << name << " falls silent at its end";
        EXPECT_GT(Rms(Stretch(*clip, 0, 0.01)), 0.2 * level) << name << " starts in silence";
        // From the last sample to the first is a step like those around it: smaller than nine in ten
        // of the steps between neighbours in the 20 ms either side. A loop cut anywhere else in the
        // music mostly fails this.
        const auto data = clip->data();
        const std::size_t around = static_cast<std::size_t>(0.02 * clip->frequency());
        std::vector<float> steps;
        // Starting at 1 leaves out the step across the join, which is the one being judged. At
        // 48000 Hz, around is 960 and 1918 steps are gathered, 959 from each end.
        for (std::size_t i = 1; i < around; ++i) {
            steps.push_back(std::abs(data[i] - data[i - 1]));
            steps.push_back(std::abs(data[data.size() - i] - data[data.size() - i - 1]));
        }
        const auto ninth = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 9 / 10);
        // Only this position needs to be in sorted order: of 1918 steps, index 1726 has 1726 steps
        // no larger before it.
        std::nth_element(steps.begin(), ninth, steps.end());
        EXPECT_LE(std::abs(data.front() - data.back()), *ninth) << name << " clicks where it comes round";
    }
}

TEST_F(MusicAssetTest, EverySongPlaysTheEightKeysOneAtATimeAndLetsEachGo) {
    const auto list = Assets::Json("songs/list");
    ASSERT_TRUE(list);
    const std::vector<std::string> expected{"songs/twinkle", "songs/mary", "songs/ode", "songs/clair"};
    // The order counts as well as the names.
    ASSERT_EQ(list->at("songs").get<std::vector<std::string>>(), expected);
    for (const std::string& name : expected) {
        const auto song = Assets::Json(name);
        ASSERT_TRUE(song) << name;
        const auto& commands = song->at("KeyCommands");
        EXPECT_GE(commands.size(), 20u) << name;
        // The key now down, or empty between notes.
        std::optional<int> held;
        double time = 0, pressedAt = 0;
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const auto& command = commands[i];
            const std::string where = name + " command " + std::to_string(i);
            ASSERT_EQ(command.size(), 3u) << where;
            const double at = command.at("timeStamp").get<double>();
            const bool on = command.at("isOn").get<bool>();
            const int key = command.at("keyNote").get<int>();
            EXPECT_GE(key, 0) << where;
            EXPECT_LE(key, 7) << where;
            // Equal times pass here; the stricter checks for presses and releases follow below.
            EXPECT_GE(at, time) << where << " fires before the one before it";
            time = at;
            if (on) {
                // The key before was let go first, a moment earlier, so every press is seen.
                EXPECT_FALSE(held) << where << " presses " << key << " while " << *held << " is down";
                // The first command has no predecessor to compare with. A release at 1.0 followed
                // by a press at 1.0 fails, while a press at 1.05 passes.
                EXPECT_TRUE(i == 0 || at > commands[i - 1].at("timeStamp").get<double>()) << where;
                held = key;
                pressedAt = at;
            } else {
                // An empty optional equals no key, so a release with nothing down fails as well as
                // one for the wrong key.
                EXPECT_EQ(held, key) << where << " lets go of a key that is not down";
                EXPECT_GT(at, pressedAt) << where << " lets go in the moment it presses";
                held.reset();
            }
        }
        EXPECT_FALSE(held) << name << " ends with a key down";
    }
}

}  // namespace
}  // namespace tuvik
