#include "tweens/AxisTween.h"

namespace tuvik {

void AxisTween::PlayTween() {
    Note("PlayTween");
    Forward();
}

void AxisTween::ReverseTween() {
    Note("ReverseTween");
    Reverse();
}

void AxisTween::Run(glm::vec3 from, glm::vec3 to) {
    struct Lane {
        bool use;
        PassTiming timing;
        Notification<>& started;
        Notification<>& completed;
    };
    const Lane lanes[] = {
        {UseXAxis, {XDelay, XDuration, XEase, XLoop, IgnoreTimeScale}, OnStartXAxis, OnCompletedXAxis},
        {UseYAxis, {YDelay, YDuration, YEase, YLoop, IgnoreTimeScale}, OnStartYAxis, OnCompletedYAxis},
        {UseZAxis, {ZDelay, ZDuration, ZEase, ZLoop, IgnoreTimeScale}, OnStartZAxis, OnCompletedZAxis},
    };
    for (int axis = 0; axis < 3; ++axis) {
        const Lane& lane = lanes[axis];
        if (!lane.use) continue;
        StartPass(1, glm::vec4(from[axis], 0, 0, 0), glm::vec4(to[axis], 0, 0, 0), lane.timing,
                  [this, axis](const glm::vec4& v) { Write(axis, v.x); }, lane.started, lane.completed);
    }
}

}  // namespace tuvik
