#pragma once
#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"
#include "sprites/FlipBookBurst.h"

namespace tuvik {

// On the logo: an event at the end of its clip calls LogoAnimationEnded, which the scene has joined
// to the start-up's next step; events along it call Twinkle, which plays the twinkle on the
// wordmark's star.
class LogoAnimation : public Component {
public:
    Notification<> AnimationEnded;
    Ref<FlipBookBurst> twinkle;

    void LogoAnimationEnded() { AnimationEnded.Raise(); }
    void Twinkle() {
        if (FlipBookBurst* burst = twinkle.get()) burst->Play();
    }

protected:
    void Awake() override {
        RegisterInvokable("LogoAnimationEnded", &LogoAnimation::LogoAnimationEnded);
        RegisterInvokable("Twinkle", &LogoAnimation::Twinkle);
    }
};

}  // namespace tuvik
