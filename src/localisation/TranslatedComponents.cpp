/*
 * Puts translated content on scene elements: text from one id, text picked from a list of ids, and
 * a sprite for the current language. Ids pass through LowerAscii on their way to the Translation
 * singleton, which supplies the string or the language code. Nothing here follows a language
 * change by itself: the reset methods have to run again, as Translation::resetLanguage makes them
 * do for an object tree.
 */
#include "localisation/TranslatedComponents.h"

#include <algorithm>

#include "localisation/Translation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/ui/Text.h"

namespace tuvik {

// Changes the bytes A to Z only, so multi-byte UTF-8 letters pass through whole: "Btn_OK" becomes
// "btn_ok".
std::string LowerAscii(std::string_view key) {
    std::string lower(key);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

void TrText::resetTranslate() {
    auto* text = gameObject().GetComponent<Text>();
    if (!text) {
        Log::Error("TrText: no text element on \"" + gameObject().name() + "\"");
        return;
    }
    Translation::GetInstance().getString(*text, LowerAscii(stringId));
}

void TrString::OnEnable() {
    if (!FillOnStart) return;
    if (FillRandom)
        UseRandom();
    else
        UseIndex(CurrentIndex);
}

void TrString::UseIndex(int i) {
    // -1 blanks the element and leaves CurrentIndex alone; any other index out of range changes
    // neither.
    if (i == -1) {
        if (auto* text = TextToWrite.get()) text->text.clear();
        return;
    }
    if (i >= 0 && i < static_cast<int>(strings.size())) {
        CurrentIndex = i;
        resetTranslate();
    }
}

void TrString::UseRandom() {
    // With an empty list, whatever index comes back fails the range check in resetTranslate and
    // the element keeps its text.
    CurrentIndex = Random::Range(0, static_cast<int>(strings.size()));
    resetTranslate();
}

void TrString::resetTranslate() {
    auto* text = TextToWrite.get();
    if (!text || CurrentIndex < 0 || CurrentIndex >= static_cast<int>(strings.size())) return;
    Translation::GetInstance().getString(*text, LowerAscii(strings[static_cast<std::size_t>(CurrentIndex)].stringId));
}

std::string TrString::GetStringIndex(int i) const {
    if (i < 0 || i >= static_cast<int>(strings.size())) return "Out Of Index";
    return Translation::GetInstance().getString(LowerAscii(strings[static_cast<std::size_t>(i)].stringId));
}

std::string TrString::GetStringRandom() const {
    // An empty list has nothing to pick: answered as an index out of range would be.
    return GetStringIndex(strings.empty() ? -1 : Random::Range(0, static_cast<int>(strings.size())));
}

void TrImage::ResetImage() {
    auto* image = gameObject().GetComponent<Image>();
    if (!image) {
        Log::Error("TrImage: no image element on \"" + gameObject().name() + "\"");
        return;
    }
    const std::string code = Translation::GetInstance().getSystemLanguage();
    // The code is "en" when the table lacks the selected language, so an "en" entry is tried
    // before defaultImage.
    auto entry = std::find_if(Images.begin(), Images.end(), [&](const TranslationEntry& e) { return e.languageId == code; });
    image->SetSprite(entry != Images.end() ? entry->image : defaultImage);
}

void TrImage::Reset() {
    // Read from the resources directly: where scenes are authored there is no running service to ask.
    const auto table = Translation::Load("TrImage");
    if (!table || !table->Languages) return;
    for (const auto& language : *table->Languages) {
        // The search also covers entries appended by this loop, so a language listed twice in the
        // table gets one entry.
        const bool present = std::any_of(Images.begin(), Images.end(),
                                         [&](const TranslationEntry& e) { return e.languageId == language.languageId; });
        if (!present) Images.push_back({language.languageId, defaultImage});
    }
}

}  // namespace tuvik
