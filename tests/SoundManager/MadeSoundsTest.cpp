// The checked-in sound and voice tables against the clips the build made (tools/tuvik-make-sounds),
// through the stores the app uses: every clip a table names is there and plays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Loudness.h"
#include "SoundManager/ClipStore.h"
#include "SoundManager/SoundTableStore.h"
#include "localisation/Translation.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"

namespace tuvik::SoundManager {
namespace {
using ::testing::IsEmpty;

class MadeSoundsTest : public ::testing::Test {
protected:
    void SetUp() override { ProcessState::ResetAll(); }
    void TearDown() override { ProcessState::ResetAll(); }

    // The asset names of the tables of one kind ("sounds", "voices").
    static std::vector<std::string> Tables(const std::string& kind) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Assets::Folder() / kind))
            if (entry.path().extension() == ".json") names.push_back(kind + "/" + entry.path().stem().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Lines and effects are short; a dance's music loop is not.
    static constexpr double kLongestLine = 4.0, kLongestLoop = 20.0;

    // A clip a table named: there, no longer than `longest` seconds, and audible.
    static void ExpectPlayable(const std::shared_ptr<AudioClip>& clip, const std::string& where,
                               double longest = kLongestLine) {
        ASSERT_TRUE(clip) << where << " (clips are read from " << Assets::Folder() << " and "
                          << Assets::GeneratedFolder() << "; the build makes the latter)";
        const double seconds = static_cast<double>(clip->samples()) / clip->frequency();
        EXPECT_GE(seconds, 0.1) << clip->name();
        EXPECT_LE(seconds, longest) << clip->name();
        EXPECT_GT(loudness::Momentary(clip->data(), clip->frequency()), -40) << clip->name() << " is silent";
    }

    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const LogLine& line : log.lines())
            if (line.level == LogLevel::Error) errors.push_back(line.text);
        return errors;
    }

    Log::Capture log;
};

TEST_F(MadeSoundsTest, EverySoundTableLoadsWithEveryClipPlayableInEveryLanguage) {
    const auto tables = Tables("sounds");
    for (const char* category :
         {"ui", "normal", "normalInactive", "danceLoop", "animals", "animalsResult", "instruments", "instrumentsExit"})
        EXPECT_NE(std::find(tables.begin(), tables.end(), std::string("sounds/") + category), tables.end())
            << "the sound bank loads sounds/" << category;
    for (int language = Translation::LNG_NULL + 1; language < Translation::LNG_SIZE; ++language) {
        const std::string code(Translation::kCodes[language]);
        Translation::GetInstance().SetSelectedLanguage(static_cast<Translation::Language>(language));
        ASSERT_EQ(Translation::GetInstance().getSystemLanguage(), code) << "the app's table has every language";
        for (const auto& name : tables) {
            const auto table = SoundTableStore::Sounds(name);
            ASSERT_TRUE(table) << name;
            for (std::size_t i = 0; i < table->sounds.size(); ++i)
                ExpectPlayable(table->getAudioClip(static_cast<int>(i)),
                               name + " entry " + std::to_string(i) + " in " + code,
                               name == "sounds/danceLoop" ? kLongestLoop : kLongestLine);
        }
    }
    EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(MadeSoundsTest, TheCategoriesHaveTheEntriesTheBankPlays) {
    const auto size = [](const char* name) {
        const auto table = SoundTableStore::Sounds(name);
        return table ? table->sounds.size() : 0u;
    };
    EXPECT_EQ(size("sounds/normal"), 11u) << "torso 0-1, toe 2-4, head 5-6, hand 7, blink 8, welcome jingle 9, hello 10";
    EXPECT_EQ(size("sounds/normalInactive"), 3u) << "one per fidget";
    EXPECT_GT(size("sounds/ui"), 0u);
    EXPECT_EQ(size("sounds/animalsResult"), 6u) << "0-2 success, 3-5 failure";
    EXPECT_EQ(size("sounds/instruments"), 5u) << "piano, trumpet, cymbals, guitar, drum";
    EXPECT_EQ(size("sounds/instrumentsExit"), 5u) << "piano, trumpet, cymbals, guitar, drum";

    // One call per animal of the game, numbered as the app's animal names are.
    const auto languages = Assets::Json("languages");
    ASSERT_TRUE(languages);
    std::vector<std::string> expected, calls;
    for (const auto& entry : languages->at("OriginalText").at("translations")) {
        const auto id = entry.at("stringId").get<std::string>();
        if (id.starts_with("animal_")) expected.push_back("clips/voice/{lang}/" + id.substr(7));
    }
    const auto animals = Assets::Json("sounds/animals");
    ASSERT_TRUE(animals);
    for (const auto& entry : animals->at("sounds")) calls.push_back(entry.at("audio").get<std::string>());
    EXPECT_EQ(calls, expected);
}

TEST_F(MadeSoundsTest, TheWelcomeIsSpokenInEveryLanguageOfTheApp) {
    const auto welcome = SoundTableStore::Voices("voices/welcome");
    ASSERT_TRUE(welcome);
    const auto languages = Assets::Json("languages");
    ASSERT_TRUE(languages);
    std::vector<std::string> expected, spoken;
    for (const auto& language : languages->at("Languages")) expected.push_back(language.at("languageId").get<std::string>());
    for (const auto& narration : welcome->voicesCollection) {
        spoken.push_back(narration.languageId);
        ASSERT_EQ(narration.narrations.size(), 1u) << narration.languageId;
        EXPECT_EQ(narration.narrations[0].stringId, "welcome");
        ExpectPlayable(narration.narrations[0].voice, "the welcome in " + narration.languageId);
    }
    std::sort(expected.begin(), expected.end());
    std::sort(spoken.begin(), spoken.end());
    EXPECT_EQ(spoken, expected);
    EXPECT_THAT(Errors(), IsEmpty());
}

}  // namespace
}  // namespace tuvik::SoundManager
