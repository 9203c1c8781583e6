#include "platform/tween/TweenSystem.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/tween/Easing.h"

namespace tuvik {

// What every frame's step reads comes first and is small, so that thousands of tweens stay cheap;
// the callbacks of pass ends and the shake's values follow.
struct TweenSystem::Running {
    enum class Loop : std::uint8_t { None, Loop, PingPong };

    bool done = false;
    bool paused = false;
    bool shake = false;
    bool first = true;     // its first step, in the frame it was started: no time has passed
    bool waiting = true;   // in the delay before a pass
    bool forward = true;   // ping-pong passes alternate
    bool realTime = false;
    Loop loop = Loop::None;
    EasingCurve curve = nullptr;
    float delay = 0;
    float duration = 0;
    double remaining = 0;  // of the delay
    double elapsed = 0;    // in the pass
    glm::vec4 from{0.0f}, to{0.0f};
    Ref<GameObject> target;
    const GameObject* object;  // the target, told apart from others without locking its handle
    Ref<Component> owner;
    std::function<void(const glm::vec4&)> onUpdate;

    std::function<void()> onStart;
    std::function<void()> onComplete;
    ShakeProperty property = ShakeProperty::Position;
    glm::vec3 amount{0.0f};
    glm::vec3 rest{0.0f};  // a shaken position or scale when the shake started
    glm::quat restRotation{1, 0, 0, 0};

    Running(GameObject& target, Component& owner, float delay, float duration, bool realTime)
        : realTime(realTime), delay(delay), duration(duration), remaining(std::max(0.0f, delay)), target(target),
          object(&target), owner(owner) {}
    bool On(const GameObject& o) const { return object == &o && target; }
    // Most steps are the middle of a pass: one blend and one update. Anything else is left to Step.
    bool StepMiddle(const Time& time) {
        if (first || waiting || shake) return false;
        const double next = elapsed + (realTime ? time.unscaledDeltaTime : time.deltaTime);
        const double length = duration;
        if (!(length > 0 && next < length)) return false;
        elapsed = next;
        Update(static_cast<float>(next / length));
        return true;
    }
    void Update(float k) const {
        const glm::vec4& a = forward ? from : to;
        const glm::vec4& b = forward ? to : from;
        if (onUpdate && owner) onUpdate(a + (b - a) * curve(k));
    }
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

template <class F>
void TweenSystem::ForEach(F&& f) {
    for (auto& t : tweens_) f(t);
    for (auto& t : incoming_) f(t);
}

void TweenSystem::Start(GameObject& target, Component& owner, TweenSettings settings) {
    Running& tween = incoming_.emplace_back(target, owner, settings.delay, settings.duration, settings.realTime);
    tween.curve = EasingCurveNamed(settings.ease);
    tween.loop = settings.loop == "loop" ? Running::Loop::Loop
                 : settings.loop == "pingPong" ? Running::Loop::PingPong
                                               : Running::Loop::None;
    tween.from = settings.from;
    tween.to = settings.to;
    tween.onStart = std::move(settings.onStart);
    tween.onUpdate = std::move(settings.onUpdate);
    tween.onComplete = std::move(settings.onComplete);
}

void TweenSystem::Shake(GameObject& target, Component& owner, ShakeSettings settings) {
    ForEach([&](Running& t) {
        if (t.shake && !t.done && t.On(target) && t.property == settings.property) {
            Rest(t);
            t.done = true;
            ended_ = true;
        }
    });
    Running& tween = incoming_.emplace_back(target, owner, settings.delay, settings.duration, settings.realTime);
    tween.shake = true;
    tween.property = settings.property;
    tween.amount = settings.amount;
    tween.onStart = std::move(settings.onStart);
    tween.onComplete = std::move(settings.onComplete);
}

void TweenSystem::Stop(GameObject& target) {
    ForEach([&](Running& t) {
        if (!t.done && t.On(target)) {
            if (t.shake) Rest(t);
            t.done = true;
            ended_ = true;
        }
    });
}

void TweenSystem::Pause(GameObject& target) {
    ForEach([&](Running& t) {
        if (t.On(target)) t.paused = true;
    });
}

void TweenSystem::Resume(GameObject& target) {
    ForEach([&](Running& t) {
        if (t.On(target)) t.paused = false;
    });
}

int TweenSystem::Count(const GameObject& target) const {
    const auto on = [&](const Running& t) { return !t.done && t.On(target); };
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), on) +
                            std::count_if(incoming_.begin(), incoming_.end(), on));
}

// Steps in the middle of a pass are made by the slot's loop itself; the rest is out of the way.
void TweenSystem::Step(Running& tween, const Time& time) {
    const double dt = tween.first ? 0.0 : tween.realTime ? time.unscaledDeltaTime : time.deltaTime;
    tween.first = false;
    if (tween.waiting) {
        tween.remaining -= dt;
        if (tween.remaining > 0) return;
        tween.waiting = false;
        tween.elapsed = std::min<double>(-tween.remaining, tween.duration);
        Begin(tween);
        if (tween.done) return;
    } else {
        tween.elapsed += dt;
    }

    const double duration = tween.duration;
    if (!(duration > 0) || tween.elapsed >= duration) {
        End(tween);
        return;
    }
    const float k = static_cast<float>(tween.elapsed / duration);
    if (tween.shake) {
        Transform& t = tween.target->transform();
        glm::vec3 offset;
        for (int axis = 0; axis < 3; ++axis) offset[axis] = Random::Range(-1.0f, 1.0f) * tween.amount[axis] * (1 - k);
        switch (tween.property) {
            case ShakeProperty::Position: t.localPosition = tween.rest + offset; break;
            case ShakeProperty::Scale: t.localScale = tween.rest + offset; break;
            case ShakeProperty::Rotation: t.localRotation = tween.restRotation * glm::quat(glm::radians(offset)); break;
        }
        return;
    }
    tween.Update(k);
}

void TweenSystem::Begin(Running& tween) {
    if (tween.shake) {
        Transform& t = tween.target->transform();
        tween.rest = tween.property == ShakeProperty::Position ? t.localPosition : t.localScale;
        tween.restRotation = t.localRotation;
    }
    tween.Call(tween.onStart);
}

void TweenSystem::End(Running& tween) {
    if (tween.shake) {
        Rest(tween);
        tween.done = true;
        tween.Call(tween.onComplete);
        return;
    }
    // The end of a pass is exactly its end value, whatever rounding the blend would leave.
    if (tween.onUpdate && tween.owner) tween.onUpdate(tween.forward ? tween.to : tween.from);
    if (tween.done) return;
    if (tween.loop == Running::Loop::None) {
        tween.done = true;
        tween.Call(tween.onComplete);
        return;
    }
    if (tween.loop == Running::Loop::PingPong) tween.forward = !tween.forward;
    tween.elapsed = 0;
    if (tween.delay > 0) {
        tween.waiting = true;
        tween.remaining = tween.delay;
        tween.Call(tween.onComplete);
    } else {
        Begin(tween);  // with no delay the next pass starts at once, before the ended one completes
        if (!tween.done) tween.Call(tween.onComplete);
    }
}

void TweenSystem::Tween(const Time& time) {
    // Tweens started by callbacks take their first step in this slot too.
    bool ended = false;
    for (std::size_t i = 0;; ++i) {
        if (i == tweens_.size()) {
            if (incoming_.empty()) break;
            tweens_.insert(tweens_.end(), std::make_move_iterator(incoming_.begin()),
                           std::make_move_iterator(incoming_.end()));
            incoming_.clear();
        }
        Running& tween = tweens_[i];
        if (!tween.done) {
            // A paused tween whose object or owner is gone ends too, or it would stay for ever.
            if (!tween.target || !tween.owner) {
                if (tween.shake) Rest(tween);
                tween.done = true;
            } else if (!tween.paused && !tween.StepMiddle(time)) {
                Step(tween, time);
            }
        }
        ended = ended || tween.done;
    }
    if (ended || ended_) std::erase_if(tweens_, [](const Running& t) { return t.done; });
    ended_ = false;
}

void TweenSystem::Rest(Running& shake) {
    if (!shake.shake || shake.waiting || !shake.target) return;
    Transform& t = shake.target->transform();
    switch (shake.property) {
        case ShakeProperty::Position: t.localPosition = shake.rest; break;
        case ShakeProperty::Scale: t.localScale = shake.rest; break;
        case ShakeProperty::Rotation: t.localRotation = shake.restRotation; break;
    }
}

}  // namespace tuvik
