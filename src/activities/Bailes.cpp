#include "activities/Bailes.h"

#include "character/AnimationCtrl.h"
#include "platform/core/Log.h"

namespace tuvik {

void Bailes::SetDance(int idx) {
    if (firstTime) {
        firstTime = false;
        return;
    }
    // He starts the dance's music as he starts the dance.
    if (auto* character = AnimationCtrl::instance.get())
        character->SetDance(idx);
    else
        Log::Error("Bailes: there is no character to dance");
}

}  // namespace tuvik
