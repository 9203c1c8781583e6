#pragma once
#include "tweens/TweenComponent.h"

namespace tuvik {

// A tween component (Base derives from TweenComponent) that can play by itself: once per enable,
// in the first frame the component runs while enabled. The end-value tweens have no such start, so
// it is a layer of its own rather than part of every tween component.
template <class Base>
class AutoStartTween : public Base {
public:
    bool AutoStart = false;
    bool AutoLaunched = false;  // the automatic start has been made since the last enable

protected:
    void OnEnable() override { AutoLaunched = false; }
    void Update() override {
        if (!AutoStart || AutoLaunched) return;
        AutoLaunched = true;
        AutoPlay();
    }

    // What the automatic start calls.
    virtual void AutoPlay() = 0;
};

}  // namespace tuvik
