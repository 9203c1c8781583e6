#include "localisation/Translation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/EngineFixture.h"
#include "support/ScopedEnv.h"

namespace tuvik {
namespace {

// The table the app ships, read from the project's own assets folder.
class LanguagesAssetTest : public test::EngineTest {
protected:
    Translation& Load(SystemLanguage device) {
        ProcessState::ResetAll();
        engine.application().systemLanguage = device;
        return Translation::GetInstance();
    }
    const TranslationData& Table() {
        const auto& data = Load(SystemLanguage::English).translationData();
        if (!data || !data->Languages) throw std::runtime_error("assets/languages.json did not load");
        return *data;
    }

    test::ScopedEnv realAssets{"TUVIK_ASSETS_DIR", std::nullopt};
};

TEST_F(LanguagesAssetTest, LoadsWithoutAComplaintAndHoldsEveryLanguageInEnumOrder) {
    Log::Capture log;
    Translation& t = Load(SystemLanguage::English);
    ASSERT_TRUE(t.translationData()) << ::testing::PrintToString(log.texts());
    EXPECT_THAT(log.texts(), ::testing::IsEmpty());
    ASSERT_TRUE(t.translationData()->Languages);

    std::vector<std::string> codes;
    for (const auto& language : *t.translationData()->Languages) codes.push_back(language.languageId);
    const std::vector<std::string> expected(std::begin(Translation::kCodes) + 1, std::end(Translation::kCodes));
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(t.translationData()->OriginalText.languageId, "en");
}

TEST_F(LanguagesAssetTest, EveryRecordHasEveryKeyOnceWithATrimmedText) {
    const TranslationData& table = Table();
    const auto trimmed = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of(" \t\n") == 0 && s.find_last_not_of(" \t\n") == s.size() - 1;
    };
    std::map<std::string, const TranslationData::TranslationEntry*> source;
    for (const auto& entry : table.OriginalText.translations) {
        EXPECT_THAT(entry.stringId, ::testing::MatchesRegex("[a-z][a-z0-9_]*")) << "the components ask in lower case";
        EXPECT_TRUE(source.emplace(entry.stringId, &entry).second) << "source key twice: " << entry.stringId;
        EXPECT_TRUE(trimmed(entry.translation)) << entry.stringId;
        EXPECT_FALSE(entry.grougId.empty()) << entry.stringId;
    }
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(table.nextStringId, static_cast<int>(source.size()));

    for (const auto& language : *table.Languages) {
        std::set<std::string> seen;
        for (const auto& entry : language.translations) {
            const std::string at = language.languageId + "/" + entry.stringId;
            const auto it = source.find(entry.stringId);
            if (it == source.end()) {
                ADD_FAILURE() << "stray key " << at;
                continue;
            }
            EXPECT_TRUE(seen.insert(entry.stringId).second) << "twice: " << at;
            EXPECT_TRUE(trimmed(entry.translation)) << at;
            EXPECT_EQ(entry.grougId, it->second->grougId) << at;
            if (language.languageId == "en") {
                EXPECT_EQ(entry.translation, it->second->translation) << at;
            }
        }
        EXPECT_EQ(seen.size(), source.size()) << language.languageId << " lacks keys";
    }
}

// The credits name software and its licences, which every language keeps as they are.
constexpr const char* kCreditsGroup = "credits";

TEST_F(LanguagesAssetTest, RecordsInOtherScriptsHoldNoLatinLetters) {
    // A Latin letter in these records is an untranslated English text left behind.
    for (const auto& language : *Table().Languages) {
        if (language.languageId != "zh" && language.languageId != "ja" && language.languageId != "ko" &&
            language.languageId != "ru")
            continue;
        for (const auto& entry : language.translations) {
            if (entry.grougId == kCreditsGroup) continue;
            EXPECT_THAT(entry.translation, ::testing::Not(::testing::ContainsRegex("[A-Za-z]")))
                << language.languageId << "/" << entry.stringId;
        }
    }
}

TEST_F(LanguagesAssetTest, CreditsAreTheSameTextInEveryLanguage) {
    const TranslationData& table = Table();
    std::map<std::string, std::string> credits;
    for (const auto& entry : table.OriginalText.translations)
        if (entry.grougId == kCreditsGroup) credits.emplace(entry.stringId, entry.translation);
    ASSERT_FALSE(credits.empty());
    for (const auto& language : *table.Languages)
        for (const auto& entry : language.translations) {
            if (entry.grougId != kCreditsGroup) continue;
            EXPECT_EQ(entry.translation, credits[entry.stringId]) << language.languageId << "/" << entry.stringId;
        }
}

TEST_F(LanguagesAssetTest, DevicesGetTheirOwnRecord) {
    struct Case {
        SystemLanguage device;
        Translation::Language selected;  // LNG_NULL: follow the device
        const char* code;
        const char* key;
        const char* text;
    };
    for (const Case c : {
             Case{SystemLanguage::Spanish, Translation::LNG_NULL, "es", "mic_intro_ok", "¡Vale!"},
             Case{SystemLanguage::Spanish, Translation::LNG_N_ES, "n_es", "mic_intro_ok", "¡De acuerdo!"},
             Case{SystemLanguage::Indonesian, Translation::LNG_NULL, "hi", "menu_animals", "Hewan"},
             Case{SystemLanguage::Turkish, Translation::LNG_NULL, "tk", "menu_animals", "Hayvanlar"},
             Case{SystemLanguage::ChineseSimplified, Translation::LNG_NULL, "zh", "menu_animals", "动物"},
             Case{SystemLanguage::ChineseTraditional, Translation::LNG_NULL, "en", "menu_animals", "Animals"},
             Case{SystemLanguage::Japanese, Translation::LNG_NULL, "ja", "gate_title", "保護者の方へ"},
             Case{SystemLanguage::Korean, Translation::LNG_NULL, "ko", "animal_dog", "강아지"},
             Case{SystemLanguage::Russian, Translation::LNG_NULL, "ru", "button_close", "Закрыть"},
             Case{SystemLanguage::German, Translation::LNG_NULL, "de", "animal_rooster", "Hahn"},
             Case{SystemLanguage::Portuguese, Translation::LNG_NULL, "pt", "instrument_cymbals", "Pratos"},
             Case{SystemLanguage::Dutch, Translation::LNG_NULL, "en", "gate_wrong", "Wrong answer."},
         }) {
        Translation& t = Load(c.device);
        if (c.selected != Translation::LNG_NULL) t.SetSelectedLanguage(c.selected);
        EXPECT_EQ(t.getSystemLanguage(), c.code) << static_cast<int>(c.device);
        EXPECT_EQ(t.getString(c.key), c.text) << c.code;
    }
}

}  // namespace
}  // namespace tuvik
