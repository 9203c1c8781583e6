#include "platform/anim/Animator.h"

#include <cmath>
#include <limits>

#include "platform/anim/AnimatorSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace tuvik {

struct Animator::LayerRun {
    int state = 0;
    double time = 0;       // normalized
    bool entered = false;  // the current state's enter has run
    int playState = -1;    // a Play request for the next step, or -1
    double playTime = 0;
    AnimatorStateInfo info;  // of the current state; behaviours get it by reference
};

// One assignment of a controller. A step holds its own reference, so a callback that assigns
// another controller leaves the instances it is running in alive until it returns.
struct Animator::Run {
    std::shared_ptr<const AnimatorController> controller;
    std::vector<AnimatorValue> parameters;
    std::vector<std::unique_ptr<StateMachineBehaviour>> behaviours;  // layer, state, behaviour order
    std::vector<LayerRun> layers;

    const AnimatorState& State(int layer, int state) const {
        return controller->layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    }
};

namespace {

template <class T>
bool Compare(AnimatorConditionMode mode, T value, T threshold) {
    switch (mode) {
        case AnimatorConditionMode::Greater: return value > threshold;
        case AnimatorConditionMode::Less: return value < threshold;
        case AnimatorConditionMode::Equals: return value == threshold;
        case AnimatorConditionMode::NotEqual: return value != threshold;
        default: return false;
    }
}

// The loader has matched every condition's mode and threshold to its parameter's type.
bool Holds(const AnimatorCondition& c, const AnimatorValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return c.mode == AnimatorConditionMode::If ? *b : !*b;
    if (const int* i = std::get_if<int>(&value)) return Compare(c.mode, *i, std::get<int>(c.threshold));
    return Compare(c.mode, std::get<float>(value), std::get<float>(c.threshold));
}

// Normalized time grows without bound; past float's range it reads as infinity (a plain cast would
// be undefined behaviour).
float Narrow(double value) {
    constexpr double max = std::numeric_limits<float>::max();
    if (value > max) return std::numeric_limits<float>::infinity();
    if (value < -max) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// Within a microsecond of the exit time counts as there, as the engine's due times do: the time in
// a state is a sum of frame times, which need not add up to the length's decimal exactly.
bool Reached(double normalizedTime, double exitTime, const AnimatorState& s) {
    constexpr double slackSeconds = 1e-6;
    return (exitTime - normalizedTime) * s.length <= slackSeconds * s.speed;
}

const char* CallbackName(int callback) {
    static const char* const names[] = {"OnStateEnter", "OnStateUpdate", "OnStateExit"};
    return names[callback];
}

}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::Awake() { AnimatorSystem::Of(engine()).Register(*this); }

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    if (!controller_) {
        run_.reset();
        return;
    }
    auto run = std::make_shared<Run>();
    run->controller = controller_;
    for (const auto& p : controller_->parameters()) run->parameters.push_back(p.defaultValue);
    run->behaviours.reserve(static_cast<std::size_t>(controller_->behaviourCount()));
    for (const auto& layer : controller_->layers()) {
        for (const auto& state : layer.states) {
            for (const auto& def : state.behaviours) {
                // The registry never forgets a type, and loading the controller created this one.
                auto behaviour = BehaviourRegistry::Create(def.type);
                (void)OverwriteFromJson(*behaviour, def.settings);  // checked when the controller was loaded
                run->behaviours.push_back(std::move(behaviour));
            }
        }
        LayerRun l;
        l.state = layer.defaultState;
        const AnimatorState& s = layer.states[static_cast<std::size_t>(layer.defaultState)];
        l.info = {s.name, s.clip, 0, static_cast<float>(s.length), static_cast<float>(s.speed), s.loop};
        run->layers.push_back(std::move(l));
    }
    run_ = std::move(run);
}

const std::shared_ptr<const AnimatorController>& Animator::controller() const { return controller_; }

const std::vector<std::unique_ptr<StateMachineBehaviour>>& Animator::Behaviours() const {
    static const std::vector<std::unique_ptr<StateMachineBehaviour>> none;
    return run_ ? run_->behaviours : none;
}

// ---- parameters ------------------------------------------------------------------------------

void Animator::Set(std::string_view name, AnimatorParameterType type, AnimatorValue value) {
    if (!run_) return;
    const int index = controller_->FindParameter(name);
    if (index < 0) return;
    const AnimatorParameter& p = controller_->parameters()[static_cast<std::size_t>(index)];
    if (p.type != type) return;
    run_->parameters[static_cast<std::size_t>(index)] = value;
    if (ParameterSet.HasListeners()) ParameterSet.Raise({*this, p.name, type, value});
}

const AnimatorValue* Animator::Get(std::string_view name) const {
    if (!run_) return nullptr;
    const int index = controller_->FindParameter(name);
    return index < 0 ? nullptr : &run_->parameters[static_cast<std::size_t>(index)];
}

void Animator::SetTrigger(std::string_view name) { Set(name, AnimatorParameterType::Trigger, true); }
void Animator::ResetTrigger(std::string_view name) { Set(name, AnimatorParameterType::Trigger, false); }
void Animator::SetBool(std::string_view name, bool value) { Set(name, AnimatorParameterType::Bool, value); }
void Animator::SetInteger(std::string_view name, int value) { Set(name, AnimatorParameterType::Int, value); }
void Animator::SetFloat(std::string_view name, float value) { Set(name, AnimatorParameterType::Float, value); }

bool Animator::GetBool(std::string_view name) const {
    const AnimatorValue* v = Get(name);
    const bool* b = v ? std::get_if<bool>(v) : nullptr;
    return b && *b;
}
int Animator::GetInteger(std::string_view name) const {
    const AnimatorValue* v = Get(name);
    const int* i = v ? std::get_if<int>(v) : nullptr;
    return i ? *i : 0;
}
float Animator::GetFloat(std::string_view name) const {
    const AnimatorValue* v = Get(name);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : 0.0f;
}

// ---- states ----------------------------------------------------------------------------------

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    auto refuse = [&](const std::string& why) {
        Log::Error("animator on \"" + gameObject().name() + "\": " + why);
    };
    std::string quoted(1, '"');  // appended: g++ 12 warns wrongly about "\"" + std::string(...)
    quoted.append(stateName);
    quoted += '"';
    if (!run_) return refuse("Play(" + quoted + ") without a controller");
    const int state = controller_->FindState(layer, stateName);
    if (state < 0) {
        return refuse("controller \"" + controller_->name() + "\" has no state " + quoted + " in layer " +
                      std::to_string(layer));
    }
    if (!std::isfinite(normalizedTime)) return refuse("Play(" + quoted + ") at a normalized time that is not a number");
    LayerRun& l = run_->layers[static_cast<std::size_t>(layer)];
    l.playState = state;
    l.playTime = normalizedTime;
}

int Animator::layerCount() const { return run_ ? static_cast<int>(run_->layers.size()) : 0; }

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const LayerRun& l = run_->layers[static_cast<std::size_t>(layer)];
    AnimatorStateInfo info = l.info;
    info.normalizedTime = Narrow(l.time);
    return info;
}

// ---- the step --------------------------------------------------------------------------------

void Animator::Step(double deltaTime) {
    const std::shared_ptr<Run> run = run_;
    if (!run) return;
    for (int layer = 0; layer < static_cast<int>(run->layers.size()); ++layer)
        if (!StepLayer(*run, layer, deltaTime)) return;
}

bool Animator::StepLayer(Run& run, int layer, double deltaTime) {
    LayerRun& l = run.layers[static_cast<std::size_t>(layer)];
    if (l.playState >= 0) {
        const int target = l.playState;
        l.playState = -1;
        if (l.entered && !Exit(run, layer)) return false;
        return Enter(run, layer, target, l.playTime);
    }
    if (!l.entered) return Enter(run, layer, l.state, l.time);

    const AnimatorState& state = run.State(layer, l.state);
    l.time += deltaTime * state.speed / state.length;
    if (const AnimatorTransition* t = FindTransition(run, layer)) {
        for (const auto& c : t->conditions)
            if (run.controller->parameters()[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
                run.parameters[static_cast<std::size_t>(c.parameter)] = false;
        if (!Exit(run, layer)) return false;
        return Enter(run, layer, t->destination, 0);
    }
    return CallBehaviours(run, layer, Callback::Update);
}

const AnimatorTransition* Animator::FindTransition(const Run& run, int layer) const {
    const LayerRun& l = run.layers[static_cast<std::size_t>(layer)];
    const AnimatorState& state = run.State(layer, l.state);
    auto taken = [&](const AnimatorTransition& t) {
        if (t.exitTime && !Reached(l.time, *t.exitTime, state)) return false;
        for (const auto& c : t.conditions)
            if (!Holds(c, run.parameters[static_cast<std::size_t>(c.parameter)])) return false;
        return true;
    };
    for (const auto& t : run.controller->layers()[static_cast<std::size_t>(layer)].anyState)
        if (taken(t)) return &t;
    for (const auto& t : state.transitions)
        if (taken(t)) return &t;
    return nullptr;
}

bool Animator::Enter(Run& run, int layer, int state, double normalizedTime) {
    LayerRun& l = run.layers[static_cast<std::size_t>(layer)];
    const AnimatorState& s = run.State(layer, state);
    l.state = state;
    l.time = normalizedTime;
    l.entered = true;
    l.info.name = s.name;
    l.info.clip = s.clip;
    l.info.length = static_cast<float>(s.length);
    l.info.speed = static_cast<float>(s.speed);
    l.info.loop = s.loop;
    if (StateEntered.HasListeners()) {
        StateEntered.Raise({*this, layer, s.name});
        if (run_.get() != &run) return false;
    }
    return CallBehaviours(run, layer, Callback::Enter);
}

bool Animator::Exit(Run& run, int layer) { return CallBehaviours(run, layer, Callback::Exit); }

bool Animator::CallBehaviours(Run& run, int layer, Callback callback) {
    LayerRun& l = run.layers[static_cast<std::size_t>(layer)];
    const AnimatorState& state = run.State(layer, l.state);
    l.info.normalizedTime = Narrow(l.time);
    for (std::size_t i = 0; i < state.behaviours.size(); ++i) {
        StateMachineBehaviour& b = *run.behaviours[static_cast<std::size_t>(state.firstBehaviour) + i];
        CallGuarded(
            [&] {
                switch (callback) {
                    case Callback::Enter: b.OnStateEnter(*this, l.info, layer); break;
                    case Callback::Update: b.OnStateUpdate(*this, l.info, layer); break;
                    case Callback::Exit: b.OnStateExit(*this, l.info, layer); break;
                }
            },
            [&] {
                return std::string(CallbackName(static_cast<int>(callback))) + " of " + state.behaviours[i].type +
                       " in state \"" + state.name + "\" on \"" + gameObject().name() + "\"";
            });
        if (run_.get() != &run) return false;
    }
    return true;
}

}  // namespace tuvik
