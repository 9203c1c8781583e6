#pragma once
#include <memory>
#include <string_view>

#include "SoundManager/SoundTables.h"

namespace tuvik::SoundManager {

// Sound and voice tables by asset name ("sounds/bank", "voices/welcome"), read with Assets::Text on
// first use, their clips resolved through ClipStore, and shared from then on: every assignment of a
// controller creates fresh behaviours, and they must not read a table again each time. Main thread
// only.
namespace SoundTableStore {

// The table, or null when it is absent, unreadable or broken: one error line naming it, the first
// time only. "{lang}" in a clip name stands for the app's language code
// (Translation::getSystemLanguage), so one table serves every language: such a table is loaded and
// kept once per language. Loaded tables and failures are process state ("SoundTableStore").
std::shared_ptr<const SoundsData> Sounds(std::string_view name);
std::shared_ptr<const TrSoundsData> Voices(std::string_view name);

}  // namespace SoundTableStore
}  // namespace tuvik::SoundManager
