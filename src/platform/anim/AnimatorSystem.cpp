/*
 * Drives registered animators from the engine clock, holding them weakly so that a destroyed one
 * drops out at the next Animate.
 */
#include "platform/anim/AnimatorSystem.h"

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"

namespace tuvik {

AnimatorSystem& AnimatorSystem::Of(Engine& engine) {
    if (auto* existing = engine.FindSystem<AnimatorSystem>()) return *existing;
    return engine.AddSystem(std::make_unique<AnimatorSystem>(engine.time()));
}

// Starting at the current time keeps the first step from spanning everything before installation.
AnimatorSystem::AnimatorSystem(const Time& now) : previousTime_(now.time) {}

void AnimatorSystem::Register(Animator& animator) { animators_.push_back(animator.weak_from_this()); }

void AnimatorSystem::Animate(const Time& time) {
    const double deltaTime = time.time - previousTime_;
    previousTime_ = time.time;
    std::erase_if(animators_, [](const auto& w) { return w.expired(); });
    // Animators that wake during the walk (a behaviour may create one) start in the next frame.
    const std::size_t count = animators_.size();
    // An index, since Register during a Step may reallocate the vector and invalidate iterators.
    for (std::size_t i = 0; i < count; ++i) {
        auto c = animators_[i].lock();
        if (c && c->isActiveAndEnabled()) static_cast<Animator&>(*c).Step(deltaTime);
    }
}

}  // namespace tuvik
