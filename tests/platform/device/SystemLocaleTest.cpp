/*
 * Feeds made-up environments to SystemLocale::LanguageOf and compares the language it picks.
 * LanguageOf takes a lookup function instead of reading the process, so the table tests run on
 * plain maps: Check walks a list of cases, LanguageIn wraps a case's map as the lookup, and
 * Describe spells the map out when a case fails. The tables go from reading one locale name,
 * through the split of Chinese, to which variable counts. The last test goes through
 * CurrentLanguage and so has to change the real environment.
 */
#include "platform/device/SystemLocale.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/ScopedEnv.h"

namespace tuvik {
namespace {

using Env = std::map<std::string, std::string, std::less<>>;
using L = SystemLanguage;

// An absent name comes back as nullopt and a variable set to "" as an empty string, so a case can
// tell the two apart. The lookup by string_view compiles because Env compares with std::less<>,
// which needs no std::string key.
SystemLanguage LanguageIn(const Env& env) {
    return SystemLocale::LanguageOf([&](std::string_view name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    });
}

std::string Describe(const Env& env) {
    std::string text;
    for (const auto& [name, value] : env) text += name + "=\"" + value + "\" ";
    return text.empty() ? "(empty environment)" : text;
}

struct Case {
    Env env;
    SystemLanguage expected;
};

// The enums are compared as ints so that a failure prints readable numbers. EXPECT_EQ lets the
// loop go on after a failed case, and the description names the environment that failed.
void Check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(LanguageIn(c.env)), static_cast<int>(c.expected)) << Describe(c.env);
    }
}

// Case is folded, and what follows the language code, be it territory, encoding or modifier, does
// not change the answer: "de_AT@euro" is read as "de". The code must match as a whole, so
// "english" and "e" are Unknown although they resemble "en".
TEST(SystemLocaleTest, LocaleNamesMapToLanguages) {
    Check({
        {{{"LANG", "en_US.UTF-8"}}, L::English},      {{{"LANG", "en_GB"}}, L::English},
        {{{"LANG", "es_ES.UTF-8"}}, L::Spanish},      {{{"LANG", "es"}}, L::Spanish},
        {{{"LANG", "pt_BR"}}, L::Portuguese},         {{{"LANG", "pt_PT.ISO-8859-1"}}, L::Portuguese},
        {{{"LANG", "fr_CA.UTF-8"}}, L::French},       {{{"LANG", "IT_it"}}, L::Italian},
        {{{"LANG", "de_AT@euro"}}, L::German},        {{{"LANG", "ru_RU.KOI8-R"}}, L::Russian},
        {{{"LANG", "tr_TR.UTF-8"}}, L::Turkish},      {{{"LANG", "id_ID"}}, L::Indonesian},
        {{{"LANG", "in_ID"}}, L::Indonesian},         {{{"LANG", "ja_JP.eucJP"}}, L::Japanese},
        {{{"LANG", "ko_KR.UTF-8"}}, L::Korean},       {{{"LANG", "ar_EG.UTF-8"}}, L::Arabic},
        {{{"LANG", "nl_BE"}}, L::Dutch},              {{{"LANG", "pl_PL.UTF-8"}}, L::Polish},
        {{{"LANG", "EN-us"}}, L::English},
        // Languages we do not know, and values that name none.
        {{{"LANG", "eo"}}, L::Unknown},               {{{"LANG", "tk_TM"}}, L::Unknown},
        {{{"LANG", "english"}}, L::Unknown},          {{{"LANG", "e"}}, L::Unknown},
        {{{"LANG", ".UTF-8"}}, L::Unknown},           {{{"LANG", "_"}}, L::Unknown},
        {{{"LANG", "c"}}, L::Unknown},
    });
}

// The script outranks the territory: zh_HK alone is traditional, but zh_Hans_HK is simplified. A
// territory that settles neither, as in zh_US, leaves plain Chinese.
TEST(SystemLocaleTest, ChineseIsSimplifiedOrTraditionalByScriptThenTerritory) {
    Check({
        {{{"LANG", "zh_CN"}}, L::ChineseSimplified},         {{{"LANG", "zh_CN.utf8@x"}}, L::ChineseSimplified},
        {{{"LANG", "zh_SG.GBK"}}, L::ChineseSimplified},     {{{"LANG", "zh_Hans"}}, L::ChineseSimplified},
        {{{"LANG", "zh-Hans"}}, L::ChineseSimplified},       {{{"LANG", "zh_Hans_CN"}}, L::ChineseSimplified},
        {{{"LANG", "ZH_cn"}}, L::ChineseSimplified},         {{{"LANG", "zh_Hans_HK"}}, L::ChineseSimplified},
        {{{"LANG", "zh_TW.Big5"}}, L::ChineseTraditional},   {{{"LANG", "zh_HK.UTF-8"}}, L::ChineseTraditional},
        {{{"LANG", "zh_MO"}}, L::ChineseTraditional},        {{{"LANG", "zh_Hant"}}, L::ChineseTraditional},
        {{{"LANG", "zh-Hant-TW"}}, L::ChineseTraditional},   {{{"LANG", "zh_Hant_CN"}}, L::ChineseTraditional},
        {{{"LANG", "zh"}}, L::Chinese},                      {{{"LANG", "zh.UTF-8"}}, L::Chinese},
        {{{"LANG", "zh_US"}}, L::Chinese},
        // The modifier is no territory.
        {{{"LANG", "zh@CN"}}, L::Chinese},
    });
}

// The first non-empty one of LC_ALL, LC_MESSAGES and LANG decides, and the search ends there even
// if it names no language: LC_ALL=C with LANG=fr_FR is Unknown, not French.
TEST(SystemLocaleTest, VariablesCountInPosixOrder) {
    Check({
        {{}, L::Unknown},
        {{{"LC_ALL", "fr_FR"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "es_ES"}}, L::French},
        {{{"LC_MESSAGES", "de_DE"}, {"LANG", "es_ES"}}, L::German},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "de_DE"}, {"LANG", "es_ES"}}, L::German},  // empty is unset
        {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "es_ES"}}, L::Spanish},
        {{{"LANG", ""}}, L::Unknown},
        {{{"LC_CTYPE", "ja_JP.UTF-8"}}, L::Unknown},  // not about messages
        {{{"LC_ALL", "C"}, {"LANG", "fr_FR"}}, L::Unknown},
        {{{"LANG", "POSIX"}}, L::Unknown},
        {{{"LANG", "C.UTF-8"}}, L::Unknown},
    });
}

// The locale is worked out first, since C or none switches the list off. LC_MESSAGES=fr_FR hides
// LANG=C, so there the list still counts. Empty entries are passed over: "::zh_TW:" gives its
// third.
TEST(SystemLocaleTest, LanguageListGoesFirstUnlessTheLocaleIsC) {
    Check({
        {{{"LANGUAGE", "de:fr"}, {"LANG", "es_ES.UTF-8"}}, L::German},
        {{{"LANGUAGE", "pt_BR:pt:en"}, {"LC_ALL", "es_ES"}}, L::Portuguese},
        {{{"LANGUAGE", "eo:fr_FR"}, {"LANG", "es_ES"}}, L::French},  // first entry we know
        {{{"LANGUAGE", "::zh_TW:"}, {"LANG", "es_ES"}}, L::ChineseTraditional},
        {{{"LANGUAGE", "eo:tk"}, {"LANG", "es_ES"}}, L::Spanish},  // none known: the locale decides
        {{{"LANGUAGE", ""}, {"LANG", "es_ES"}}, L::Spanish},
        {{{"LANGUAGE", "C"}, {"LANG", "es_ES"}}, L::Spanish},
        {{{"LANGUAGE", "de"}}, L::Unknown},  // no locale is the C locale
        {{{"LANGUAGE", "de"}, {"LANG", "C"}}, L::Unknown},
        {{{"LANGUAGE", "de"}, {"LC_ALL", "POSIX"}, {"LANG", "fr_FR"}}, L::Unknown},
        {{{"LANGUAGE", "de"}, {"LC_ALL", "C.UTF-8"}}, L::Unknown},
        {{{"LANGUAGE", "de"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "C"}}, L::German},
    });
}

TEST(SystemLocaleTest, CurrentLanguageReadsTheProcessEnvironment) {
    // LC_ALL outranks LC_MESSAGES and LANG, so the values the test machine has for those do not
    // matter.
    test::ScopedEnv all("LC_ALL", "ja_JP.UTF-8");
    test::ScopedEnv language("LANGUAGE", "ko");
    EXPECT_EQ(SystemLocale::CurrentLanguage(), SystemLanguage::Korean);
    // LANGUAGE is still "ko" here, so Unknown shows that the C locale switches the list off.
    test::ScopedEnv c("LC_ALL", "C");
    EXPECT_EQ(SystemLocale::CurrentLanguage(), SystemLanguage::Unknown);
}

}  // namespace
}  // namespace tuvik
