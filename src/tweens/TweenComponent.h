#pragma once
#include <functional>
#include <string_view>

#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"
#include "tweens/TweenNames.h"

namespace tuvik {

class TweenSystem;
struct TweenSettings;

// One public playing or stopping call on a tween component, for whoever watches them all (the
// headless event log): the object it sits on and the call, written "PlayTween(false)".
struct TweenCallEvent {
    const GameObject& object;
    std::string_view call;
};

// What every tween component shares: the stop of every tween of its object when it is disabled,
// the one point where its public playing and stopping calls are told, and the start of its passes.
// The components do not interpolate: the tween library runs their passes and hands them the values.
class TweenComponent : public Component {
public:
    // Raised for every public playing or stopping call on any tween component (process state).
    static Notification<const TweenCallEvent&> Called;

protected:
    // How one pass is timed: delay, duration, curve, loop mode and whether by the unscaled clock.
    struct PassTiming {
        float delay = 0;
        float duration = 0;
        EaseType ease = Linear;
        LoopType loop = LoopType::None;
        bool realTime = false;
    };
    using Writer = std::function<void(const glm::vec4&)>;

    void OnDisable() override;

    TweenSystem& tweens() const;
    // Every tween of the object, whichever component started it.
    void StopTweens() const;
    void Note(std::string_view operation) const;
    void Note(std::string_view operation, bool flag) const;
    void Note(std::string_view operation, float value) const;  // "PlayTween(2.5)"

    // A pass over the first `width` lanes with `timing`; the callbacks are left to the caller.
    static TweenSettings PassSettings(int width, glm::vec4 from, glm::vec4 to, const PassTiming& timing);
    // A pass of the library on the object over the first `width` lanes, each value handed to
    // `write`, raising `started` when it starts and `completed` when it completes.
    void StartPass(int width, glm::vec4 from, glm::vec4 to, const PassTiming& timing, Writer write,
                   Notification<>& started, Notification<>& completed);
    // Called when a pass completes, before its completion event.
    virtual void Completing() {}

    // A handle to the component a tween writes, with its pointer beside it: a pass writes it every
    // frame, and a handle that has not expired points at a live component, which spares locking the
    // handle at every write.
    template <class T>
    class Cached {
    public:
        T* get() const { return handle_.expired() ? nullptr : raw_; }
        void Set(T* component) {
            handle_ = component;
            raw_ = component;
        }

    private:
        Ref<T> handle_;
        T* raw_ = nullptr;
    };

    // The component of type T on this object, looked up into `cache` whenever it holds none (none
    // found yet, or the one found is gone).
    template <class T>
    T* Find(Cached<T>& cache) const {
        if (T* held = cache.get()) return held;
        cache.Set(gameObject().GetComponent<T>());
        return cache.get();
    }

private:
    void Tell(std::string_view operation, std::string_view arguments) const;
};

}  // namespace tuvik
