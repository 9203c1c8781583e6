// The table tools/tuvik-make-sounds speaks the character's lines from, against the espeak-ng of this
// machine.
#include <espeak-ng/speak_lib.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "SpokenLines.h"
#include "platform/assets/Assets.h"

namespace tuvik::spoken {
namespace {

TEST(SpokenLinesTest, EveryLanguageIsSpokenFirstWithTheVoiceOfItsOwnVariety) {
    // The espeak-ng language each of the app's languages is spoken in: Brazilian, not European,
    // Portuguese; Mandarin read from pinyin; Latin-American Spanish.
    const std::map<std::string, std::string> expected{
        {"es", "es"}, {"en", "en-gb"}, {"pt", "pt-br"}, {"zh", "cmn-latn-pinyin"}, {"ja", "ja"},
        {"ko", "ko"}, {"fr", "fr-fr"}, {"it", "it"}, {"de", "de"}, {"ru", "ru"},
        {"tk", "tr"}, {"hi", "id"}, {"n_es", "es-419"}};
    ASSERT_EQ(espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT), 22050)
        << "espeak-ng-data is missing";
    std::map<std::string, std::string> spoken;
    for (const Language& language : Languages()) {
        ASSERT_FALSE(language.voices.empty()) << language.code;
        const char* voice = language.voices.front().name;
        ASSERT_EQ(espeak_SetVoiceByName(voice), EE_OK) << language.code << ": no voice \"" << voice << "\"";
        // A voice's languages each begin with a priority byte; its first is the one it speaks.
        spoken[language.code] = espeak_GetCurrentVoice()->languages + 1;
    }
    espeak_Terminate();
    EXPECT_EQ(spoken, expected);
}

// The texts write his name one way in each language, and he says it as they write it: the spellings
// it has had in any script (the pinyin voice reads 图维克 as "tu2 wei2 ke4").
TEST(SpokenLinesTest, HeSaysHisNameAsTheTextsOfHisLanguageWriteIt) {
    const std::vector<std::string> spellings{"Tuvik", "图维克", "tu2 wei2 ke4", "トゥビック", "トゥヴィク", "투빅", "Тувик"};
    const std::map<std::string, std::string> pinyin{{"图维克", "tu2 wei2 ke4"}};
    const auto found = [&](const std::string& text) {
        std::set<std::string> names;
        for (const auto& name : spellings)
            if (text.find(name) != std::string::npos) names.insert(name);
        return names;
    };
    const auto languages = Assets::Json("languages");
    ASSERT_TRUE(languages);
    std::map<std::string, std::string> written;
    for (const auto& language : languages->at("Languages")) {
        const auto code = language.at("languageId").get<std::string>();
        std::set<std::string> names;
        for (const auto& entry : language.at("translations")) names.merge(found(entry.at("translation").get<std::string>()));
        ASSERT_EQ(names.size(), 1u) << code << "'s texts write the name in more than one way, or not at all";
        written[code] = *names.begin();
    }

    std::set<std::string> spoken;
    for (const Language& language : Languages()) {
        ASSERT_TRUE(written.contains(language.code)) << language.code;
        spoken.insert(language.code);
        for (const Voice& voice : language.voices) {
            const std::string& texts = written[language.code];
            const std::string name = std::string(voice.name) == "cmn-latn-pinyin" ? pinyin.at(texts) : texts;
            EXPECT_EQ(found(voice.texts->front()), std::set<std::string>{name})
                << language.code << " with \"" << voice.name << "\": " << voice.texts->front();
            for (const char* line : *voice.texts)
                for (const auto& other : found(line))
                    EXPECT_EQ(other, name) << language.code << " with \"" << voice.name << "\": " << line;
        }
    }
    EXPECT_EQ(spoken.size(), written.size()) << "every language of the texts is spoken";
}

}  // namespace
}  // namespace tuvik::spoken
