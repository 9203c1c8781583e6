#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/FrameSystem.h"
#include "platform/core/Ref.h"

namespace tuvik {

class Component;
class Engine;
class GameObject;

// A value tween of the library: from `from` to `to` (one float, a 2- or 3-vector or a colour, in
// the first `width` lanes), a pass of `duration` seconds after `delay`, eased by the named curve
// ("linear", "easeOutBack", ...; see Easing.h) and repeated by the named loop mode ("none",
// "loop", "pingPong"; an unknown one is "none"). Its callbacks reach the component that started it
// for as long as that component lives.
struct TweenSettings {
    int width = 1;
    glm::vec4 from{0.0f}, to{0.0f};
    float delay = 0;
    float duration = 0;
    std::string ease = "linear";
    std::string loop = "none";
    bool realTime = false;  // by the unscaled clock, whatever the time scale
    std::function<void()> onStart;
    std::function<void(const glm::vec4&)> onUpdate;
    std::function<void()> onComplete;
};

// What a shake moves: the object's local position, rotation (degrees per axis) or scale.
enum class ShakeProperty { Position, Rotation, Scale };

struct ShakeSettings {
    ShakeProperty property = ShakeProperty::Position;
    glm::vec3 amount{0.0f};  // the largest offset per axis, at the start
    float delay = 0;
    float duration = 0;
    bool realTime = false;
    std::function<void()> onStart;
    std::function<void()> onComplete;
};

// The tween library, in the tween slot of the frame (after the animators). Semantics, written in
// docs/engine.md: a tween started during a frame takes its first step in that frame's tween slot;
// after its delay comes the start callback, then an update every frame with the eased value, and
// at the end of a pass a last update with exactly the end value, then the completion callback. A
// looping tween waits its delay again before every pass; with no delay the next pass's start comes
// just before the ended pass's completion. A pass of zero length starts, updates once and
// completes in one frame, and a tween crosses at most one pass end a frame.
class TweenSystem final : public FrameSystem {
public:
    static TweenSystem& Of(Engine& engine);

    explicit TweenSystem(Engine& engine);
    ~TweenSystem() override;

    // Tweens run on `target` for `owner`; neither is kept alive by them.
    void Start(GameObject& target, Component& owner, TweenSettings settings);
    // A decaying random offset around the property's value when the shake starts, back on that
    // value when it ends. A second shake of the same property replaces the first, which puts the
    // property back first.
    void Shake(GameObject& target, Component& owner, ShakeSettings settings);

    // Every tween of the object, whoever started it: stopped at once with no further callback (a
    // stopped shake puts its property back at its rest value), paused where it is (the rest of a
    // delay kept) or resumed.
    void Stop(GameObject& target);
    void Pause(GameObject& target);
    void Resume(GameObject& target);

    // Tweens (and shakes) running on the object, paused ones included.
    int Count(const GameObject& target) const;

    void Tween(const Time& time) override;

private:
    struct Running;
    void Step(Running& tween, const Time& time);
    void Begin(Running& tween);  // a pass starts
    void End(Running& tween);    // a pass ends
    void Rest(Running& shake);
    template <class F>
    void ForEach(F&& f);

    // The running tweens lie side by side, so that a frame's steps read them in order. A tween
    // started meanwhile waits in `incoming_` until the slot reaches the end of the list: the list
    // never grows under a callback, which may be running from one of its entries.
    std::vector<Running> tweens_;
    std::vector<Running> incoming_;
    bool ended_ = false;  // a tween has ended since the last sweep of the list
};

}  // namespace tuvik
