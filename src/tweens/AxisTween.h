#pragma once
#include <glm/vec3.hpp>

#include "tweens/AutoStartTween.h"

namespace tuvik {

// Animates a 3-vector property of an object one axis at a time: each axis in use runs its own
// tween with its own delay, duration, curve, loop mode and events, all on the one clock. They keep
// no side, so every play or reverse starts new tweens; and each axis reads the other two when it
// writes, so the axes combine freely with each other and with whatever else moves the property.
class AxisTween : public AutoStartTween<TweenComponent> {
public:
    glm::vec3 From;
    glm::vec3 To;
    bool IgnoreTimeScale = false;  // by the unscaled clock, all three axes

    bool UseXAxis = true;
    float XDelay = 0;
    float XDuration = 0;
    EaseType XEase = Linear;
    LoopType XLoop = LoopType::None;
    Notification<> OnStartXAxis;
    Notification<> OnCompletedXAxis;

    bool UseYAxis = true;
    float YDelay = 0;
    float YDuration = 0;
    EaseType YEase = Linear;
    LoopType YLoop = LoopType::None;
    Notification<> OnStartYAxis;
    Notification<> OnCompletedYAxis;

    bool UseZAxis = true;
    float ZDelay = 0;
    float ZDuration = 0;
    EaseType ZEase = Linear;
    LoopType ZLoop = LoopType::None;
    Notification<> OnStartZAxis;
    Notification<> OnCompletedZAxis;

    // From -> To on every axis in use, whatever ran before.
    void PlayTween();
    // To -> From on every axis in use, with the same events.
    void ReverseTween();

protected:
    explicit AxisTween(glm::vec3 value) : From(value), To(value) {}
    void AutoPlay() override { PlayTween(); }

    // Puts one axis (0 x, 1 y, 2 z) of the property at a value of its pass.
    virtual void Write(int axis, float value) = 0;

    void Forward() { Run(From, To); }
    void Reverse() { Run(To, From); }

private:
    void Run(glm::vec3 from, glm::vec3 to);
};

}  // namespace tuvik
