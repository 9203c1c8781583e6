#pragma once
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Notification.h"

namespace tuvik {

class TweenSystem;

// One public playing or stopping call on a tween component, for whoever watches them all (the
// headless event log): the object it sits on and the call, written "PlayTween(false)".
struct TweenCallEvent {
    const GameObject& object;
    std::string_view call;
};

// What every tween component shares: the automatic start, made once per enable in the first frame
// the component runs while enabled, and the stop of every tween of its object when it is disabled.
// The components do not interpolate: the tween library runs their passes and hands them the values.
class TweenComponent : public Component {
public:
    bool AutoStart = false;
    bool AutoLaunched = false;  // the automatic start has been made since the last enable

    // Raised for every public playing or stopping call on any tween component (process state).
    static Notification<const TweenCallEvent&> Called;

protected:
    void OnEnable() override { AutoLaunched = false; }
    void Update() override;
    void OnDisable() override;

    // What the automatic start calls.
    virtual void AutoPlay() = 0;

    TweenSystem& tweens() const;
    // Every tween of the object, whichever component started it.
    void StopTweens() const;
    void Note(std::string_view operation) const;
    void Note(std::string_view operation, bool flag) const;
};

}  // namespace tuvik
