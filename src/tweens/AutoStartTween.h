#pragma once
#include "tweens/TweenComponent.h"

namespace tuvik {

// A tween component that can play by itself: once per enable, in the first frame the component runs
// while enabled.
class AutoStartTween : public TweenComponent {
public:
    bool AutoStart = false;
    bool AutoLaunched = false;  // the automatic start has been made since the last enable

protected:
    void OnEnable() override { AutoLaunched = false; }
    void Update() override;

    // What the automatic start calls.
    virtual void AutoPlay() = 0;
};

}  // namespace tuvik
