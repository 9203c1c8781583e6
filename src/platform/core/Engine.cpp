#include "platform/core/Engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Guard.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoading.h"

namespace tuvik {
namespace {
// Time accumulates in steps of 1/fps, which binary floating point cannot hold exactly: a call due at
// 1 s must not slip to the next frame because 25 × 0.04 came out a hair under 1.
constexpr double kDueSlack = 1e-6;

Engine* runningEngine = nullptr;

// App code speaks seconds as floats, but means the decimal it wrote: 100.12f is 100.1200027 and
// would fall due a frame after 100.12 s. The shortest decimal that reads back as the same float is
// the value meant, taken as a double.
double DecimalSeconds(float seconds) {
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, seconds);
    double value = seconds;
    std::from_chars(text, written.ptr, value);
    return value;
}

std::string Quoted(const GameObject& object) { return "\"" + object.name() + "\""; }
}  // namespace

Engine::Engine(EngineOptions options)
    : fps_(options.fps > 0 ? options.fps : 25),
      previousRunning_(runningEngine),
      sceneManager_(std::make_unique<SceneManager>(*this, options.deterministicLoads)) {
    Random::Seed(options.seed);
    runningEngine = this;
}

Engine::~Engine() {
    // Scenes go first, the newest first and the persistent scene last (their OnDestroy may still
    // reach a system). A hook may create objects or scenes while this runs: those go too.
    while (!scenes_.empty()) {
        auto scene = std::move(scenes_.back());
        scenes_.pop_back();
        scene.reset();
    }
    persistentScene_.reset();
    scenes_.clear();  // a persistent object's OnDestroy may have made one more
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
    routines_.clear();
    systems_.clear();
    sceneManager_.reset();
    if (runningEngine == this) runningEngine = previousRunning_;
}

Engine* Engine::running() { return runningEngine; }

Scene& Engine::CreateScene(std::string name) {
    scenes_.push_back(std::make_unique<Scene>(*this, std::move(name)));
    return *scenes_.back();
}

Scene& Engine::persistentScene() {
    if (!persistentScene_) persistentScene_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad");
    return *persistentScene_;
}

void Engine::DontDestroyOnLoad(GameObject& object) {
    if (object.destroying_) return;
    object.SetParent(nullptr);
    object.scene().MoveTo(object, persistentScene());
}

void Engine::UnloadScene(Scene& scene) {
    if (&scene == persistentScene_.get()) {
        Log::Error("the persistent scene cannot be unloaded");
        return;
    }
    if (std::find(scenesToUnload_.begin(), scenesToUnload_.end(), &scene) == scenesToUnload_.end())
        scenesToUnload_.push_back(&scene);
}

void Engine::SetTimeScale(float scale) {
    if (!std::isfinite(scale)) {
        Log::Error("time scale must be a finite number, not " + std::to_string(scale) + "; it stays " +
                   std::to_string(time_.timeScale));
        return;
    }
    scaledTimeBase_ = time_.time;
    timeScaleFrame_ = time_.frameCount;
    time_.timeScale = scale < 0 ? 0 : scale;
}

void Engine::SetFocus(bool focused) { pendingApplicationEvents_.push_back({true, focused}); }
void Engine::SetPaused(bool paused) { pendingApplicationEvents_.push_back({false, paused}); }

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

template <class Slot>
void Engine::RunSystems(Slot slot) {
    // A system may be installed on first use by another one's slot (a tween started by an ad's
    // close): walked by index, the list may grow under the walk, and a newcomer runs from the next
    // slot on.
    const std::size_t count = systems_.size();
    for (std::size_t i = 0; i < count; ++i) {
        FrameSystem* system = systems_[i].get();
        CallGuarded([&] { (system->*slot)(time_); }, [] { return std::string("a frame system"); });
    }
}

// ---- the frame -------------------------------------------------------------------------------

void Engine::AdvanceTime() {
    time_.frameCount += 1;
    time_.unscaledDeltaTime = 1.0f / static_cast<float>(fps_);
    time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
    // Computed from the frame count rather than summed, so that hours of frames add no rounding.
    time_.unscaledTime = static_cast<double>(time_.frameCount) / fps_;
    time_.time = scaledTimeBase_ + static_cast<double>(time_.frameCount - timeScaleFrame_) * time_.timeScale / fps_;
}

void Engine::Step() {
    AdvanceTime();
    sceneManager_->BeginFrame();
    RunSystems(&FrameSystem::Capture);
    DeliverApplicationEvents();
    RunSystems(&FrameSystem::Input);
    StartPending();
    UpdateAll();
    RunDueInvocations();
    ResumeRoutines();
    RunSystems(&FrameSystem::Animate);
    RunSystems(&FrameSystem::Tween);
    RunSystems(&FrameSystem::Layout);
    RunSystems(&FrameSystem::Mix);
    RunSystems(&FrameSystem::Render);
    CarryOutDestruction();
    sceneManager_->EndFrame();
}

void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

void Engine::DeliverApplicationEvents() {
    auto events = std::move(pendingApplicationEvents_);
    pendingApplicationEvents_.clear();
    for (const auto& e : events)
        ForEachLive([&](Component& c) {
            if (e.focus)
                c.CallHook([&] { c.OnApplicationFocus(e.value); }, "OnApplicationFocus");
            else
                c.CallHook([&] { c.OnApplicationPause(e.value); }, "OnApplicationPause");
        });
}

void Engine::StartPending() {
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto c = components_[i].lock();
        if (c && c->live_ && !c->started_) {
            c->started_ = true;
            c->CallHook([&] { c->Start(); }, "Start");
        }
    }
}

void Engine::UpdateAll() {
    ForEachLive([](Component& c) {
        if (c.started_) c.CallHook([&] { c.Update(); }, "Update");
    });
}

// ---- delayed calls by name -------------------------------------------------------------------
// Pending calls live in a map by id; a min-heap orders them by due time, then scheduling order.
// Cancelling only drops the map entry, and the heap's stale entries are skipped when they surface,
// so scheduling, cancelling and running a call each cost O(log n).

void Engine::Schedule(Component& component, std::string_view name, float delay, float repeat) {
    if (component.destroying_) return;
    if (!component.FindInvokable(name)) {
        Log::Error("Invoke: " + component.gameObject().name() + " has no operation named \"" +
                   std::string(name) + "\"");
        return;
    }
    if (!std::isfinite(delay) || !std::isfinite(repeat)) {
        Log::Error("Invoke: the delay of \"" + std::string(name) + "\" on " + component.gameObject().name() +
                   " must be a finite number of seconds");
        return;
    }
    const InvocationId id = nextInvocationId_++;
    const double due = time_.time + std::max(0.0, DecimalSeconds(delay));
    const double period = repeat < 0 ? -1.0 : DecimalSeconds(repeat);
    invocations_.emplace(id, Invocation{due, nextInvocationOrder_++, component.weak_from_this(),
                                        std::make_shared<const std::string>(name),
                                        period, component.pendingInvocations_.size()});
    component.pendingInvocations_.push_back(id);
    dueQueue_.push({due, invocations_.at(id).order, id});
}

void Engine::Unschedule(InvocationId id) {
    auto it = invocations_.find(id);
    if (it == invocations_.end()) return;
    if (auto target = it->second.target.lock()) {
        // Swap-remove from the target's list, keeping the moved entry's slot right.
        auto& pending = target->pendingInvocations_;
        const std::size_t slot = it->second.slot;
        pending[slot] = pending.back();
        invocations_.at(pending[slot]).slot = slot;
        pending.pop_back();
    }
    invocations_.erase(it);
    // Cancelled entries stay in the heap until they surface; rebuild it when they are most of it.
    if (dueQueue_.size() > 64 && dueQueue_.size() > 4 * invocations_.size()) {
        std::vector<Due> live;
        live.reserve(invocations_.size());
        for (const auto& [key, call] : invocations_) live.push_back({call.due, call.order, key});
        dueQueue_ = decltype(dueQueue_)(std::greater<Due>(), std::move(live));
    }
}

void Engine::Cancel(Component& component, std::string_view name) {
    // Collected first: unscheduling reorders the list being read.
    std::vector<InvocationId> doomed;
    for (InvocationId id : component.pendingInvocations_)
        if (*invocations_.at(id).name == name) doomed.push_back(id);
    for (InvocationId id : doomed) Unschedule(id);
}

void Engine::CancelAll(Component& component) {
    while (!component.pendingInvocations_.empty()) Unschedule(component.pendingInvocations_.back());
}

bool Engine::HasScheduled(const Component& component, std::string_view name) const {
    return std::any_of(component.pendingInvocations_.begin(), component.pendingInvocations_.end(),
                       [&](InvocationId id) { return *invocations_.at(id).name == name; });
}

void Engine::RunDueInvocations() {
    // Calls scheduled from here on (by the calls below) wait for the next frame; a repeating call
    // runs at most once per frame.
    const std::uint64_t firstLater = nextInvocationOrder_;
    const double now = time_.time + kDueSlack;
    while (!dueQueue_.empty() && dueQueue_.top().due <= now) {
        const Due next = dueQueue_.top();
        dueQueue_.pop();
        auto it = invocations_.find(next.id);
        if (it == invocations_.end() || it->second.order != next.order) continue;  // stale
        if (next.order >= firstLater) {
            deferred_.push_back(next);
            continue;
        }
        auto target = it->second.target.lock();
        if (!target || target->destroying_) {
            Unschedule(next.id);
            continue;
        }
        const std::shared_ptr<const std::string> name = it->second.name;
        Invocation& call = it->second;
        if (call.repeat < 0) {
            Unschedule(next.id);
        } else {
            // A call that is late by several periods catches up one period per frame.
            call.due += call.repeat;
            call.order = nextInvocationOrder_++;
            dueQueue_.push({call.due, call.order, next.id});
        }
        if (const auto* operation = target->FindInvokable(*name))
            CallGuarded(*operation, [&] { return "the delayed call \"" + *name + "\" on " + Quoted(target->gameObject()); });
    }
    for (const Due& d : deferred_) dueQueue_.push(d);
    deferred_.clear();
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
    CallGuarded([&] { entry.handle.resume(); }, [&] { return entry.owner->Describe("a routine"); });
    entry.running = false;
    if (entry.handle.done() || entry.stopped) {
        entry.handle.destroy();
        entry.handle = {};
        entry.stopped = true;
        return;
    }
    auto& promise = entry.handle.promise();
    entry.suspendedInFrame = time_.frameCount;
    if (promise.wait == Routine::WaitKind::Seconds) {
        if (std::isfinite(promise.seconds)) {
            entry.due = time_.time + DecimalSeconds(promise.seconds);
        } else {
            Log::Error("a routine's wait must be a finite number of seconds; it goes on in the next frame");
            entry.due = time_.time;
        }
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
            bool holds = false;
            const bool returned = CallGuarded([&] { holds = promise.condition(); },
                                              [&] { return entry.owner->Describe("a routine's wait condition"); });
            entry.running = false;
            if (!returned) entry.stopped = true;  // a condition that throws ends its routine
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

// ---- destruction -----------------------------------------------------------------------------

void Engine::Destroy(GameObject& object) { doomedObjects_.push_back(object.weak_from_this()); }
void Engine::Destroy(Component& component) { doomedComponents_.push_back(component.weak_from_this()); }

void Engine::CarryOutDestruction() {
    if (doomedComponents_.empty() && doomedObjects_.empty() && scenesToUnload_.empty()) return;
    // Hooks run during destruction may doom more; keep going until nothing is left. Every pass
    // marks first and sweeps the owners' lists once, so destroying n things costs O(n).
    while (!doomedComponents_.empty() || !doomedObjects_.empty() || !scenesToUnload_.empty()) {
        auto components = std::move(doomedComponents_);
        doomedComponents_.clear();
        std::vector<std::shared_ptr<GameObject>> owners;
        for (auto& w : components) {
            auto c = w.lock();
            if (!c || c->destroying_) continue;
            c->TearDown();
            owners.push_back(c->owner_->shared_from_this());
        }
        std::sort(owners.begin(), owners.end());
        owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
        for (auto& owner : owners) owner->SweepComponents();

        auto objects = std::move(doomedObjects_);
        doomedObjects_.clear();
        std::vector<Scene*> scenes;
        for (auto& w : objects) {
            auto o = w.lock();
            if (!o || o->destroying_) continue;
            o->TearDown();
            scenes.push_back(&o->scene());
        }
        std::sort(scenes.begin(), scenes.end());
        scenes.erase(std::unique(scenes.begin(), scenes.end()), scenes.end());
        for (Scene* scene : scenes) scene->SweepDestroyed();

        auto unload = std::move(scenesToUnload_);
        scenesToUnload_.clear();
        for (Scene* scene : unload) {
            auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == scene; });
            if (it == scenes_.end()) continue;
            auto doomed = std::move(*it);
            scenes_.erase(it);
            doomed.reset();
        }
    }
    std::erase_if(components_, [](const auto& w) { return w.expired(); });
}

}  // namespace tuvik
