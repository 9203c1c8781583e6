#include "SoundManager/SoundTables.h"

#include <gtest/gtest.h>

#include "localisation/Translation.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioClip.h"
#include "support/EngineFixture.h"

namespace tuvik::SoundManager {
namespace {

// Every clip the tables name exists, with that name.
std::shared_ptr<AudioClip> Named(std::string_view name) {
    return std::make_shared<AudioClip>(std::string(name), 10, 1, 11025);
}
std::string NameOf(const std::shared_ptr<AudioClip>& clip) { return clip ? clip->name() : "none"; }

TEST(SoundsData, ReturnsTheClipAtAnIndexOrNone) {
    std::string problem;
    auto data = SoundsData::FromJson(R"({"sounds": [{"name": "laugh", "audio": "fx/laugh"}, {"name": "gap"},
                                                   {"name": "boing", "audio": "fx/boing"}]})",
                                     Named, problem);
    ASSERT_TRUE(data) << problem;
    EXPECT_EQ(NameOf(data->getAudioClip(-1)), "none");
    EXPECT_EQ(NameOf(data->getAudioClip(0)), "fx/laugh");
    EXPECT_EQ(NameOf(data->getAudioClip(1)), "none") << "an empty slot keeps the numbering";
    EXPECT_EQ(NameOf(data->getAudioClip(2)), "fx/boing");
    EXPECT_EQ(NameOf(data->getAudioClip(3)), "none");
}

TEST(SoundsData, ATableFoundOnPlayLooksItsClipsUpWhenAskedAndHoldsNone) {
    std::vector<std::string> asked;
    const auto find = [&](std::string_view name) {
        asked.emplace_back(name);
        return Named(name);
    };
    std::string problem;
    auto data = SoundsData::FromJson(R"({"findOnPlay": true, "sounds": [{"audio": "music/0"}, {"name": "gap"}]})",
                                     find, problem);
    ASSERT_TRUE(data) << problem;
    EXPECT_TRUE(asked.empty()) << "nothing is read with the table";
    std::weak_ptr<AudioClip> first = data->getAudioClip(0);
    EXPECT_TRUE(first.expired()) << "the table keeps no clip";
    EXPECT_EQ(NameOf(data->getAudioClip(0)), "music/0");
    EXPECT_EQ(NameOf(data->getAudioClip(1)), "none");
    EXPECT_EQ(NameOf(data->getAudioClip(2)), "none");
    EXPECT_EQ(asked, std::vector<std::string>({"music/0", "music/0"}));

    for (const char* bad : {R"({"findOnPlay": 1, "sounds": []})", R"({"findOnPlay": "yes"})"}) {
        problem.clear();
        EXPECT_FALSE(SoundsData::FromJson(bad, find, problem)) << bad;
        EXPECT_EQ(problem, "findOnPlay is not true or false");
    }
}

constexpr const char* kVoices = R"({"voicesCollection": [
  {"languageId": "en", "narrations": [{"stringId": "hello", "voice": "en/hello"}]},
  {"languageId": "es", "narrations": [{"stringId": "hello", "voice": "es/hola"}]},
  {"languageId": "es", "narrations": [{"stringId": "bye", "voice": "es/adios"}]},
  {"languageId": "EN", "narrations": [{"stringId": "bye", "voice": "EN/bye"}]}]})";

class TrSoundsDataTest : public test::EngineTest {
protected:
    TrSoundsData Table(std::string useLanguage = "") {
        std::string problem;
        auto data = TrSoundsData::FromJson(kVoices, Named, problem);
        EXPECT_TRUE(data) << problem;
        data->useLanguage = std::move(useLanguage);
        return *data;
    }
    void Speak(Translation::Language language) {
        Assets::Register("languages", R"({"Languages": [{"languageId": "en"}, {"languageId": "es"}, {"languageId": "ja"}]})");
        Translation::GetInstance().SetSelectedLanguage(language);
    }
};

TEST_F(TrSoundsDataTest, FollowsTheAppsLanguageWithNoFallbackInsideTheTable) {
    Speak(Translation::LNG_ES);
    EXPECT_EQ(NameOf(Table().getAudioClip("hello")), "es/hola");
    EXPECT_EQ(NameOf(Table().getAudioClip("bye")), "none") << "only the first Spanish record is searched";
    EXPECT_EQ(NameOf(Table().getAudioClip("Hello")), "none");
    Speak(Translation::LNG_JA);
    EXPECT_EQ(NameOf(Table().getAudioClip("hello")), "none") << "no Japanese lines";
    Speak(Translation::LNG_EN);
    EXPECT_EQ(NameOf(Table().getAudioClip("bye")), "none") << "\"EN\" is not \"en\"";
}

TEST_F(TrSoundsDataTest, AFixedLanguageOrUnknownOverridesTheApp) {
    Speak(Translation::LNG_EN);
    EXPECT_EQ(NameOf(Table("es").getAudioClip("hello")), "es/hola");
    EXPECT_EQ(NameOf(Table("unknown").getAudioClip("hello")), "none");
}

TEST(SoundTables, ABrokenTableNamesItsFault) {
    struct Case {
        const char* json;
        const char* problem;
    };
    for (const Case c : {Case{"{", "not valid JSON"}, Case{"[]", "not a JSON object"},
                         Case{R"({"sounds": {}})", "sounds is not a list"},
                         Case{R"({"sounds": [{"audio": 3}]})", "sounds[0].audio is not a string"},
                         Case{R"({"voicesCollection": [{"narrations": [7]}]})", "voicesCollection[0].narrations[0] is not an object"},
                         Case{R"({"useLanguage": 1})", "useLanguage is not a string"}}) {
        std::string problem;
        const bool sounds = std::string_view(c.json).find("sounds") != std::string_view::npos;
        const bool parsed = sounds ? SoundsData::FromJson(c.json, Named, problem).has_value()
                                   : TrSoundsData::FromJson(c.json, Named, problem).has_value();
        EXPECT_FALSE(parsed) << c.json;
        EXPECT_EQ(problem, c.problem) << c.json;
    }
}

}  // namespace
}  // namespace tuvik::SoundManager
