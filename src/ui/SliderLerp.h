#pragma once
#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"

namespace tuvik {

class Slider;

// Fills the slider of its object up to a target, over a time or at a speed, and tells finishLerp
// `timeToFinish` seconds after the frame that finds the slider there. The slider only moves up: a
// target at or below its value finishes at once (after that wait), and a target beyond its
// maximum finishes at the maximum. While it runs the fill owns the slider's value.
class SliderLerp : public Component {
public:
    float timeLerpInSeconds = 0;  // a fill from 0 to the target takes this long
    float speedLerp = 0;          // slider units a second, when there is no time
    float timeToFinish = 0;       // seconds between reaching the target and finishLerp
    Notification<> finishLerp;

    // A target above 0 starts the fill; 0 or less tells finishLerp at once. With neither a time
    // nor a speed above 0 the fill jumps to the target in one frame, with an error line.
    void init(float value);

protected:
    void Awake() override;
    void Update() override;

private:
    void launchAction() { finishLerp.Raise(); }
    // This frame's step towards the target: over the time, at the speed, or all of it.
    float Step(float value) const;

    float targetValue = 0;
    // Where the fill has got to, unrounded: a whole-numbers slider rounds each frame's small step
    // away, so the fill climbs by this and writes it to the slider every frame.
    float level = 0;
    Ref<Slider> slider_;
    bool isEnable = false;
    bool isTime = true;  // the fill goes by the time, not the speed
};

}  // namespace tuvik
