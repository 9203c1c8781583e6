#pragma once
#include <coroutine>
#include <functional>
#include <utility>

namespace tuvik {

// A routine across frames is a C++20 coroutine returning Routine, started with
// Component::StartRoutine. It runs at once up to its first wait, then resumes in the routine step of
// a later frame. Waits: `co_await NextFrame{}`, `co_await Seconds{s}` (scaled time),
// `co_await Until{condition}`. A condition is evaluated when the wait begins (going straight on if
// it holds) and then once per frame; the routine goes on in the frame in which it holds.
struct NextFrame {};
struct Seconds {
    float seconds;
};
struct Until {
    std::function<bool()> condition;
};

class Routine {
public:
    enum class WaitKind { None, NextFrame, Seconds, Until };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        float seconds = 0;          // requested by a Seconds wait; the engine turns it into a due time
        std::function<bool()> condition;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // The engine resumes every routine through its guard, which names the routine's component
        // in the error line; the routine then counts as finished.
        void unhandled_exception() { throw; }

        struct Awaiter {
            bool ready;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(NextFrame) {
            wait = WaitKind::NextFrame;
            return {false};
        }
        Awaiter await_transform(Seconds s) {
            wait = WaitKind::Seconds;
            seconds = s.seconds;
            return {false};
        }
        Awaiter await_transform(Until until) {
            if (until.condition()) return {true};
            wait = WaitKind::Until;
            condition = std::move(until.condition);
            return {false};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Hands the coroutine over to the engine's scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

}  // namespace tuvik
