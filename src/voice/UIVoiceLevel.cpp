#include "voice/UIVoiceLevel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "ui/ImageLerp.h"
#include "voice/TalkListen.h"
#include "voice/UIMicrophoneMain.h"

namespace tuvik {

void UIVoiceLevel::Begin() {
    listening_ = true;
    shown_ = 0;
    if (ImageLerp* l = level.get()) {
        l->SetEnabled(true);
        l->SetValue(0);
    }
    if (UIMicrophoneMain* b = button.get()) b->showButton();
}

void UIVoiceLevel::End() {
    if (!listening_) return;
    listening_ = false;
    if (Image* i = image.get()) i->SetSprite(plain);
    if (UIMicrophoneMain* b = button.get()) b->hideButton();
}

void UIVoiceLevel::Update() {
    if (!listening_) return;
    const TalkListen* t = talk.get();
    // Talking switched off cuts the listening short without its end.
    if (!t || !t->allowListen() || t->disabled()) {
        End();
        return;
    }
    const float heard = t->loudness();
    shown_ += (heard - shown_) * std::min(1.0f, time().deltaTime / kSmoothing);
    if (std::abs(heard - shown_) < kClose) shown_ = heard;
    if (ImageLerp* l = level.get()) l->SetValue(shown_);
}

}  // namespace tuvik
