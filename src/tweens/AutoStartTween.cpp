#include "tweens/AutoStartTween.h"

namespace tuvik {

void AutoStartTween::Update() {
    if (!AutoStart || AutoLaunched) return;
    AutoLaunched = true;
    AutoPlay();
}

}  // namespace tuvik
