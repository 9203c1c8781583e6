#include "tweens/EndValueTween.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/NumberText.h"

namespace tuvik {

void EndValueTween::Run(float from, float to, float end, std::function<void(float)> write) {
    if (isPlaying) return;
    if (!std::isfinite(to)) {
        Log::Error("tween on \"" + gameObject().name() + "\": end value " + NumberText::Float("", to) +
                   " refused (not a finite number); nothing is played");
        return;
    }
    _endValue = end;
    // Handlers of its own rather than StartPass's: the busy flag is set at every round's start and
    // cleared only after the completion event.
    TweenSettings settings = PassSettings(1, glm::vec4(from), glm::vec4(to), Timing());
    settings.onStart = [this] {
        isPlaying = true;
        OnStart.Raise();
    };
    settings.onUpdate = [write = std::move(write)](const glm::vec4& v) { write(v.x); };
    settings.onComplete = [this] {
        OnCompleted.Raise();
        isPlaying = false;
        Arrived();
    };
    tweens().Start(gameObject(), *this, std::move(settings));
    isPlaying = true;
}

}  // namespace tuvik
