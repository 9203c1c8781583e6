/*
 * Works out the user's language from locale environment variables. LanguageOf picks the deciding
 * locale, lets the preference list override it, and passes each candidate to LanguageOfLocale,
 * which splits it into lowercase subtags and looks up the first. The environment comes in as a
 * function, so the same logic runs on the real process environment or on one supplied by a caller.
 */
#include "platform/device/SystemLocale.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace tuvik::SystemLocale {
namespace {

// ASCII only: locale names are ASCII, and a locale-aware tolower would make the answer depend on
// the very locale being read (the Turkish dotless i).
std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// "zh_Hant_TW.UTF-8@x" -> {"zh", "hant", "tw"}.
std::vector<std::string> Subtags(std::string_view locale) {
    // Cuts the codeset and modifier first, so a '-' as in "UTF-8" cannot be taken for a separator.
    locale = locale.substr(0, locale.find_first_of(".@"));
    std::vector<std::string> parts;
    // The <= makes even an empty locale yield one empty part, which lets LanguageOfLocale call
    // front() without a check.
    for (std::size_t start = 0; start <= locale.size();) {
        std::size_t end = std::min(locale.find_first_of("_-", start), locale.size());
        parts.push_back(AsciiLower(locale.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

SystemLanguage Chinese(const std::vector<std::string>& subtags) {
    // A script says it outright; otherwise the territory tells which script is written there.
    for (const auto& tag : subtags) {
        if (tag == "hans") return SystemLanguage::ChineseSimplified;
        if (tag == "hant") return SystemLanguage::ChineseTraditional;
    }
    // A second pass, so a script wins wherever it stands: "zh_Hant_CN" is Traditional although
    // "cn" alone would give Simplified.
    for (const auto& tag : subtags) {
        if (tag == "cn" || tag == "sg") return SystemLanguage::ChineseSimplified;
        if (tag == "tw" || tag == "hk" || tag == "mo") return SystemLanguage::ChineseTraditional;
    }
    return SystemLanguage::Chinese;
}

SystemLanguage LanguageOfLocale(std::string_view locale) {
    const auto subtags = Subtags(locale);
    const std::string& code = subtags.front();
    if (code == "zh") return Chinese(subtags);
    static constexpr std::array<std::pair<std::string_view, SystemLanguage>, 15> kCodes{{
        {"en", SystemLanguage::English},    {"es", SystemLanguage::Spanish},
        {"pt", SystemLanguage::Portuguese}, {"fr", SystemLanguage::French},
        {"it", SystemLanguage::Italian},    {"de", SystemLanguage::German},
        {"ru", SystemLanguage::Russian},    {"tr", SystemLanguage::Turkish},
        {"id", SystemLanguage::Indonesian}, {"in", SystemLanguage::Indonesian},
        {"ja", SystemLanguage::Japanese},   {"ko", SystemLanguage::Korean},
        {"ar", SystemLanguage::Arabic},     {"nl", SystemLanguage::Dutch},
        {"pl", SystemLanguage::Polish},
    }};
    for (const auto& [known, language] : kCodes) {
        if (code == known) return language;
    }
    return SystemLanguage::Unknown;
}

bool IsCLocale(std::string_view locale) {
    // Compared after the cut and with case kept, so "C.UTF-8" matches.
    auto base = locale.substr(0, locale.find_first_of(".@"));
    return base == "C" || base == "POSIX";
}

}  // namespace

SystemLanguage LanguageOf(const Environment& environment) {
    // POSIX: a variable set to the empty string counts as unset.
    auto get = [&](std::string_view name) {
        auto value = environment(name);
        return value && !value->empty() ? value : std::nullopt;
    };
    std::optional<std::string> locale = get("LC_ALL");
    if (!locale) locale = get("LC_MESSAGES");
    if (!locale) locale = get("LANG");
    // Returns before LANGUAGE is read, since the preference list has no say under the C locale or
    // with no locale set.
    if (!locale || IsCLocale(*locale)) return SystemLanguage::Unknown;

    if (auto preferences = get("LANGUAGE")) {
        std::string_view list = *preferences;
        // For "xx:pt_BR:en" the entries start at 0, 3 and 9; "xx" is not in the table, so "pt_BR"
        // gives Portuguese and "en" is not reached.
        for (std::size_t start = 0; start <= list.size();) {
            std::size_t end = std::min(list.find(':', start), list.size());
            if (auto entry = list.substr(start, end - start); !entry.empty()) {
                if (auto language = LanguageOfLocale(entry); language != SystemLanguage::Unknown) {
                    return language;
                }
            }
            start = end + 1;
        }
    }
    return LanguageOfLocale(*locale);
}

SystemLanguage CurrentLanguage() {
    return LanguageOf([](std::string_view name) -> std::optional<std::string> {
        // The view need not end in a null character, so getenv gets a string copy.
        const char* value = std::getenv(std::string(name).c_str());
        // A std::string must not be built from a null pointer, so an unset variable leaves here.
        if (!value) return std::nullopt;
        return value;
    });
}

}  // namespace tuvik::SystemLocale
