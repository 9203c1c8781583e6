#pragma once
#include <glm/vec3.hpp>

#include "tweens/AutoStartTween.h"

namespace tuvik {

// Shakes the position, rotation and scale of an object, each by its own record: a random offset
// per axis within the record's amount that dies away over the shake, back at the start value at
// its end (the tween library's shake). The three run at once, each after its own delay.
class UIShakeTween : public AutoStartTween<TweenComponent> {
public:
    struct ShakeRecord {
        bool isActive = false;          // takes part in PlayTween
        glm::vec3 Ammount{0.0f};        // world units, degrees or scale units per axis
        float Delay = 0;
        float Duration = 0;
        bool IgnoreTimeScale = false;
        Notification<> OnStart;
        Notification<> OnCompleted;
    };
    using positionTween = ShakeRecord;
    using rotationTween = ShakeRecord;
    using scaleTween = ShakeRecord;

    positionTween position;
    rotationTween rotation;
    scaleTween scale;

    // Starts a shake for every active record; with none active, nothing.
    void PlayTween();
    // Every tween of the object, whichever component started it.
    void StopTween();

protected:
    void AutoPlay() override { PlayTween(); }
};

}  // namespace tuvik
