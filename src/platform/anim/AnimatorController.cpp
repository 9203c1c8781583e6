#include "platform/anim/AnimatorController.h"

#include <set>

#include "platform/anim/JsonCheck.h"
#include "platform/anim/StateMachineBehaviour.h"
#include "platform/core/Log.h"
#include "platform/storage/Record.h"

namespace tuvik {
namespace {
using namespace JsonCheck;

const char* TypeWord(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Trigger: return "a trigger";
        case AnimatorParameterType::Bool: return "a bool";
        case AnimatorParameterType::Int: return "an int";
        case AnimatorParameterType::Float: return "a float";
    }
    return "?";
}

// The kind of each of a behaviour's settings, by name.
class SettingKinds final : public FieldVisitor {
public:
    enum Kind { Bool, Int, Float, String };
    std::map<std::string, Kind, std::less<>> kinds;
    void operator()(std::string_view name, bool&) override { kinds.emplace(name, Bool); }
    void operator()(std::string_view name, int&) override { kinds.emplace(name, Int); }
    void operator()(std::string_view name, float&) override { kinds.emplace(name, Float); }
    void operator()(std::string_view name, std::string&) override { kinds.emplace(name, String); }
};

}  // namespace

class AnimatorController::Loader {
public:
    explicit Loader(AnimatorController& c) : c_(c) {}

    void Load(const Json& root) {
        Object(root, "", {"parameters", "layers"});
        if (const Json* parameters = Find(root, "parameters")) {
            const Json& list = Array(*parameters, Quote("parameters"));
            for (std::size_t i = 0; i < list.size(); ++i) Parameter(list[i], "parameter " + std::to_string(i + 1));
        }
        const Json& layers = Array(Require(root, "layers", ""), Quote("layers"));
        if (layers.empty()) Fail("", "a controller needs at least one layer");
        std::set<std::string, std::less<>> names;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            Layer(layers[i], "layer " + std::to_string(i + 1));
            if (!names.insert(c_.layers_.back().name).second)
                Fail("", "two layers are named " + Quote(c_.layers_.back().name));
        }
    }

private:
    void Parameter(const Json& j, std::string where) {
        Object(j, where, {"name", "type", "default"});
        std::string name = Name(Require(j, "name", where), Field(where, "name"));
        where = "parameter " + Quote(name);
        if (c_.parameterIndex_.contains(name)) Fail("", "two parameters are named " + Quote(name));
        const std::string type = String(Require(j, "type", where), Field(where, "type"));
        const Json* def = Find(j, "default");
        const std::string defWhere = Field(where, "default");
        AnimatorParameter p{name, AnimatorParameterType::Trigger, false};
        if (type == "trigger") {
            if (def) Fail(where, "a trigger has no default (it starts unset)");
        } else if (type == "bool") {
            p = {name, AnimatorParameterType::Bool, def ? Bool(*def, defWhere) : false};
        } else if (type == "int") {
            p = {name, AnimatorParameterType::Int, def ? Int(*def, defWhere) : 0};
        } else if (type == "float") {
            p = {name, AnimatorParameterType::Float, def ? Float(*def, defWhere) : 0.0f};
        } else {
            Fail(Field(where, "type"), "must be \"trigger\", \"bool\", \"int\" or \"float\", not " + Quote(type));
        }
        c_.parameterIndex_.emplace(name, static_cast<int>(c_.parameters_.size()));
        c_.parameters_.push_back(std::move(p));
    }

    void Layer(const Json& j, std::string where) {
        Object(j, where, {"name", "defaultState", "states", "anyState"});
        AnimatorLayer layer;
        layer.name = Name(Require(j, "name", where), Field(where, "name"));
        where = "layer " + Quote(layer.name);
        const Json& states = Array(Require(j, "states", where), Field(where, "states"));
        if (states.empty()) Fail(where, "a layer needs at least one state");
        // Every state's name first: transitions may lead to states written after them.
        for (std::size_t i = 0; i < states.size(); ++i) {
            const std::string stateWhere = where + ", state " + std::to_string(i + 1);
            const Json& s = Object(states[i], stateWhere, {"name", "clip", "length", "speed", "loop", "behaviours", "transitions"});
            std::string name = Name(Require(s, "name", stateWhere), Field(stateWhere, "name"));
            if (stateIndex_.contains(name)) Fail(where, "two states are named " + Quote(name));
            stateIndex_.emplace(name, static_cast<int>(i));
            layer.states.emplace_back().name = std::move(name);
        }
        const std::string defaultName = String(Require(j, "defaultState", where), Field(where, "defaultState"));
        layer.defaultState = StateIndex(defaultName, Field(where, "defaultState"));
        for (std::size_t i = 0; i < states.size(); ++i) State(states[i], layer.states[i], where + ", state " + Quote(layer.states[i].name));
        if (const Json* any = Find(j, "anyState")) {
            const Json& list = Array(*any, Field(where, "anyState"));
            for (std::size_t i = 0; i < list.size(); ++i)
                layer.anyState.push_back(Transition(list[i], where + ", any-state transition " + std::to_string(i + 1)));
        }
        stateIndex_.clear();
        c_.layers_.push_back(std::move(layer));
    }

    void State(const Json& j, AnimatorState& state, const std::string& where) {
        state.clip = String(Require(j, "clip", where), Field(where, "clip"));
        state.length = Number(Require(j, "length", where), Field(where, "length"));
        if (!(state.length > 0)) Fail(Field(where, "length"), "must be more than 0 seconds");
        if (const Json* speed = Find(j, "speed")) state.speed = NonNegative(*speed, Field(where, "speed"));
        if (const Json* loop = Find(j, "loop")) state.loop = Bool(*loop, Field(where, "loop"));
        state.firstBehaviour = c_.behaviourCount_;
        if (const Json* behaviours = Find(j, "behaviours")) {
            const Json& list = Array(*behaviours, Field(where, "behaviours"));
            for (std::size_t i = 0; i < list.size(); ++i)
                if (auto def = Behaviour(list[i], where + ", behaviour " + std::to_string(i + 1)))
                    state.behaviours.push_back(std::move(*def));
        }
        c_.behaviourCount_ += static_cast<int>(state.behaviours.size());
        if (const Json* transitions = Find(j, "transitions")) {
            const Json& list = Array(*transitions, Field(where, "transitions"));
            for (std::size_t i = 0; i < list.size(); ++i)
                state.transitions.push_back(Transition(list[i], where + ", transition " + std::to_string(i + 1)));
        }
    }

    // Null when the behaviour refuses its settings' values.
    std::optional<AnimatorBehaviourDef> Behaviour(const Json& j, std::string where) {
        Object(j, where, {"type", "settings"});
        AnimatorBehaviourDef def;
        def.type = Name(Require(j, "type", where), Field(where, "type"));
        where += " (" + def.type + ")";
        auto behaviour = BehaviourRegistry::Create(def.type);
        if (!behaviour) Fail(where, "no behaviour type is named " + Quote(def.type));
        const Json empty = Json::object();
        const Json* settings = Find(j, "settings");
        if (!settings) settings = &empty;
        if (!settings->is_object()) Fail(Field(where, "settings"), "must be an object, not " + TypeName(*settings));
        SettingKinds kinds;
        behaviour->Fields(kinds);
        for (const auto& [key, value] : settings->items()) {
            auto it = kinds.kinds.find(key);
            if (it == kinds.kinds.end()) Fail(where, "it has no setting " + Quote(key));
            const std::string at = Field(where, key);
            switch (it->second) {
                case SettingKinds::Bool: Bool(value, at); break;
                case SettingKinds::Int: Int(value, at); break;
                case SettingKinds::Float: Float(value, at); break;
                case SettingKinds::String: String(value, at); break;
            }
        }
        def.settings = settings->dump();
        // The checked settings are applied just as an animator applies them to its instances.
        (void)OverwriteFromJson(*behaviour, def.settings);  // an object: it cannot be refused
        // Values a behaviour cannot work with leave that behaviour out, not the whole controller: the
        // character goes on with every other state and behaviour.
        if (auto checked = behaviour->CheckSettings(c_); !checked) {
            Log::Error("controller " + Quote(c_.name_) + ": " + where + ": " + checked.error() +
                       "; the behaviour is left out");
            return std::nullopt;
        }
        return def;
    }

    AnimatorTransition Transition(const Json& j, const std::string& where) {
        Object(j, where, {"to", "conditions", "exitTime", "duration"});
        AnimatorTransition t{};
        t.destination = StateIndex(String(Require(j, "to", where), Field(where, "to")), Field(where, "to"));
        if (const Json* exit = Find(j, "exitTime")) t.exitTime = NonNegative(*exit, Field(where, "exitTime"));
        if (const Json* duration = Find(j, "duration")) t.duration = static_cast<float>(NonNegative(*duration, Field(where, "duration")));
        if (const Json* conditions = Find(j, "conditions")) {
            const Json& list = Array(*conditions, Field(where, "conditions"));
            for (std::size_t i = 0; i < list.size(); ++i)
                t.conditions.push_back(Condition(list[i], where + ", condition " + std::to_string(i + 1)));
        }
        if (t.conditions.empty() && !t.exitTime)
            Fail(where, "it has neither conditions nor an exit time, so it would be taken in every step");
        return t;
    }

    AnimatorCondition Condition(const Json& j, const std::string& where) {
        Object(j, where, {"parameter", "mode", "threshold"});
        const std::string name = String(Require(j, "parameter", where), Field(where, "parameter"));
        const int index = c_.FindParameter(name);
        if (index < 0) Fail(Field(where, "parameter"), Quote(name) + " is not a parameter of the controller");
        const AnimatorParameter& p = c_.parameters_[static_cast<std::size_t>(index)];
        const std::string mode = String(Require(j, "mode", where), Field(where, "mode"));
        const Json* threshold = Find(j, "threshold");
        const bool truth = p.type == AnimatorParameterType::Trigger || p.type == AnimatorParameterType::Bool;
        AnimatorCondition c{index, AnimatorConditionMode::If, false};
        if (mode == "If" || mode == "IfNot") {
            if (!truth) Fail(where, "mode " + mode + " tests a bool or a trigger, and " + Quote(name) + " is " + TypeWord(p.type));
            if (threshold) Fail(where, "mode " + mode + " takes no threshold");
            c.mode = mode == "If" ? AnimatorConditionMode::If : AnimatorConditionMode::IfNot;
            return c;
        }
        if (mode == "Greater") c.mode = AnimatorConditionMode::Greater;
        else if (mode == "Less") c.mode = AnimatorConditionMode::Less;
        else if (mode == "Equals") c.mode = AnimatorConditionMode::Equals;
        else if (mode == "NotEqual") c.mode = AnimatorConditionMode::NotEqual;
        else Fail(Field(where, "mode"), "must be If, IfNot, Greater, Less, Equals or NotEqual, not " + Quote(mode));
        if (truth) Fail(where, "mode " + mode + " compares an int or a float, and " + Quote(name) + " is " + TypeWord(p.type));
        if (!threshold) Fail(where, "mode " + mode + " needs a threshold");
        const std::string at = Field(where, "threshold");
        if (p.type == AnimatorParameterType::Int) c.threshold = Int(*threshold, at);
        else c.threshold = Float(*threshold, at);
        return c;
    }

    int StateIndex(const std::string& name, const std::string& where) const {
        auto it = stateIndex_.find(name);
        if (it == stateIndex_.end()) Fail(where, Quote(name) + " is not a state of this layer");
        return it->second;
    }

    AnimatorController& c_;
    std::map<std::string, int, std::less<>> stateIndex_;  // the current layer's
};

Result<std::shared_ptr<const AnimatorController>> AnimatorController::FromJson(std::string_view json, std::string name) {
    const std::string prefix = "controller " + Quote(name) + ": ";
    // Checked first by the record serialiser, so that broken JSON reads the same here as in every
    // other JSON text the app takes.
    struct NoFields final : Record {
        void Fields(FieldVisitor&) override {}
    } probe;
    if (auto object = OverwriteFromJson(probe, json); !object) return Error{prefix + object.error()};
    const Json root = Json::parse(json);
    std::shared_ptr<AnimatorController> controller(new AnimatorController);
    controller->name_ = std::move(name);
    try {
        Loader(*controller).Load(root);
    } catch (const LoadError& e) {
        return Error{prefix + e.message};
    }
    return std::shared_ptr<const AnimatorController>(std::move(controller));
}

int AnimatorController::FindParameter(std::string_view name) const {
    auto it = parameterIndex_.find(name);
    return it == parameterIndex_.end() ? -1 : it->second;
}

int AnimatorController::FindState(int layer, std::string_view name) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return -1;
    const auto& states = layers_[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace tuvik
