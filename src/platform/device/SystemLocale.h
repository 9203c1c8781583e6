#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Application.h"

namespace tuvik {

// The device's language, as a desktop derives it from the locale environment.
namespace SystemLocale {

// An environment variable's value, nullopt when unset.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// The language messages should be in, by the POSIX and gettext rules:
//   - the locale is the first of LC_ALL, LC_MESSAGES, LANG that is set and not empty;
//   - unless that locale is C or POSIX (C.UTF-8 included), or none is set, LANGUAGE (a
//     colon-separated list of preferences) goes first: its first entry naming a language we know
//     wins, and when none does the locale decides.
// A value reads as language[_territory][.codeset][@modifier], '-' also separating (zh-Hans). Only
// the language and, for Chinese, the script or territory matter: zh_CN, zh_SG and Hans are
// ChineseSimplified, zh_TW, zh_HK, zh_MO and Hant ChineseTraditional, zh alone Chinese. Indonesian
// is "id" or its old code "in". C, POSIX, no locale and languages we do not know give Unknown.
SystemLanguage LanguageOf(const Environment& environment);

// LanguageOf the process's own environment.
SystemLanguage CurrentLanguage();

}  // namespace SystemLocale
}  // namespace tuvik
