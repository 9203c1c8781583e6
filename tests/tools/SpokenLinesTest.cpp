// The table tools/tuvik-make-sounds speaks the character's lines from, against the espeak-ng of this
// machine.
#include <espeak-ng/speak_lib.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "SpokenLines.h"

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

}  // namespace
}  // namespace tuvik::spoken
