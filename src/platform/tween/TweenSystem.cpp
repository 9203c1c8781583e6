#include "platform/tween/TweenSystem.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/tween/Easing.h"

namespace tuvik {

struct TweenSystem::Running {
    enum class Loop { None, Loop, PingPong };

    Ref<GameObject> target;
    Ref<Component> owner;
    bool shake = false;
    TweenSettings value;
    ShakeSettings shaking;
    EasingCurve curve = nullptr;
    Loop loop = Loop::None;
    bool first = true;     // its first step, in the frame it was started: no time has passed
    bool waiting = true;   // in the delay before a pass
    double remaining = 0;  // of the delay
    double elapsed = 0;    // in the pass
    bool forward = true;   // ping-pong passes alternate
    bool paused = false;
    bool done = false;
    glm::vec3 rest{0.0f};  // a shaken position or scale when the shake started
    glm::quat restRotation{1, 0, 0, 0};

    float delay() const { return shake ? shaking.delay : value.delay; }
    float duration() const { return shake ? shaking.duration : value.duration; }
    bool realTime() const { return shake ? shaking.realTime : value.realTime; }
    // Callbacks go to a live owner only; one may stop this very tween.
    void Call(const std::function<void()>& callback) const {
        if (callback && owner) callback();
    }
};

TweenSystem::TweenSystem(Engine&) {}
TweenSystem::~TweenSystem() = default;

TweenSystem& TweenSystem::Of(Engine& engine) {
    if (auto* system = engine.FindSystem<TweenSystem>()) return *system;
    return engine.AddSystem(std::make_unique<TweenSystem>(engine));
}

void TweenSystem::Start(GameObject& target, Component& owner, TweenSettings settings) {
    auto tween = std::make_unique<Running>();
    tween->target = Ref<GameObject>(target);
    tween->owner = Ref<Component>(owner);
    tween->curve = EasingCurveNamed(settings.ease);
    tween->loop = settings.loop == "loop" ? Running::Loop::Loop
                  : settings.loop == "pingPong" ? Running::Loop::PingPong
                                                : Running::Loop::None;
    settings.width = std::clamp(settings.width, 1, 4);
    tween->remaining = std::max(0.0f, settings.delay);
    tween->value = std::move(settings);
    tweens_.push_back(std::move(tween));
}

void TweenSystem::Shake(GameObject& target, Component& owner, ShakeSettings settings) {
    for (auto& t : tweens_)
        if (t->shake && !t->done && t->target.get() == &target && t->shaking.property == settings.property) {
            Rest(*t);
            t->done = true;
        }
    auto tween = std::make_unique<Running>();
    tween->target = Ref<GameObject>(target);
    tween->owner = Ref<Component>(owner);
    tween->shake = true;
    tween->remaining = std::max(0.0f, settings.delay);
    tween->shaking = std::move(settings);
    tweens_.push_back(std::move(tween));
}

void TweenSystem::Stop(GameObject& target) {
    for (auto& t : tweens_)
        if (!t->done && t->target.get() == &target) {
            if (t->shake) Rest(*t);
            t->done = true;
        }
}

void TweenSystem::Pause(GameObject& target) {
    for (auto& t : tweens_)
        if (t->target.get() == &target) t->paused = true;
}

void TweenSystem::Resume(GameObject& target) {
    for (auto& t : tweens_)
        if (t->target.get() == &target) t->paused = false;
}

int TweenSystem::Count(const GameObject& target) const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [&](const auto& t) {
        return !t->done && t->target.get() == &target;
    }));
}

void TweenSystem::Tween(const Time& time) {
    // Tweens started by callbacks take their first step in this slot too.
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        Running& tween = *tweens_[i];
        if (tween.done || tween.paused) continue;
        if (!tween.target || !tween.owner) {
            if (tween.shake) Rest(tween);
            tween.done = true;
            continue;
        }
        Step(tween, time);
    }
    std::erase_if(tweens_, [](const auto& t) { return t->done; });
}

void TweenSystem::Step(Running& tween, const Time& time) {
    const double dt = tween.first ? 0.0 : tween.realTime() ? time.unscaledDeltaTime : time.deltaTime;
    tween.first = false;
    const auto onStart = [&] {
        if (tween.shake) {
            Transform& t = tween.target->transform();
            tween.rest = tween.shaking.property == ShakeProperty::Position ? t.localPosition : t.localScale;
            tween.restRotation = t.localRotation;
            tween.Call(tween.shaking.onStart);
        } else {
            tween.Call(tween.value.onStart);
        }
    };
    const auto onComplete = [&] { tween.Call(tween.shake ? tween.shaking.onComplete : tween.value.onComplete); };

    if (tween.waiting) {
        tween.remaining -= dt;
        if (tween.remaining > 0) return;
        tween.waiting = false;
        tween.elapsed = std::min<double>(-tween.remaining, tween.duration());
        onStart();
        if (tween.done) return;
    } else {
        tween.elapsed += dt;
    }

    const double duration = tween.duration();
    const bool ended = !(duration > 0) || tween.elapsed >= duration;
    const float k = ended ? 1.0f : static_cast<float>(tween.elapsed / duration);
    if (tween.shake) {
        if (!ended) {
            Transform& t = tween.target->transform();
            glm::vec3 offset;
            for (int axis = 0; axis < 3; ++axis) offset[axis] = Random::Range(-1.0f, 1.0f) * tween.shaking.amount[axis] * (1 - k);
            switch (tween.shaking.property) {
                case ShakeProperty::Position: t.localPosition = tween.rest + offset; break;
                case ShakeProperty::Scale: t.localScale = tween.rest + offset; break;
                case ShakeProperty::Rotation: t.localRotation = tween.restRotation * glm::quat(glm::radians(offset)); break;
            }
            return;
        }
        Rest(tween);
        tween.done = true;
        onComplete();
        return;
    }

    const glm::vec4 from = tween.forward ? tween.value.from : tween.value.to;
    const glm::vec4 to = tween.forward ? tween.value.to : tween.value.from;
    if (!ended) {
        if (tween.value.onUpdate && tween.owner) tween.value.onUpdate(from + (to - from) * tween.curve(k));
        return;
    }
    // The end of a pass is exactly its end value, whatever rounding the blend would leave.
    if (tween.value.onUpdate && tween.owner) tween.value.onUpdate(to);
    if (tween.done) return;
    if (tween.loop == Running::Loop::None) {
        tween.done = true;
        onComplete();
        return;
    }
    if (tween.loop == Running::Loop::PingPong) tween.forward = !tween.forward;
    tween.elapsed = 0;
    if (tween.value.delay > 0) {
        tween.waiting = true;
        tween.remaining = tween.value.delay;
        onComplete();
    } else {
        onStart();  // with no delay the next pass starts at once, before the ended one completes
        if (!tween.done) onComplete();
    }
}

void TweenSystem::Rest(Running& shake) {
    if (!shake.shake || shake.waiting || !shake.target) return;
    Transform& t = shake.target->transform();
    switch (shake.shaking.property) {
        case ShakeProperty::Position: t.localPosition = shake.rest; break;
        case ShakeProperty::Scale: t.localScale = shake.rest; break;
        case ShakeProperty::Rotation: t.localRotation = shake.restRotation; break;
    }
}

}  // namespace tuvik
