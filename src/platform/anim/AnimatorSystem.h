#pragma once
#include <memory>
#include <vector>

#include "platform/core/FrameSystem.h"

namespace tuvik {

class Animator;
class Component;
class Engine;

// Steps every live animator once per frame, in the Animate slot, with the frame's deltaTime, in
// the order the animators woke. Installed on first use.
class AnimatorSystem final : public FrameSystem {
public:
    static AnimatorSystem& Of(Engine& engine);
    explicit AnimatorSystem(const Time& now);

    void Animate(const Time& time) override;

private:
    friend class Animator;
    void Register(Animator& animator);

    std::vector<std::weak_ptr<Component>> animators_;
    // The frame's deltaTime is taken as the change of the engine's exact time (a double computed
    // from the frame count) rather than the float, so that states end on the frame their length says.
    double previousTime_;
};

}  // namespace tuvik
