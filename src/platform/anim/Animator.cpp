#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/AnimatorSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"

namespace tuvik {

struct Animator::LayerRun {
    int state = 0;
    double time = 0;       // normalized
    bool entered = false;  // the current state's enter has run
    int playState = -1;    // a Play request for the next step, or -1
    double playTime = 0;
    AnimatorStateInfo info;  // of the current state; behaviours get it by reference
    // The state a transition left, whose pose fades out over `fadeDuration` seconds (0: gone after
    // one step, so that what only it animated goes back to rest), or -1.
    int fadeState = -1;
    double fadeTime = 0;  // its normalized time, going on as it fades
    double fadeElapsed = 0;
    double fadeDuration = 0;
    // Play seconds (the clip's time before it wraps) up to which the current state's clip events
    // have been called.
    double eventsUpTo = 0;
};

// One assignment of a controller. A step holds its own reference, so a callback that assigns
// another controller leaves the instances it is running in alive until it returns.
struct Animator::Run {
    std::shared_ptr<const AnimatorController> controller;
    // In the order of the controller's parameters, because conditions refer to them by index.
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
    // A trigger is stored as a bool too and is tested here. For a bool, every mode other than If
    // is taken as its opposite.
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
    // The seconds left are (exitTime - normalizedTime) * length / speed; both sides are multiplied
    // by speed so that a speed of 0 divides nothing. With length 2 and speed 1, a time of
    // 0.9999999 against an exit at 1 leaves 2e-7 s, which is within the slack.
    return (exitTime - normalizedTime) * s.length <= slackSeconds * s.speed;
}

// Within a microsecond of the animator's time of an event counts as there, as for exit times.
double EventSlack(const AnimatorState& s) { return 1e-6 * std::max(1.0, s.speed); }

// A step that crosses more passes of a looping clip than this calls the events of this many.
constexpr int kMaxEventPasses = 64;

const char* CallbackName(int callback) {
    static const char* const names[] = {"OnStateEnter", "OnStateUpdate", "OnStateExit"};
    return names[callback];
}

}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::Awake() { AnimatorSystem::Of(engine()).Register(*this); }

// Starts over each time, even with the controller already assigned: parameters go back to their
// defaults and the behaviours are made anew. Null leaves the animator without a run; setters then
// do nothing and getters give false or 0.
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
                // Appended in the order the states are walked, which CallBehaviours relies on when
                // it adds an index to firstBehaviour.
                run->behaviours.push_back(std::move(behaviour));
            }
        }
        LayerRun l;
        l.state = layer.defaultState;
        const AnimatorState& s = layer.states[static_cast<std::size_t>(layer.defaultState)];
        // Filled in now so that the state can be asked about before the first step; entered stays
        // false, and that step enters it.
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
    // A name the controller lacks, or one of another type, is ignored without a message.
    if (p.type != type) return;
    run_->parameters[static_cast<std::size_t>(index)] = value;
    // Raised after the value is stored, so a listener reading the parameter gets the new one.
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

// Also reads a trigger, which is a bool underneath: true from when it is set until it is reset or
// a transition uses it.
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
    // Only a request, kept per layer: a second Play before the step replaces the first, and the
    // current state does not change until then.
    LayerRun& l = run_->layers[static_cast<std::size_t>(layer)];
    l.playState = state;
    l.playTime = normalizedTime;
}

int Animator::layerCount() const { return run_ ? static_cast<int>(run_->layers.size()) : 0; }

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const LayerRun& l = run_->layers[static_cast<std::size_t>(layer)];
    AnimatorStateInfo info = l.info;
    // The time in info is brought up to date only when behaviours are called, so it is taken from
    // the layer here.
    info.normalizedTime = Narrow(l.time);
    return info;
}

// ---- the step --------------------------------------------------------------------------------

void Animator::Step(double deltaTime) {
    // While this reference lives, no new Run can have the same address, which the comparisons with
    // run_ depend on.
    const std::shared_ptr<Run> run = run_;
    if (!run) return;
    // Layers go in order and share the parameters. When one reports that the controller was
    // replaced, the rest of the step is dropped, the pose with it, and the new run waits for the
    // next step.
    for (int layer = 0; layer < static_cast<int>(run->layers.size()); ++layer)
        if (!StepLayer(*run, layer, deltaTime)) return;
    if (clips_) ApplyPose(*run);
}

bool Animator::StepLayer(Run& run, int layer, double deltaTime) {
    LayerRun& l = run.layers[static_cast<std::size_t>(layer)];
    const auto fadeFrom = [&](double duration) {
        l.fadeState = l.state;
        l.fadeTime = l.time;
        l.fadeElapsed = 0;
        l.fadeDuration = duration;
    };
    if (l.playState >= 0) {
        const int target = l.playState;
        l.playState = -1;
        l.fadeState = -1;
        if (l.entered) fadeFrom(0);
        if (l.entered && !Exit(run, layer)) return false;
        return Enter(run, layer, target, l.playTime);
    }
    if (!l.entered) return Enter(run, layer, l.state, l.time);

    const AnimatorState& state = run.State(layer, l.state);
    l.time += deltaTime * state.speed / state.length;
    if (l.fadeState >= 0) {
        const AnimatorState& fading = run.State(layer, l.fadeState);
        l.fadeTime += deltaTime * fading.speed / fading.length;
        l.fadeElapsed += deltaTime;
    }
    if (!CallEvents(run, layer, false)) return false;
    if (const AnimatorTransition* t = FindTransition(run, layer)) {
        for (const auto& c : t->conditions)
            if (run.controller->parameters()[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
                run.parameters[static_cast<std::size_t>(c.parameter)] = false;
        fadeFrom(t->duration);
        if (!Exit(run, layer)) return false;
        return Enter(run, layer, t->destination, 0);
    }
    return CallBehaviours(run, layer, Callback::Update);
}

const AnimatorTransition* Animator::FindTransition(const Run& run, int layer) const {
    const LayerRun& l = run.layers[static_cast<std::size_t>(layer)];
    const AnimatorState& state = run.State(layer, l.state);
    auto taken = [&](const AnimatorTransition& t) {
        // The time is unwrapped, so an exit time of 1.5 is met halfway through the second play
        // and, as time goes forward, stays met.
        if (t.exitTime && !Reached(l.time, *t.exitTime, state)) return false;
        for (const auto& c : t.conditions)
            if (!Holds(c, run.parameters[static_cast<std::size_t>(c.parameter)])) return false;
        return true;
    };
    // Transitions from any state come before the state's own, and in each list the first that can
    // be taken wins. One with neither exit time nor conditions is taken straight away.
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
    return CallBehaviours(run, layer, Callback::Enter) && CallEvents(run, layer, true);
}

bool Animator::Exit(Run& run, int layer) { return CallBehaviours(run, layer, Callback::Exit); }

bool Animator::CallEvents(Run& run, int layer, bool entering) {
    LayerRun& l = run.layers[static_cast<std::size_t>(layer)];
    const AnimatorState& s = run.State(layer, l.state);
    const std::shared_ptr<const ClipSet> clips = clips_;  // an event may replace the set
    const AnimationClip* clip = clipEvents_ && clips ? clips->Find(s.clip) : nullptr;
    const double length = clip ? clip->length() : 0;
    const bool loop = s.loop && length > 0;
    // A state that does not loop holds its clip at the end: what lies there is called once.
    double at = std::max(0.0, l.time * s.length);
    if (clip && !loop) at = std::min(at, length);
    const double slack = EventSlack(s);
    const double from = entering ? at - slack : l.eventsUpTo;
    const double to = at + slack;
    l.eventsUpTo = to;
    if (!clip || clip->events.empty() || !std::isfinite(to)) return true;

    const double firstPass = loop ? std::max(0.0, std::floor(from / length)) : 0;
    const double lastPass = loop ? std::floor(to / length) : 0;
    for (int n = 0; n < kMaxEventPasses && firstPass + n <= lastPass; ++n) {
        for (const AnimationEvent& e : clip->events) {
            const double point = (firstPass + n) * length + e.time;
            if (point > to || point < from || (point == from && !entering)) continue;
            const int heard = gameObject().CallInvokables(e.function, [&] {
                return "the animation event \"" + e.function + "\" of clip \"" + clip->name + "\" on \"" +
                       gameObject().name() + "\"";
            });
            if (heard == 0 && unheard_.insert(clip->name + '\n' + e.function).second) {
                Log::Error("animator on \"" + gameObject().name() + "\": clip \"" + clip->name + "\" calls \"" + e.function +
                           "\", which no component of the object has");
            }
            if (run_.get() != &run) return false;
        }
    }
    return true;
}

bool Animator::CallBehaviours(Run& run, int layer, Callback callback) {
    LayerRun& l = run.layers[static_cast<std::size_t>(layer)];
    const AnimatorState& state = run.State(layer, l.state);
    l.info.normalizedTime = Narrow(l.time);
    // A behaviour that calls Play changes only the layer's request, so the state looped over stays
    // the same throughout.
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

// ---- poses ----------------------------------------------------------------------------------

// The clip set bound to the hierarchy. Each property a clip animates (an object's translation,
// rotation, scale or blend-shape weights, an interface element's sprite or colour) is a slot, with
// its value at rest (when bound) and room for what each step computes, so that a step allocates
// nothing. A sprite slot's value is its sprite's place in `sprites`.
struct Animator::Pose {
    struct Slot {
        Ref<GameObject> object;
        AnimationPath path;
        int width;
        std::size_t offset;  // into the value arrays
    };
    struct Clip {
        const AnimationClip* clip;
        std::vector<int> slots;  // per channel, or -1 when its object is missing
        std::vector<std::vector<float>> sprites;  // per channel: a sprite channel's names' places in `sprites`
    };

    std::vector<Slot> slots;
    std::vector<Clip> clips;  // in the set's order
    std::map<std::string, int, std::less<>> byName;
    std::vector<float> rest, from, to, sample;
    std::vector<unsigned char> marks;  // per slot: 1 from the fading state, 2 from the current one, 4 stepped
    std::vector<int> touched;
    // Each sprite a slot may show, one object a name (the one shown at rest kept as it is), so that
    // a step that writes the sprite already shown changes nothing.
    std::vector<std::shared_ptr<const Sprite>> sprites;
    std::vector<Graphic*> written;  // the graphics whose properties this step wrote

    const Clip* Find(std::string_view name) const {
        const auto it = byName.find(name);
        return it == byName.end() ? nullptr : &clips[static_cast<std::size_t>(it->second)];
    }
};

namespace {

void Descendants(GameObject& object, std::map<std::string, GameObject*, std::less<>>& byName) {
    for (GameObject* child : object.children()) {
        byName.emplace(child->name(), child);  // the first of a name, depth first, as Scene::Find
        Descendants(*child, byName);
    }
}

// The place of `sprite` among the pose's sprites (one of that name, else added).
float SpritePlace(std::vector<std::shared_ptr<const Sprite>>& sprites, const std::shared_ptr<const Sprite>& sprite) {
    const auto same = [&](const std::shared_ptr<const Sprite>& s) { return s == sprite || (s && sprite && s->name == sprite->name); };
    const auto found = std::find_if(sprites.begin(), sprites.end(), same);
    if (found != sprites.end()) return static_cast<float>(found - sprites.begin());
    sprites.push_back(sprite);
    return static_cast<float>(sprites.size() - 1);
}

void Read(GameObject& object, AnimationPath path, int width, float* out, std::vector<std::shared_ptr<const Sprite>>& sprites) {
    const Transform& t = object.transform();
    switch (path) {
        case AnimationPath::Translation: std::copy(&t.localPosition.x, &t.localPosition.x + 3, out); break;
        case AnimationPath::Scale: std::copy(&t.localScale.x, &t.localScale.x + 3, out); break;
        case AnimationPath::Rotation:
            out[0] = t.localRotation.x, out[1] = t.localRotation.y, out[2] = t.localRotation.z, out[3] = t.localRotation.w;
            break;
        case AnimationPath::Weights: {
            const auto* skin = object.GetComponent<SkinnedMeshRenderer>();
            for (int k = 0; k < width; ++k) out[k] = skin ? skin->GetBlendShapeWeight(k) / 100.0f : 0.0f;
            break;
        }
        case AnimationPath::Sprite: {
            const auto* image = object.GetComponent<Image>();
            out[0] = SpritePlace(sprites, image ? image->sprite() : nullptr);
            break;
        }
        case AnimationPath::Color: {
            const auto* graphic = object.GetComponent<Graphic>();
            const glm::vec4 color = graphic ? graphic->color : glm::vec4(1.0f);
            std::copy(&color.x, &color.x + 4, out);
            break;
        }
    }
}

// Writes the value; the graphic whose property it wrote, or null.
Graphic* Write(GameObject& object, AnimationPath path, int width, const float* v,
               const std::vector<std::shared_ptr<const Sprite>>& sprites) {
    Transform& t = object.transform();
    switch (path) {
        case AnimationPath::Translation: t.localPosition = {v[0], v[1], v[2]}; break;
        case AnimationPath::Scale: t.localScale = {v[0], v[1], v[2]}; break;
        case AnimationPath::Rotation: t.localRotation = glm::normalize(glm::quat(v[3], v[0], v[1], v[2])); break;
        case AnimationPath::Weights:
            if (auto* skin = object.GetComponent<SkinnedMeshRenderer>())
                for (int k = 0; k < width; ++k) skin->SetBlendShapeWeight(k, v[k] * 100.0f);
            break;
        case AnimationPath::Sprite: {
            auto* image = object.GetComponent<Image>();
            if (!image || !(v[0] >= 0 && v[0] < static_cast<float>(sprites.size()))) return nullptr;
            image->SetSprite(sprites[static_cast<std::size_t>(v[0])]);
            return image;
        }
        case AnimationPath::Color: {
            auto* graphic = object.GetComponent<Graphic>();
            if (!graphic) return nullptr;
            graphic->color = {v[0], v[1], v[2], v[3]};
            return graphic;
        }
    }
    return nullptr;
}

// a toward b by w: rotations slerped (the shorter way), everything else straight. A sprite, or a
// value a step channel keys (a choice, such as which picture his eyes show), is one or the other:
// the one faded to from halfway, never one of the choices in between.
void Blend(AnimationPath path, bool stepped, int width, const float* a, const float* b, float w, float* out) {
    if (stepped || path == AnimationPath::Sprite) {
        std::copy_n(w < 0.5f ? a : b, width, out);
        return;
    }
    if (path == AnimationPath::Rotation) {
        const glm::quat q = glm::slerp(glm::quat(a[3], a[0], a[1], a[2]), glm::quat(b[3], b[0], b[1], b[2]), w);
        out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
        return;
    }
    for (int i = 0; i < width; ++i) out[i] = a[i] + (b[i] - a[i]) * w;
}

}  // namespace

void Animator::SetClips(std::shared_ptr<const ClipSet> clips) {
    clips_ = std::move(clips);
    pose_.reset();
    clipEvents_ = clips_ && std::any_of(clips_->clips.begin(), clips_->clips.end(), [](const AnimationClip& c) { return !c.events.empty(); });
}

// Needed when objects below have been added, replaced or renamed, as names are looked up only
// while binding. Rest values are then read afresh, from whatever the objects hold at the next
// ApplyPose.
void Animator::RebindPose() { pose_.reset(); }

void Animator::ApplyPose(Run& run) {
    if (!pose_) {
        pose_ = std::make_unique<Pose>();
        Pose& p = *pose_;
        std::map<std::string, GameObject*, std::less<>> objects;
        Descendants(gameObject(), objects);
        std::map<std::pair<GameObject*, AnimationPath>, int> slotOf;
        for (const AnimationClip& clip : clips_->clips) {
            Pose::Clip bound{&clip, {}, {}};
            for (const AnimationChannel& c : clip.channels) {
                std::vector<float>& places = bound.sprites.emplace_back();
                for (const std::string& name : c.sprites) places.push_back(SpritePlace(p.sprites, std::make_shared<const Sprite>(Sprite{name})));
                const auto found = objects.find(c.target);
                int slot = -1;
                if (found != objects.end()) {
                    const auto [it, added] = slotOf.try_emplace({found->second, c.path}, static_cast<int>(p.slots.size()));
                    if (added) {
                        p.slots.push_back({Ref<GameObject>(found->second), c.path, c.width, p.rest.size()});
                        p.rest.resize(p.rest.size() + static_cast<std::size_t>(c.width));
                        Read(*found->second, c.path, c.width, p.rest.data() + p.slots.back().offset, p.sprites);
                    }
                    if (p.slots[static_cast<std::size_t>(it->second)].width == c.width) slot = it->second;
                }
                bound.slots.push_back(slot);
            }
            p.byName.emplace(clip.name, static_cast<int>(p.clips.size()));
            p.clips.push_back(std::move(bound));
        }
        p.written.reserve(p.slots.size());
        p.from.resize(p.rest.size());
        p.to.resize(p.rest.size());
        p.marks.resize(p.slots.size());
        std::size_t widest = 0;
        for (const auto& slot : p.slots) widest = std::max(widest, static_cast<std::size_t>(slot.width));
        p.sample.resize(widest);
    }
    Pose& p = *pose_;

    // Samples a state's clip into `into`, marking the slots it sets.
    const auto sample = [&](int layer, int state, double normalizedTime, std::vector<float>& into, unsigned char mark) {
        const AnimatorState& s = run.State(layer, state);
        const Pose::Clip* bound = p.Find(s.clip);
        if (!bound) return;
        const double time = bound->clip->ClipTime(normalizedTime * s.length, s.loop);
        for (std::size_t c = 0; c < bound->slots.size(); ++c) {
            const int slot = bound->slots[c];
            if (slot < 0) continue;
            float* value = into.data() + p.slots[static_cast<std::size_t>(slot)].offset;
            bound->clip->channels[c].Sample(time, value);
            // A key that names no sprite (a channel made in code without its names) shows none.
            if (const auto& places = bound->sprites[c]; !places.empty())
                value[0] = value[0] >= 0 && value[0] < static_cast<float>(places.size()) ? places[static_cast<std::size_t>(value[0])] : -1;
            if (!p.marks[static_cast<std::size_t>(slot)]) p.touched.push_back(slot);
            p.marks[static_cast<std::size_t>(slot)] |= mark;
            if (bound->clip->channels[c].interpolation == AnimationInterpolation::Step) p.marks[static_cast<std::size_t>(slot)] |= 4;
        }
    };

    for (int layer = 0; layer < static_cast<int>(run.layers.size()); ++layer) {
        LayerRun& l = run.layers[static_cast<std::size_t>(layer)];
        if (!l.entered) continue;
        float w = 1;  // of the current state against the fading one
        if (l.fadeState >= 0) {
            if (l.fadeDuration > 0) w = static_cast<float>(std::min(1.0, l.fadeElapsed / l.fadeDuration));
            sample(layer, l.fadeState, l.fadeTime, p.from, 1);
        }
        sample(layer, l.state, l.time, p.to, 2);
        for (int slot : p.touched) {
            const Pose::Slot& s = p.slots[static_cast<std::size_t>(slot)];
            const unsigned char mark = p.marks[static_cast<std::size_t>(slot)];
            p.marks[static_cast<std::size_t>(slot)] = 0;
            GameObject* object = s.object.get();
            if (!object) continue;
            const float* rest = p.rest.data() + s.offset;
            const float* from = mark & 1 ? p.from.data() + s.offset : rest;
            const float* to = mark & 2 ? p.to.data() + s.offset : rest;
            const float* value = to;
            if (l.fadeState >= 0) {
                Blend(s.path, (mark & 4) != 0, s.width, from, to, w, p.sample.data());
                value = p.sample.data();
            }
            if (Graphic* graphic = Write(*object, s.path, s.width, value, p.sprites);
                graphic && std::find(p.written.begin(), p.written.end(), graphic) == p.written.end())
                p.written.push_back(graphic);
        }
        p.touched.clear();
        if (l.fadeState >= 0 && w >= 1) l.fadeState = -1;
    }
    // Told after every layer has written, so that each hears once a step and sees the step's last
    // values; only the live ones, as of their drawing state. A graphic destroyed by one of them goes
    // at the frame's end, but one that gives the animator other clips ends this pose.
    for (std::size_t i = 0; i < p.written.size(); ++i) {
        if (p.written[i]->isActiveAndEnabled()) p.written[i]->OnAnimatedPropertiesApplied();
        if (pose_.get() != &p) return;
    }
    p.written.clear();
}

}  // namespace tuvik
