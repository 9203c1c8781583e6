#pragma once
#include "platform/core/Component.h"
#include "platform/core/Notification.h"

namespace tuvik {

// On the logo: an event at the end of its clip calls LogoAnimationEnded, which the scene has joined
// to the start-up's next step.
class LogoAnimation : public Component {
public:
    Notification<> AnimationEnded;

    void LogoAnimationEnded() { AnimationEnded.Raise(); }

protected:
    void Awake() override { RegisterInvokable("LogoAnimationEnded", &LogoAnimation::LogoAnimationEnded); }
};

}  // namespace tuvik
