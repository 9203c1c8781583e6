#pragma once
#include <glm/vec4.hpp>

#include "platform/core/Notification.h"
#include "tweens/TweenNames.h"

namespace tuvik {

struct TweenSettings;

// The authored timing of a tween component's passes and the events of its forward passes, shared
// by the members that play between fixed values and those that run to a value given at call time.
class TweenTiming {
public:
    float Delay = 0;     // seconds before every pass
    float Duration = 0;  // seconds of one pass
    EaseType Ease = Linear;
    LoopType Loop = LoopType::None;
    bool IgnoreTimeScale = false;  // by the unscaled clock
    Notification<> OnStart;
    Notification<> OnCompleted;

protected:
    // A pass over the first `width` lanes with this timing; the callbacks are left to the caller.
    TweenSettings PassSettings(int width, glm::vec4 from, glm::vec4 to) const;
};

}  // namespace tuvik
