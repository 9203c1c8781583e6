#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/RoomCapture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace tuvik {
namespace {
// Time accumulates in steps of 1/fps, which binary floating point cannot hold exactly: a call due at
// 1 s must not slip to the next frame because 25 × 0.04 came out a hair under 1.
constexpr double kDueSlack = 1e-6;

// Frames of output audio that belong to engine frame n, so that the sum over frames is exact.
int AudioFramesOf(int frame, int fps) {
    auto edge = [&](std::int64_t n) { return n * Engine::kOutputRate / fps; };
    return static_cast<int>(edge(frame) - edge(frame - 1));
}
}  // namespace

Engine::Engine(EngineOptions options) : fps_(options.fps > 0 ? options.fps : 25) {
    Random::Seed(options.seed);
    auto capture = options.microphone ? std::move(options.microphone) : RoomCapture::Silence(fps_);
    microphone_ = std::make_unique<Microphone>(std::move(capture), time_);
}

Engine::~Engine() {
    // Objects go first (their OnDestroy may still reach the mixer); then nothing runs any more.
    for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it) it->reset();
    scenes_.clear();
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
    routines_.clear();
}

Scene& Engine::CreateScene(std::string name) {
    scenes_.push_back(std::make_unique<Scene>(*this, std::move(name)));
    return *scenes_.back();
}

AudioMixer& Engine::mixer() {
    if (!mixer_) mixer_ = std::make_unique<AudioMixer>(kOutputRate);
    return *mixer_;
}

void Engine::SetAudioListener(std::function<void(std::span<const float>)> listener) {
    audioListener_ = std::move(listener);
}

void Engine::SetFocus(bool focused) {
    pendingApplicationEvents_.push_back([this, focused] {
        ForEachLive([&](Component& c) { c.OnApplicationFocus(focused); });
    });
}

void Engine::SetPaused(bool paused) {
    pendingApplicationEvents_.push_back([this, paused] {
        ForEachLive([&](Component& c) { c.OnApplicationPause(paused); });
    });
}

void Engine::Register(const std::shared_ptr<Component>& component) {
    component->creationIndex_ = nextCreationIndex_++;
    components_.push_back(component);
}

template <class F>
void Engine::ForEachLive(F&& f) {
    // Components added while we walk wait for the next walk.
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto c = components_[i].lock();
        if (c && c->live_) f(*c);
    }
}

// ---- the frame -------------------------------------------------------------------------------

void Engine::Step() {
    time_.frameCount += 1;
    time_.unscaledDeltaTime = 1.0f / static_cast<float>(fps_);
    time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
    time_.unscaledTime += 1.0 / fps_;
    time_.time += (1.0 / fps_) * time_.timeScale;

    microphone_->BeginFrame(time_.frameCount);
    DeliverApplicationEvents();
    StartPending();
    UpdateAll();
    RunDueInvocations();
    ResumeRoutines();
    MixAudio();
    CarryOutDestruction();
}

void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

void Engine::DeliverApplicationEvents() {
    auto events = std::move(pendingApplicationEvents_);
    pendingApplicationEvents_.clear();
    for (auto& e : events) e();
}

void Engine::StartPending() {
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto c = components_[i].lock();
        if (c && c->live_ && !c->started_) {
            c->started_ = true;
            c->Start();
        }
    }
}

void Engine::UpdateAll() {
    ForEachLive([](Component& c) {
        if (c.started_) c.Update();
    });
}

// ---- delayed calls by name -------------------------------------------------------------------

void Engine::Schedule(Component& component, std::string_view name, float delay, float repeat) {
    if (!component.FindInvokable(name)) {
        Log::Error("Invoke: " + component.gameObject().name() + " has no operation named \"" +
                   std::string(name) + "\"");
        return;
    }
    invocations_.push_back({time_.time + std::max(0.0f, delay), nextInvocationOrder_++,
                            component.weak_from_this(), &component, std::string(name), repeat});
}

void Engine::Cancel(const Component& component, std::string_view name) {
    std::erase_if(invocations_, [&](const Invocation& i) { return i.key == &component && i.name == name; });
}

void Engine::CancelAll(const Component& component) {
    std::erase_if(invocations_, [&](const Invocation& i) { return i.key == &component; });
}

bool Engine::HasScheduled(const Component& component, std::string_view name) const {
    return std::any_of(invocations_.begin(), invocations_.end(),
                       [&](const Invocation& i) { return i.key == &component && i.name == name; });
}

void Engine::RunDueInvocations() {
    struct Due {
        double due;
        std::uint64_t order;
    };
    std::vector<Due> due;
    for (const auto& i : invocations_)
        if (i.due <= time_.time + kDueSlack) due.push_back({i.due, i.order});
    std::sort(due.begin(), due.end(),
              [](const Due& a, const Due& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });

    for (const Due& d : due) {
        // An earlier call of this frame may have cancelled or destroyed this one's target.
        auto it = std::find_if(invocations_.begin(), invocations_.end(),
                               [&](const Invocation& i) { return i.order == d.order; });
        if (it == invocations_.end()) continue;
        auto target = it->target.lock();
        if (!target || target->destroying_) {
            invocations_.erase(it);
            continue;
        }
        std::string name = it->name;
        if (it->repeat < 0) {
            invocations_.erase(it);
        } else {
            // A call that is late by several periods catches up one period per frame.
            it->due += it->repeat;
            it->order = nextInvocationOrder_++;
        }
        if (const auto* call = target->FindInvokable(name)) (*call)();
    }
}

// ---- routines --------------------------------------------------------------------------------

RoutineId Engine::Launch(Component& owner, Routine routine) {
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    entry->handle = routine.Release();
    entry->owner = &owner;
    RoutineEntry& e = *entry;
    routines_.push_back(std::move(entry));
    Resume(e);
    return e.id;
}

void Engine::Resume(RoutineEntry& entry) {
    entry.running = true;
    entry.handle.resume();
    entry.running = false;
    auto& promise = entry.handle.promise();
    entry.suspendedInFrame = time_.frameCount;
    if (promise.wait == Routine::WaitKind::Seconds) entry.due = time_.time + promise.seconds;
    if (entry.handle.done() || entry.stopped) {
        entry.handle.destroy();
        entry.handle = {};
        entry.stopped = true;
    }
}

void Engine::Stop(RoutineId id) {
    for (auto& r : routines_) {
        if (r->id != id || r->stopped) continue;
        r->stopped = true;
        // A routine that is running now (it stopped itself) is destroyed once it suspends.
        if (!r->running && r->handle) {
            r->handle.destroy();
            r->handle = {};
        }
    }
}

void Engine::StopAll(const Component& owner) {
    for (auto& r : routines_)
        if (r->owner == &owner && !r->stopped) Stop(r->id);
}

bool Engine::RoutineDue(RoutineEntry& entry) {
    // Nothing resumes in the frame in which it began to wait.
    if (entry.suspendedInFrame >= time_.frameCount) return false;
    auto& promise = entry.handle.promise();
    switch (promise.wait) {
        case Routine::WaitKind::NextFrame: return true;
        case Routine::WaitKind::Seconds: return time_.time + kDueSlack >= entry.due;
        case Routine::WaitKind::Until: {
            entry.running = true;  // the condition may stop this very routine
            bool holds = promise.condition();
            entry.running = false;
            return holds;
        }
        case Routine::WaitKind::None: return true;
    }
    return true;
}

void Engine::ResumeRoutines() {
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineEntry& entry = *routines_[i];
        if (entry.stopped) continue;
        const bool due = RoutineDue(entry);
        if (entry.stopped) {
            if (entry.handle) entry.handle.destroy();
            entry.handle = {};
            continue;
        }
        if (due) Resume(entry);
    }
    std::erase_if(routines_, [](const auto& r) { return r->stopped; });
}

// ---- audio -----------------------------------------------------------------------------------

void Engine::RegisterAudioSource(AudioSource& source) { audioSources_.push_back(source.weak_from_this()); }

void Engine::MixAudio() {
    const int frames = AudioFramesOf(time_.frameCount, fps_);
    std::erase_if(audioSources_, [](const auto& w) { return w.expired(); });
    if (!mixer_) {
        if (audioListener_) {
            silence_.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
            audioListener_(silence_);
        }
        return;
    }
    for (auto& w : audioSources_)
        if (auto c = w.lock()) static_cast<AudioSource&>(*c).PushSettings();
    auto out = mixer_->Render(frames);
    if (audioListener_) audioListener_(out);
}

// ---- destruction -----------------------------------------------------------------------------

void Engine::Destroy(GameObject& object) { doomedObjects_.push_back(object.weak_from_this()); }
void Engine::Destroy(Component& component) { doomedComponents_.push_back(component.weak_from_this()); }

void Engine::CarryOutDestruction() {
    // Hooks run during destruction may doom more; keep going until nothing is left.
    while (!doomedComponents_.empty() || !doomedObjects_.empty()) {
        auto components = std::move(doomedComponents_);
        doomedComponents_.clear();
        for (auto& w : components) {
            auto c = w.lock();
            if (!c || c->destroying_) continue;
            c->destroying_ = true;
            c->Refresh();
            c->CancelInvoke();
            if (c->awoken_) c->OnDestroy();
            std::erase(c->owner_->components_, c);
        }
        auto objects = std::move(doomedObjects_);
        doomedObjects_.clear();
        for (auto& w : objects) {
            auto o = w.lock();
            if (!o || o->destroying_) continue;
            o->TearDown();
            o->scene().Remove(*o);
        }
    }
    std::erase_if(components_, [](const auto& w) { return w.expired(); });
}

}  // namespace tuvik
