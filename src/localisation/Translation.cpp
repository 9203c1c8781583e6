#include "localisation/Translation.h"

#include "localisation/TranslatedComponents.h"
#include "platform/core/GameObject.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/assets/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/storage/JsonError.h"
#include "platform/ui/Text.h"

namespace tuvik {
namespace {
// The instance: private to this file, made by the first GetInstance.
std::unique_ptr<Translation> instance;
ProcessStateReset resetInstance{"Translation.instance", ResetStage::Managers, [] { instance.reset(); }};

using Json = nlohmann::ordered_json;

// A reader that names where in the table a value of the wrong kind sits.
struct Reader {
    std::string& problem;

    bool String(const Json& object, const char* key, std::string& out, const std::string& where, bool nullable = false) {
        auto it = object.find(key);
        if (it == object.end()) return true;  // a missing text reads as ""
        if (nullable && it->is_null()) return true;
        if (!it->is_string()) return Fail(where + "." + key + " is not a string");
        out = it->get<std::string>();
        return true;
    }
    bool Entries(const Json& language, std::vector<TranslationData::TranslationEntry>& out, const std::string& where) {
        auto it = language.find("translations");
        if (it == language.end() || it->is_null()) return true;  // null, as an editor writes an empty list
        if (!it->is_array()) return Fail(where + ".translations is not a list");
        for (std::size_t i = 0; i < it->size(); ++i) {
            const Json& e = (*it)[i];
            const std::string at = where + ".translations[" + std::to_string(i) + "]";
            if (!e.is_object()) return Fail(at + " is not an object");
            TranslationData::TranslationEntry entry;
            if (!String(e, "grougId", entry.grougId, at) || !String(e, "stringId", entry.stringId, at) ||
                !String(e, "translation", entry.translation, at, true))
                return false;
            out.push_back(std::move(entry));
        }
        return true;
    }
    bool Language(const Json& value, TranslationData::Language& out, const std::string& where) {
        if (!value.is_object()) return Fail(where + " is not an object");
        return String(value, "languageId", out.languageId, where) && Entries(value, out.translations, where);
    }
    bool Fail(std::string what) {
        problem = std::move(what);
        return false;
    }
};

}  // namespace

Translation& Translation::GetInstance() {
    if (!instance) instance.reset(new Translation());
    return *instance;
}

Translation::Translation() : translationData_(Load("Translations")) {}

std::optional<TranslationData> Translation::Load(std::string_view who) {
    const std::string prefix = std::string(who) + ": ";
    auto json = Assets::Text("languages");
    if (!json) {
        Log::Error(prefix + json.error());
        return std::nullopt;
    }
    if (!json.value()) {
        Log::Info(prefix + "Try create without TranslationData");
        return std::nullopt;
    }
    std::string problem;
    auto table = Parse(*json.value(), problem);
    if (!table) Log::Error(prefix + "the table \"languages\" cannot be used: " + problem);
    return table;
}

std::optional<TranslationData> Translation::Parse(std::string_view text, std::string& problem) {
    const auto parsed = ParseJsonObject<Json>(text, problem);
    if (!parsed) return std::nullopt;
    const Json& json = *parsed;
    TranslationData data;
    Reader read{problem};
    if (auto it = json.find("nextStringId"); it != json.end()) {
        if (!it->is_number_integer()) {
            problem = "nextStringId is not a whole number";
            return std::nullopt;
        }
        data.nextStringId = static_cast<int>(it->get<std::int64_t>());
    }
    // A null source record is an empty one, as a null list of translations is.
    if (auto it = json.find("OriginalText");
        it != json.end() && !it->is_null() && !read.Language(*it, data.OriginalText, "OriginalText"))
        return std::nullopt;
    if (auto it = json.find("Languages"); it != json.end()) {
        if (!it->is_array()) {
            problem = "Languages is not a list";
            return std::nullopt;
        }
        data.Languages.emplace();
        for (std::size_t i = 0; i < it->size(); ++i) {
            TranslationData::Language language;
            if (!read.Language((*it)[i], language, "Languages[" + std::to_string(i) + "]")) return std::nullopt;
            data.Languages->push_back(std::move(language));
        }
    }
    return data;
}

const TranslationData::Language* Translation::FindLanguage(std::string_view code) const {
    if (!HasLanguages()) return nullptr;
    for (const auto& language : *translationData_->Languages)
        if (language.languageId == code) return &language;
    return nullptr;
}

namespace {
const TranslationData::TranslationEntry* FindEntry(const TranslationData::Language& language, std::string_view id) {
    for (const auto& entry : language.translations)
        if (entry.stringId == id) return &entry;
    return nullptr;
}

SystemLanguage DeviceLanguage() {
    Engine* engine = Engine::running();
    return engine ? engine->application().systemLanguage : SystemLanguage::Unknown;
}
}  // namespace

Translation::Language Translation::OfDevice(SystemLanguage device) {
    switch (device) {
        case SystemLanguage::French: return Translation::LNG_FR;
        case SystemLanguage::German: return Translation::LNG_DE;
        case SystemLanguage::Indonesian: return Translation::LNG_HI;
        case SystemLanguage::Italian: return Translation::LNG_IT;
        case SystemLanguage::Japanese: return Translation::LNG_JA;
        case SystemLanguage::Korean: return Translation::LNG_KO;
        case SystemLanguage::Portuguese: return Translation::LNG_PT;
        case SystemLanguage::Russian: return Translation::LNG_RU;
        case SystemLanguage::Spanish: return Translation::LNG_ES;
        case SystemLanguage::Turkish: return Translation::LNG_TK;
        case SystemLanguage::ChineseSimplified: return Translation::LNG_CH;
        default: return Translation::LNG_EN;
    }
}

void Translation::SetSelectedLanguage(Language language) {
    SelectedLanguage = language;
    if (language <= 0) getSystemLanguage();
    LanguageChanged.Raise();
}

std::string Translation::getSystemLanguage() {
    if (SelectedLanguage >= LNG_SIZE) {
        // Past the code table there is no language (reading its code would run off the table): the
        // device decides, as for no selection, and that is said.
        Log::Error("Translations: " + std::to_string(SelectedLanguage) +
                   " is not a language; following the device");
        SelectedLanguage = LNG_NULL;
    }
    if (SelectedLanguage <= 0) SelectedLanguage = OfDevice(DeviceLanguage());
    const std::string code(kCodes[SelectedLanguage]);
    return FindLanguage(code) ? code : "en";
}

std::string Translation::getString(std::string_view str) {
    const std::string code = getSystemLanguage();
    if (!HasLanguages()) return std::string(str);
    if (const auto* language = FindLanguage(code))
        if (const auto* entry = FindEntry(*language, str); entry && !entry->translation.empty()) return entry->translation;
    if (const auto* entry = FindEntry(translationData_->OriginalText, str)) return entry->translation;
    return std::string(str);
}

void Translation::getString(Text& component, std::string_view str) { component.text = getString(str); }

void Translation::resetLanguage(GameObject& root) {
    // Each object before its children; on each, its first text, then image, then string list.
    if (auto* text = root.GetComponent<TrText>()) text->resetTranslate();
    if (auto* image = root.GetComponent<TrImage>()) image->ResetImage();
    if (auto* strings = root.GetComponent<TrString>()) strings->resetTranslate();
    for (GameObject* child : std::vector<GameObject*>(root.children())) resetLanguage(*child);
}

std::string Translation::getStringByLanguage(std::string_view str, SystemLanguage sysLanguage) const {
    if (!HasLanguages()) return std::string(str);
    if (const auto* language = FindLanguage(languageToString(sysLanguage)))
        if (const auto* entry = FindEntry(*language, str))
            return entry->translation.empty() ? std::string(str) : entry->translation;
    if (const auto* entry = FindEntry(translationData_->OriginalText, str)) return entry->translation;
    return std::string(str);
}

std::string Translation::languageToString(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::French: return "fr";
        case SystemLanguage::German: return "de";
        case SystemLanguage::Italian: return "it";
        case SystemLanguage::Japanese: return "ja";
        case SystemLanguage::Korean: return "ko";
        case SystemLanguage::Portuguese: return "pt";
        case SystemLanguage::Russian: return "ru";
        case SystemLanguage::Spanish: return "es";
        case SystemLanguage::Turkish: return "tk";
        case SystemLanguage::ChineseSimplified: return "zh";
        default: return "en";
    }
}

bool Translation::isTranslatedString(std::string_view stringId) const {
    return HasLanguages() && FindEntry(translationData_->OriginalText, stringId) != nullptr;
}

std::string Translation::getOriginalString(std::string_view stringId) const {
    if (!isTranslatedString(stringId)) return std::string(stringId);
    return FindEntry(translationData_->OriginalText, stringId)->translation;
}

std::string Translation::NextStringId() {
    // 16 random bytes, as a new GUID would give; their product in wrapping 64-bit arithmetic
    // (unsigned, since signed overflow is undefined), less the local time in 100 ns ticks since
    // 1 January of year 1.
    std::random_device device;
    std::uint64_t product = 1;
    for (int i = 0; i < 16; ++i) product *= static_cast<std::uint64_t>(device() & 0xFF) + 1;
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    constexpr std::int64_t kTicksFromYear1To1970 = 621355968000000000;
    const std::int64_t ticks = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100 +
                               static_cast<std::int64_t>(local.tm_gmtoff) * 10'000'000 + kTicksFromYear1To1970;
    const std::uint64_t id = product - static_cast<std::uint64_t>(ticks);
    char text[17];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(id));
    return text;
}

}  // namespace tuvik
