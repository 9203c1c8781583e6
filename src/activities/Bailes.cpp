#include "activities/Bailes.h"

#include "SoundManager/SoundBank.h"
#include "character/AnimationCtrl.h"
#include "platform/core/Log.h"

namespace tuvik {

void Bailes::SetDance(int idx) {
    if (firstTime) {
        firstTime = false;
        return;
    }
    if (auto* character = AnimationCtrl::instance.get())
        character->SetDance(idx);
    else
        Log::Error("Bailes: there is no character to dance");
    if (auto* bank = SoundManager::SoundBank::instance.get())
        bank->DancePlayLoop(idx);
    else
        Log::Error("Bailes: there is no sound bank for the dance's music");
}

}  // namespace tuvik
