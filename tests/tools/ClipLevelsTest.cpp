// Every clip the build makes (tools/tuvik-make-sounds, tools/tuvik-make-music) as loud as its class,
// by the measure the tools level them with (tools/Loudness.h); the classes apart as they should be
// heard; the keys and pads answering the moment they are touched; and keys that play together
// staying under the mixer's limiter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Loudness.h"
#include "SoundManager/ClipStore.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/ProcessState.h"

namespace tuvik::loudness {
namespace {

struct Class {
    const char* name;
    const char* prefix;  // of the clips' names; the first class that matches takes a clip
    double lufs;
    double windowSeconds;
};
const Class kClasses[] = {{"the blink", "clips/fx/blink-tick", kTickLufs, kMomentarySeconds},
                          {"effects", "clips/fx/", kEffectLufs, kMomentarySeconds},
                          {"lines", "clips/voice/", kVoiceLufs, kMomentarySeconds},
                          {"keys", "clips/keys/", kNoteLufs, kMomentarySeconds},
                          {"pads", "clips/pads/", kNoteLufs, kMomentarySeconds},
                          {"dance music", "clips/dances/", kMusicLufs, kShortTermSeconds}};

struct Measured {
    std::string name;
    std::shared_ptr<AudioClip> clip;
    double lufs;
};

// The quietest 16-bit step: a clip at the ceiling may be rounded up by it.
constexpr float kLsb = 1.0f / 32768;

float Peak(std::span<const float> samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

class ClipLevelsTest : public ::testing::Test {
protected:
    void SetUp() override { ProcessState::ResetAll(); }
    void TearDown() override { ProcessState::ResetAll(); }

    // Every clip in the build's folder, by class name; one with no class fails.
    static std::map<std::string, std::vector<Measured>> ByClass() {
        std::map<std::string, std::vector<Measured>> classes;
        const std::filesystem::path folder = Assets::GeneratedFolder();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "clips")) {
            if (entry.path().extension() != ".wav") continue;
            const std::string name = entry.path().lexically_relative(folder).replace_extension().generic_string();
            const auto* cls = std::find_if(std::begin(kClasses), std::end(kClasses),
                                           [&](const Class& c) { return name.starts_with(c.prefix); });
            if (cls == std::end(kClasses)) {
                ADD_FAILURE() << name << " is in no class, so nothing levels it";
                continue;
            }
            auto clip = SoundManager::ClipStore::Get(name);
            if (!clip) {
                ADD_FAILURE() << name << " does not load";
                continue;
            }
            const double lufs = Loudest(clip->data(), clip->frequency(), cls->windowSeconds);
            classes[cls->name].push_back({name, clip, lufs});
        }
        return classes;
    }

    static std::vector<double> Levels(const std::vector<Measured>& clips) {
        std::vector<double> levels;
        for (const Measured& m : clips) levels.push_back(m.lufs);
        return levels;
    }
};

TEST_F(ClipLevelsTest, EveryClipIsAsLoudAsItsClassAndPeaksUnderTheCeiling) {
    const auto classes = ByClass();
    const std::map<std::string, std::size_t> counts{{"the blink", 1},   {"effects", 13}, {"lines", 13 * 25},
                                                    {"keys", 3 * 8},    {"pads", 2 * 4}, {"dance music", 4}};
    for (const Class& cls : kClasses) {
        const auto found = classes.find(cls.name);
        ASSERT_NE(found, classes.end()) << "no clips of " << cls.name << " in " << Assets::GeneratedFolder();
        EXPECT_EQ(found->second.size(), counts.at(cls.name)) << cls.name;
        for (const Measured& m : found->second) {
            EXPECT_NEAR(m.lufs, cls.lufs, 1.0) << m.name << " (" << cls.name << ")";
            EXPECT_LE(Peak(m.clip->data()), kPeakCeiling + kLsb) << m.name;
        }
    }
}

TEST_F(ClipLevelsTest, TheClassesStandApartAsTheyAreHeard) {
    auto classes = ByClass();
    const auto effects = Levels(classes["effects"]), lines = Levels(classes["lines"]);
    ASSERT_FALSE(effects.empty());
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(classes["the blink"].size(), 1u);
    // No effect, the idle whistle included, drowns a line.
    EXPECT_LE(*std::max_element(effects.begin(), effects.end()), *std::min_element(lines.begin(), lines.end()) - 3);
    EXPECT_NEAR(Median(effects) - classes["the blink"][0].lufs, 10, 1) << "the blink under the effects";
    // Switching instrument keeps the volume: every instrument's keys, and the pads, alike.
    std::map<std::string, std::vector<double>> instruments;
    for (const char* set : {"keys", "pads"})
        for (const Measured& m : classes[set])
            instruments[m.name.substr(0, m.name.rfind('/'))].push_back(m.lufs);
    ASSERT_EQ(instruments.size(), 5u);
    const double piano = Median(instruments["clips/keys/piano"]);
    for (const auto& [instrument, levels] : instruments) EXPECT_NEAR(Median(levels), piano, 0.5) << instrument;
}

TEST_F(ClipLevelsTest, EveryClipStartsAtOnceAndEveryKeyAndPadSpeaksAtOnce) {
    for (const auto& [cls, clips] : ByClass()) {
        if (cls == "dance music") continue;  // loops start mid-tune by design
        for (const Measured& m : clips) {
            const auto data = m.clip->data();
            const double rate = m.clip->frequency();
            const auto first = std::find_if(data.begin(), data.end(), [](float s) { return std::abs(s) > 1e-3f; });
            EXPECT_LE(static_cast<double>(first - data.begin()) / rate, 0.002) << m.name << " opens in silence";
            if (cls != "keys" && cls != "pads") continue;
            const float peak = Peak(data);
            const auto half = std::find_if(data.begin(), data.end(), [&](float s) { return std::abs(s) >= peak / 2; });
            EXPECT_LE(static_cast<double>(half - data.begin()) / rate, 0.02) << m.name << " reaches half its peak late";
        }
    }
}

// A clip played from `at` seconds to its end, or until it is started again.
struct Played {
    double at;
    std::shared_ptr<AudioClip> clip;
    double until = std::numeric_limits<double>::infinity();
};

std::vector<float> Mix(const std::vector<Played>& played) {
    std::vector<float> out;
    for (const Played& p : played) {
        const double rate = p.clip->frequency();
        const auto from = static_cast<std::size_t>(p.at * rate);
        const std::vector<float> samples = p.clip->data();
        const auto data = std::span(samples).first(
            std::min(samples.size(), static_cast<std::size_t>(std::min(1e9, (p.until - p.at) * rate))));
        if (out.size() < from + data.size()) out.resize(from + data.size(), 0.0f);
        for (std::size_t i = 0; i < data.size(); ++i) out[from + i] += data[i];
    }
    return out;
}

TEST_F(ClipLevelsTest, KeysPlayedTogetherStayUnderTheLimiter) {
    // Two notes at -16 LUFS are -13 LUFS together, and a struck note peaks about 10 dB over its
    // loudness, so keys sounding together keep 3 dB (-3 dBFS) from the mixer's limiter, not the 6 dB
    // a single clip keeps (kPeakCeiling).
    const float headroom = 0.708f;
    const auto key = [](const char* instrument, int n) {
        return SoundManager::ClipStore::Get(std::string("clips/keys/") + instrument + "/" + std::to_string(n));
    };
    const auto list = Assets::Json("songs/list");
    ASSERT_TRUE(list);
    for (const char* instrument : {"piano", "trumpet", "guitar"}) {
        for (const auto& song : list->at("songs")) {
            const auto commands = Assets::Json(song.get<std::string>());
            ASSERT_TRUE(commands) << song;
            // Each key rings out after it is let go, until it is pressed again and starts over.
            std::vector<Played> played;
            std::map<int, std::size_t> lastOf;
            for (const auto& command : commands->at("KeyCommands")) {
                if (!command.at("isOn").get<bool>()) continue;
                const double at = command.at("timeStamp").get<double>() / 120;  // in 1/120 s
                const int n = command.at("keyNote").get<int>();
                if (lastOf.contains(n)) played[lastOf[n]].until = at;
                lastOf[n] = played.size();
                played.push_back({at, key(instrument, n)});
            }
            EXPECT_LT(Peak(Mix(played)), headroom) << song << " on the " << instrument;
        }
        // Two fingers on the keyboard at once: every pair of keys.
        for (int a = 0; a < 8; ++a)
            for (int b = a + 1; b < 8; ++b)
                EXPECT_LT(Peak(Mix({{0, key(instrument, a)}, {0, key(instrument, b)}})), headroom)
                    << instrument << " keys " << a << " and " << b;
    }
}

}  // namespace
}  // namespace tuvik::loudness
