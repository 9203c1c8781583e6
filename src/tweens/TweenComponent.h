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

// What every tween component shares: the stop of every tween of its object when it is disabled,
// and the one point where its public playing and stopping calls are told. The components do not
// interpolate: the tween library runs their passes and hands them the values.
class TweenComponent : public Component {
public:
    // Raised for every public playing or stopping call on any tween component (process state).
    static Notification<const TweenCallEvent&> Called;

protected:
    void OnDisable() override;

    TweenSystem& tweens() const;
    // Every tween of the object, whichever component started it.
    void StopTweens() const;
    void Note(std::string_view operation) const;
    void Note(std::string_view operation, bool flag) const;
    void Note(std::string_view operation, float value) const;  // "PlayTween(2.5)"

private:
    void Tell(std::string_view operation, std::string_view arguments) const;
};

}  // namespace tuvik
