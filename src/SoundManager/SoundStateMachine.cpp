#include "SoundManager/SoundStateMachine.h"

#include "SoundManager/SoundBank.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "SoundManager/SSoundManager.h"
#include "SoundManager/SoundTableStore.h"
#include "platform/anim/Animator.h"
#include "platform/core/Random.h"

namespace tuvik::SoundManager {
namespace {

// "0, 2, 5" → {"0", "2", "5"}; blank text is no entries. An empty entry ("0,,5", "0,") is an
// error: it is a slip, not a wish for silence.
Result<std::vector<std::string>> Entries(const std::string& list) {
    constexpr const char* blank = " \t";
    std::vector<std::string> entries;
    if (list.find_first_not_of(blank) == std::string::npos) return entries;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, end - start);
        const std::size_t first = item.find_first_not_of(blank);
        if (first == std::string::npos) return Error{"entry " + std::to_string(entries.size() + 1) + " is empty"};
        entries.push_back(item.substr(first, item.find_last_not_of(blank) + 1 - first));
        start = end + 1;
    }
    return entries;
}

std::optional<int> Index(const std::string& entry) {
    int value = 0;
    const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), value);
    if (error != std::errc() || end != entry.data() + entry.size()) return std::nullopt;
    return value;
}

// Whether the state has run `seconds` into its clip, within a microsecond as the animator's exit
// times are, so that a start time on a frame boundary is not a frame late for float rounding.
bool Reached(const AnimatorStateInfo& info, double normalizedStart) {
    constexpr double slackSeconds = 1e-6;
    return (normalizedStart - info.normalizedTime) * info.length <= slackSeconds * info.speed;
}

}  // namespace

void StateSound::Fields(FieldVisitor& v) {
    v("soundData", soundData);
    v("sound", sound);
    v("timeToStart", timeToStart);
    v("loop", loop);
    v("stopSound", stopSound);
}

Result<void> StateSound::CheckSettings(const AnimatorController&) const {
    auto entries = Entries(sound);
    if (!entries) return Error{"sound \"" + sound + "\": " + entries.error()};
    for (const std::string& entry : entries.value())
        if (auto problem = CheckEntry(entry); !problem.empty()) return Error{"sound \"" + sound + "\": " + problem};
    if (!entries.value().empty() && soundData.empty()) return Error{"soundData names no table for the sounds listed"};
    return {};
}

void StateSound::OnStateEnter(Animator&, const AnimatorStateInfo& info, int) {
    isSoundLaunched = false;
    started_.reset();
    if (timeToStart > 0) {
        timeToStartNormalize = timeToStart / info.length;
        return;
    }
    isSoundLaunched = true;
    Launch();
}

void StateSound::OnStateUpdate(Animator&, const AnimatorStateInfo& info, int) {
    if (isSoundLaunched || !Reached(info, timeToStartNormalize)) return;
    isSoundLaunched = true;
    Launch();
}

void StateSound::OnStateExit(Animator&, const AnimatorStateInfo&, int) {
    if ((stopSound || loop) && started_) SSoundManager::GetInstance().stopSFX(started_);
    started_.reset();
}

void StateSound::Launch() {
    auto entries = Entries(sound);
    // A list that does not read was refused when the controller loaded.
    if (!entries || entries.value().empty()) return;
    const auto& list = entries.value();
    started_ = Lookup(list[static_cast<std::size_t>(Random::Range(0, static_cast<int>(list.size())))]);
    SSoundManager::GetInstance().playSoundFX(started_, loop, 1);
}

std::string SoundStateMachine::CheckEntry(const std::string& entry) const {
    return Index(entry) ? std::string() : "\"" + entry + "\" is not a whole number";
}

std::shared_ptr<AudioClip> SoundStateMachine::Lookup(const std::string& entry) const {
    auto table = SoundTableStore::Sounds(soundData);
    auto index = Index(entry);
    return table && index ? table->getAudioClip(*index) : nullptr;
}

std::shared_ptr<AudioClip> TrSoundStateMachine::Lookup(const std::string& entry) const {
    auto table = SoundTableStore::Voices(soundData);
    return table ? table->getAudioClip(entry) : nullptr;
}

void RegisterSoundBehaviours() {
    BehaviourRegistry::Register<SoundStateMachine>("SoundStateMachine");
    BehaviourRegistry::Register<TrSoundStateMachine>("TrSoundStateMachine");
    BehaviourRegistry::Register<SoundBankEvent>("SoundBankEvent");
}

}  // namespace tuvik::SoundManager
