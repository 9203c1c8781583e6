#include "localisation/Translation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {

// Source texts in English; a Spanish and a Russian record; "hi" is absent.
constexpr const char* kTable = R"({
  "nextStringId": 3,
  "OriginalText": {"languageId": "en", "translations": [
    {"grougId": "menu", "stringId": "hello", "translation": "Hello"},
    {"grougId": "menu", "stringId": "bye", "translation": "Bye"},
    {"grougId": "menu", "stringId": "hello", "translation": "Second hello"},
    {"grougId": "menu", "stringId": "blank", "translation": ""}]},
  "Languages": [
    {"languageId": "es", "translations": [
      {"grougId": "menu", "stringId": "hello", "translation": "Hola"},
      {"grougId": "menu", "stringId": "bye", "translation": ""},
      {"grougId": "menu", "stringId": "hello", "translation": "Otra"},
      {"grougId": "menu", "stringId": "Shout", "translation": "GRITO"}]},
    {"languageId": "ru", "translations": [{"grougId": "menu", "stringId": "hello", "translation": null}]}]
})";

class TranslationTest : public test::EngineTest {
protected:
    Translation& WithTable(std::optional<std::string> table, SystemLanguage device = SystemLanguage::English) {
        Assets::Register("languages", std::move(table));
        engine.application().systemLanguage = device;
        return Translation::GetInstance();
    }
};

TEST_F(TranslationTest, TheDeviceLanguageChoosesTheSelectionOnce) {
    struct Case {
        SystemLanguage device;
        int selected;
        const char* spoken;
    };
    for (const Case c : {Case{SystemLanguage::Spanish, Translation::LNG_ES, "es"},
                         Case{SystemLanguage::Russian, Translation::LNG_RU, "ru"},
                         Case{SystemLanguage::French, Translation::LNG_FR, "en"},  // no "fr" record
                         Case{SystemLanguage::Indonesian, Translation::LNG_HI, "en"},
                         Case{SystemLanguage::ChineseTraditional, Translation::LNG_EN, "en"},
                         Case{SystemLanguage::Chinese, Translation::LNG_EN, "en"},
                         Case{SystemLanguage::Unknown, Translation::LNG_EN, "en"}}) {
        ProcessState::ResetAll();
        Translation& t = WithTable(kTable, c.device);
        EXPECT_EQ(t.SelectedLanguage, -1);
        EXPECT_EQ(t.getSystemLanguage(), c.spoken) << static_cast<int>(c.device);
        EXPECT_EQ(t.SelectedLanguage, c.selected);
        engine.application().systemLanguage = SystemLanguage::Spanish;
        EXPECT_EQ(t.SelectedLanguage, c.selected) << "later lookups no longer read the device";
        t.getString("hello");
        EXPECT_EQ(t.SelectedLanguage, c.selected);
    }
}

// Counts the language changes it hears.
struct LanguageWatcher : Component {
    int changes = 0;
    void Heard() { ++changes; }
};

TEST_F(TranslationTest, SelectingNotifiesEveryListenerEveryTimeAndNullFollowsTheDevice) {
    Translation& t = WithTable(kTable, SystemLanguage::Spanish);
    t.SetSelectedLanguage(Translation::LNG_ES);  // nobody listens yet
    auto& first = scene.CreateObject("first").AddComponent<LanguageWatcher>();
    auto& second = scene.CreateObject("second").AddComponent<LanguageWatcher>();
    t.LanguageChanged.AddListener(&first, &LanguageWatcher::Heard);
    t.LanguageChanged.AddListener(&second, &LanguageWatcher::Heard);
    int& changes = first.changes;
    t.SetSelectedLanguage(Translation::LNG_RU);
    t.SetSelectedLanguage(Translation::LNG_RU);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(second.changes, 2) << "a second listener does not displace the first";
    EXPECT_EQ(t.getSystemLanguage(), "ru");
    t.SetSelectedLanguage(Translation::LNG_NULL);
    EXPECT_EQ(t.SelectedLanguage, Translation::LNG_ES);
    EXPECT_EQ(changes, 3);
    t.SetSelectedLanguage(Translation::LNG_N_ES);
    EXPECT_EQ(t.getSystemLanguage(), "en") << "no n_es record";

    Log::Capture log;
    t.SelectedLanguage = Translation::LNG_SIZE;
    EXPECT_EQ(t.getSystemLanguage(), "es") << "past the table: the device decides";
    EXPECT_EQ(t.SelectedLanguage, Translation::LNG_ES);
    EXPECT_EQ(log.Count("Translations: 14 is not a language; following the device"), 1);
}

TEST_F(TranslationTest, TextsComeFromTheLanguageThenTheSourceThenTheKey) {
    Translation& t = WithTable(kTable, SystemLanguage::Spanish);
    EXPECT_EQ(t.getString("hello"), "Hola") << "the first entry of a key wins";
    EXPECT_EQ(t.getString("bye"), "Bye") << "an empty translation shows the source text";
    EXPECT_EQ(t.getString("blank"), "") << "a source text is shown even when empty";
    EXPECT_EQ(t.getString("nowhere"), "nowhere");
    EXPECT_EQ(t.getString("shout"), "shout") << "keys are compared exactly";
    Text text;
    t.getString(text, "hello");
    EXPECT_EQ(text.text, "Hola");
    t.SetSelectedLanguage(Translation::LNG_RU);
    EXPECT_EQ(t.getString("hello"), "Hello") << "a null translation counts as empty";

    EXPECT_EQ(t.getStringByLanguage("bye", SystemLanguage::Spanish), "bye") << "an empty translation gives the key";
    EXPECT_EQ(t.getStringByLanguage("hello", SystemLanguage::Spanish), "Hola");
    EXPECT_EQ(t.getStringByLanguage("hello", SystemLanguage::Indonesian), "Hello") << "Indonesian maps to en here";
    EXPECT_EQ(t.getStringByLanguage("nowhere", SystemLanguage::Spanish), "nowhere");

    EXPECT_TRUE(t.isTranslatedString("hello"));
    EXPECT_FALSE(t.isTranslatedString("Shout"));
    EXPECT_EQ(t.getOriginalString("bye"), "Bye");
    EXPECT_EQ(t.getOriginalString("Shout"), "Shout");
}

TEST_F(TranslationTest, WithoutATableOrItsLanguagesEveryKeyShowsItself) {
    Log::Capture log;
    Translation& none = WithTable(std::nullopt, SystemLanguage::Spanish);
    EXPECT_EQ(log.Count("Translations: Try create without TranslationData"), 1);
    EXPECT_EQ(none.getSystemLanguage(), "en");
    EXPECT_EQ(none.SelectedLanguage, Translation::LNG_ES);
    EXPECT_EQ(none.getString("hello"), "hello");
    EXPECT_EQ(none.getStringByLanguage("hello", SystemLanguage::Spanish), "hello");
    EXPECT_FALSE(none.isTranslatedString("hello"));
    EXPECT_EQ(none.getOriginalString("hello"), "hello");

    // A table without a Languages list, and one whose list is empty, differ.
    ProcessState::ResetAll();
    Translation& noList = WithTable(R"({"OriginalText": {"translations": [{"stringId": "hello", "translation": "Hello"}]}})");
    EXPECT_EQ(noList.getString("hello"), "hello");
    EXPECT_FALSE(noList.isTranslatedString("hello"));
    ProcessState::ResetAll();
    Translation& emptyList = WithTable(R"({"OriginalText": {"translations": [{"stringId": "hello", "translation": "Hello"}]}, "Languages": []})");
    EXPECT_EQ(emptyList.getString("hello"), "Hello");
    EXPECT_TRUE(emptyList.isTranslatedString("hello"));
}

// A null source record or list of translations reads as empty, that record alone: every other
// language keeps its texts.
TEST_F(TranslationTest, ANullRecordOrListIsEmptyAndTheOtherLanguagesStay) {
    Log::Capture log;
    Translation& t = WithTable(R"({"OriginalText": null, "Languages": [
        {"languageId": "es", "translations": null},
        {"languageId": "fr", "translations": [{"stringId": "hello", "translation": "Bonjour"}]}]})",
                               SystemLanguage::French);
    EXPECT_THAT(log.lines(), ::testing::IsEmpty());
    ASSERT_TRUE(t.translationData());
    EXPECT_EQ(t.getString("hello"), "Bonjour");
    EXPECT_FALSE(t.isTranslatedString("hello")) << "no source texts";
    t.SetSelectedLanguage(Translation::LNG_ES);
    EXPECT_EQ(t.getSystemLanguage(), "es") << "the language with no texts is still there";
    EXPECT_EQ(t.getString("hello"), "hello");

    ProcessState::ResetAll();
    Translation& noSourceList = WithTable(R"({"OriginalText": {"languageId": "en", "translations": null},
        "Languages": [{"languageId": "fr", "translations": [{"stringId": "hello", "translation": "Bonjour"}]}]})",
                                          SystemLanguage::French);
    EXPECT_THAT(log.lines(), ::testing::IsEmpty());
    EXPECT_EQ(noSourceList.getString("hello"), "Bonjour");
}

TEST_F(TranslationTest, ABrokenTableIsReportedAndTheAppGoesOnWithoutIt) {
    for (const char* table : {"{", "[]", R"({"Languages": {}})", R"({"Languages": [{"languageId": 3}]})",
                              R"({"OriginalText": {"translations": [{"stringId": "a", "translation": 5}]}})"}) {
        ProcessState::ResetAll();
        Log::Capture log;
        Translation& t = WithTable(table);
        ASSERT_EQ(log.lines().size(), 1u) << table;
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_THAT(log.lines()[0].text, ::testing::StartsWith("Translations: the table \"languages\" cannot be used: "));
        EXPECT_FALSE(t.translationData());
        EXPECT_EQ(t.getString("a"), "a");
    }
}

TEST(TranslationIds, AreLowerCaseHexadecimalOfAtMostSixteenDigits) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string id = Translation::NextStringId();
        EXPECT_THAT(id, ::testing::MatchesRegex("[0-9a-f]{1,16}"));
        seen.insert(id);
    }
    EXPECT_GT(seen.size(), 15u);
}

}  // namespace
}  // namespace tuvik
