#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Notification.h"

namespace tuvik {

class GameObject;
class Text;

// The translation table, as authored in the asset "languages".
struct TranslationData {
    struct TranslationEntry {
        std::string grougId;
        std::string stringId;
        std::string translation;  // a null in the asset reads as ""
    };
    struct Language {
        std::string languageId;
        std::vector<TranslationEntry> translations;
    };
    int nextStringId = 0;
    Language OriginalText;
    std::optional<std::vector<Language>> Languages;  // absent and empty are not the same
};

// The process-wide localisation service: which language the app speaks, and the text of a string id
// in it (the selected language's, else the source text, else the id itself).
class Translation {
public:
    enum Language : std::int32_t {
        LNG_NULL = 0, LNG_ES, LNG_EN, LNG_PT, LNG_CH, LNG_JA, LNG_KO, LNG_FR, LNG_IT, LNG_DE, LNG_RU,
        LNG_TK, LNG_HI, LNG_N_ES, LNG_SIZE
    };
    // The code of each Language, by value; LNG_SIZE has none.
    static constexpr std::string_view kCodes[LNG_SIZE] = {"none", "es", "en", "pt", "zh", "ja", "ko",
                                                         "fr", "it", "de", "ru", "tk", "hi", "n_es"};

    static Translation& GetInstance();
    static std::string NextStringId();

    Notification<> LanguageChanged;  // raised on every SetSelectedLanguage, also an unchanged one
    std::int32_t SelectedLanguage = -1;  // 0 or less: the device decides at the next lookup

    void SetSelectedLanguage(Language language);
    std::string getSystemLanguage();
    // Re-applies the language to every translated component under root, inactive ones included.
    void resetLanguage(GameObject& root);
    void getString(Text& component, std::string_view str);
    std::string getString(std::string_view str);
    std::string getStringByLanguage(std::string_view str, SystemLanguage sysLanguage) const;
    static std::string languageToString(SystemLanguage language);
    // The language the app speaks on a device in `device`'s language, when none is selected.
    static Language OfDevice(SystemLanguage device);
    bool isTranslatedString(std::string_view stringId) const;
    std::string getOriginalString(std::string_view stringId) const;

    // The table the service was created with (none when the asset was absent or broken).
    const std::optional<TranslationData>& translationData() const { return translationData_; }

    // Reads a table from its JSON text: the table, or an error saying what is wrong with it.
    static std::optional<TranslationData> Parse(std::string_view json, std::string& problem);
    // Loads the table "languages" from the app's resources; an absent, unreadable or broken table is
    // logged under `who` and gives none.
    static std::optional<TranslationData> Load(std::string_view who);

private:
    Translation();
    bool HasLanguages() const { return translationData_ && translationData_->Languages; }
    const TranslationData::Language* FindLanguage(std::string_view code) const;

    std::optional<TranslationData> translationData_;
};

}  // namespace tuvik
