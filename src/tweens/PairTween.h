#pragma once
#include "tweens/ValueTween.h"

namespace tuvik {

// A tween between two values of one to four floats (V is float or a glm vector): a forward pass
// runs between the ends the member gives, a reverse pass the other way, each behind the side test
// of ValueTween, and every value of a pass goes to the member's Write.
template <class V>
class PairTween : public ValueTween {
protected:
    // The ends of a forward pass, read when a pass is started.
    virtual V ForwardFrom() const = 0;
    virtual V ForwardTo() const = 0;
    // Puts the property at a value of a pass.
    virtual void Write(V value) = 0;
    // Right after a pass was started.
    virtual void PassStarted() {}

    void Forward(bool force) {
        if (!ForwardAllowed(force)) return;
        RunForward(width, Lanes(ForwardFrom()), Lanes(ForwardTo()), Writes());
        PassStarted();
    }
    void Reverse(bool force, Notification<>& started, Notification<>& completed) {
        if (!ReverseAllowed(force)) return;
        RunReverse(width, Lanes(ForwardTo()), Lanes(ForwardFrom()), Writes(), started, completed);
        PassStarted();
    }
    // Back when played in, forward otherwise.
    void Toggle(Notification<>& started, Notification<>& completed) {
        if (Played)
            Reverse(false, started, completed);
        else
            Forward(false);
    }

private:
    static constexpr int width = sizeof(V) / sizeof(float);

    static glm::vec4 Lanes(V value) {
        if constexpr (width == 1) {
            return {value, 0, 0, 0};
        } else {
            glm::vec4 lanes(0.0f);
            for (int i = 0; i < width; ++i) lanes[i] = value[i];
            return lanes;
        }
    }
    Writer Writes() {
        return [this](const glm::vec4& lanes) {
            if constexpr (width == 1)
                Write(lanes.x);
            else
                Write(V(lanes));
        };
    }
};

}  // namespace tuvik
