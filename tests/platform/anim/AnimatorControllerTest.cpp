#include "platform/anim/AnimatorController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/Animator.h"
#include "platform/anim/StateMachineBehaviour.h"
#include "platform/anim/AnimatorTesting.h"
#include "platform/core/Log.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {

// A behaviour with a setting of each kind, which refuses a negative count.
class Tagged : public StateMachineBehaviour {
public:
    std::string tag = "none";
    int count = 1;
    float weight = 0.5f;
    bool flag = false;
    void Fields(FieldVisitor& v) override {
        v("tag", tag);
        v("count", count);
        v("weight", weight);
        v("flag", flag);
    }
    Result<void> CheckSettings(const AnimatorController&) const override {
        if (count < 0) return Error{"count must not be negative"};
        return {};
    }
};

class AnimatorControllerTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        BehaviourRegistry::Register<Tagged>("Tagged");
    }
};

constexpr const char* kFull = R"({
  "parameters": [
    {"name": "Go", "type": "trigger"},
    {"name": "Happy", "type": "bool", "default": true},
    {"name": "Variant", "type": "int", "default": -3},
    {"name": "Speed", "type": "float", "default": 1.5}
  ],
  "layers": [
    {"name": "Base", "defaultState": "Idle",
     "states": [
       {"name": "Walk", "clip": "walk", "length": 0.5, "speed": 2, "loop": true},
       {"name": "Idle", "clip": "idle", "length": 2,
        "behaviours": [{"type": "Tagged", "settings": {"tag": "idle", "count": 4, "weight": 0.25, "flag": true}},
                       {"type": "Tagged"}],
        "transitions": [
          {"to": "Walk", "conditions": [{"parameter": "Go", "mode": "If"},
                                        {"parameter": "Variant", "mode": "Greater", "threshold": 2},
                                        {"parameter": "Speed", "mode": "Less", "threshold": 0.5}],
           "duration": 0.25},
          {"to": "Walk", "exitTime": 0.75}
        ]}
     ],
     "anyState": [{"to": "Idle", "conditions": [{"parameter": "Happy", "mode": "IfNot"}]}]},
    {"name": "Face", "defaultState": "Blink",
     "states": [{"name": "Blink", "clip": "blink", "length": 0.2, "behaviours": [{"type": "Tagged", "settings": {"tag": "face"}}]}]}
  ]
})";

TEST_F(AnimatorControllerTest, LoadsEverythingWritten) {
    auto c = test::LoadController(kFull, "home");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name(), "home");
    ASSERT_EQ(c->parameters().size(), 4u);
    EXPECT_EQ(c->parameters()[0].type, AnimatorParameterType::Trigger);
    EXPECT_EQ(c->parameters()[0].defaultValue, AnimatorValue(false));
    EXPECT_EQ(c->parameters()[1].defaultValue, AnimatorValue(true));
    EXPECT_EQ(c->parameters()[2].defaultValue, AnimatorValue(-3));
    EXPECT_EQ(c->parameters()[3].defaultValue, AnimatorValue(1.5f));
    EXPECT_EQ(c->FindParameter("Speed"), 3);
    EXPECT_EQ(c->FindParameter("speed"), -1);

    ASSERT_EQ(c->layers().size(), 2u);
    const AnimatorLayer& base = c->layers()[0];
    EXPECT_EQ(base.defaultState, 1);
    EXPECT_EQ(c->FindState(0, "Walk"), 0);
    EXPECT_EQ(c->FindState(1, "Walk"), -1);
    EXPECT_EQ(c->FindState(2, "Blink"), -1);
    const AnimatorState& walk = base.states[0];
    EXPECT_EQ(walk.clip, "walk");
    EXPECT_EQ(walk.length, 0.5f);
    EXPECT_EQ(walk.speed, 2.0f);
    EXPECT_TRUE(walk.loop);
    const AnimatorState& idle = base.states[1];
    EXPECT_EQ(idle.speed, 1.0f);
    EXPECT_FALSE(idle.loop);
    ASSERT_EQ(idle.transitions.size(), 2u);
    const AnimatorTransition& first = idle.transitions[0];
    EXPECT_EQ(first.destination, 0);
    EXPECT_FALSE(first.exitTime);
    EXPECT_EQ(first.duration, 0.25f);
    ASSERT_EQ(first.conditions.size(), 3u);
    EXPECT_EQ(first.conditions[1].mode, AnimatorConditionMode::Greater);
    EXPECT_EQ(first.conditions[1].threshold, AnimatorValue(2));
    EXPECT_EQ(first.conditions[2].threshold, AnimatorValue(0.5f));
    EXPECT_EQ(idle.transitions[1].exitTime, 0.75f);
    ASSERT_EQ(base.anyState.size(), 1u);
    EXPECT_EQ(base.anyState[0].conditions[0].mode, AnimatorConditionMode::IfNot);
    EXPECT_EQ(c->behaviourCount(), 3);
    EXPECT_EQ(c->layers()[1].states[0].firstBehaviour, 2);

    // The settings reach the instances an animator creates; omitted ones keep their defaults.
    auto& animator = scene.CreateObject("o").AddComponent<Animator>();
    animator.SetController(c);
    auto tagged = animator.GetBehaviours<Tagged>();
    ASSERT_EQ(tagged.size(), 3u);
    EXPECT_EQ(tagged[0]->tag, "idle");
    EXPECT_EQ(tagged[0]->count, 4);
    EXPECT_EQ(tagged[0]->weight, 0.25f);
    EXPECT_TRUE(tagged[0]->flag);
    EXPECT_EQ(tagged[1]->tag, "none");
    EXPECT_EQ(tagged[1]->count, 1);
    EXPECT_EQ(tagged[2]->tag, "face");
}

// A one-layer controller around one state, for the cases below.
std::string WithState(const std::string& state, const std::string& parameters = "[]") {
    return R"({"parameters": )" + parameters + R"(, "layers": [{"name": "L", "defaultState": "S", "states": [)" + state +
           R"(, {"name": "T", "clip": "t", "length": 1}]}]})";
}

struct Broken {
    std::string json;
    std::string error;
};

TEST_F(AnimatorControllerTest, ABrokenControllerIsOneErrorSayingWhatAndWhere) {
    const std::string ints = R"([{"name": "N", "type": "int"}, {"name": "B", "type": "bool"}, {"name": "F", "type": "float"}])";
    auto withTransition = [&](const std::string& t) {
        return WithState(R"({"name": "S", "clip": "s", "length": 1, "transitions": [)" + t + "]}", ints);
    };
    const Broken cases[] = {
        {"", "not valid JSON: "},
        {"{\"layers\": [", "not valid JSON: "},
        {"[]", "the JSON is an array, not an object"},
        {R"({"layers": [], "extra": 1})", "unknown key \"extra\" (known: parameters, layers)"},
        {R"({"parameters": []})", "missing \"layers\""},
        {R"({"layers": []})", "a controller needs at least one layer"},
        {R"({"layers": {}})", "\"layers\": must be an array, not an object"},
        {R"({"layers": [{"name": "L", "defaultState": "S", "states": []}]})",
         "layer \"L\": a layer needs at least one state"},
        {R"({"layers": [{"name": "", "defaultState": "S", "states": []}]})", "layer 1, \"name\": must not be empty"},
        {R"({"layers": [{"name": "L", "defaultState": "S", "states": [{"name": "S", "clip": "s", "length": 1}]},
                        {"name": "L", "defaultState": "S", "states": [{"name": "S", "clip": "s", "length": 1}]}]})",
         "two layers are named \"L\""},
        {R"({"layers": [{"name": "L", "defaultState": "X", "states": [{"name": "S", "clip": "s", "length": 1}]}]})",
         "layer \"L\", \"defaultState\": \"X\" is not a state of this layer"},
        {R"({"layers": [{"name": "L", "states": [{"name": "S", "clip": "s", "length": 1}]}]})",
         "layer \"L\": missing \"defaultState\""},
        {WithState(R"({"name": "T", "clip": "s", "length": 1})"), "layer \"L\": two states are named \"T\""},
        {WithState(R"({"name": "S", "length": 1})"), "layer \"L\", state \"S\": missing \"clip\""},
        {WithState(R"({"name": "S", "clip": "s", "length": 0})"), "layer \"L\", state \"S\", \"length\": must be more than 0 seconds"},
        {WithState(R"({"name": "S", "clip": "s", "length": "1"})"), "layer \"L\", state \"S\", \"length\": must be a number within float's range, not \"1\""},
        {WithState(R"({"name": "S", "clip": "s", "length": 1e39})"), "\"length\": must be a number within float's range, not 1e+39"},
        {WithState(R"({"name": "S", "clip": "s", "length": [[1]]})"), "\"length\": must be a number within float's range, not an array"},
        {WithState(R"({"name": "S", "clip": "s", "length": 1, "speed": -1})"), "state \"S\", \"speed\": must not be negative"},
        {WithState(R"({"name": "S", "clip": "s", "length": 1, "loop": 1})"), "state \"S\", \"loop\": must be true or false, not a number"},
        {WithState(R"({"name": "S", "clip": "s", "length": 1, "Loop": true})"), "layer \"L\", state 1: unknown key \"Loop\""},
        {WithState(R"({"name": "S", "clip": "s", "length": 1})", R"([{"name": "P", "type": "trigger"}, {"name": "P", "type": "bool"}])"),
         "two parameters are named \"P\""},
        {WithState(R"({"name": "S", "clip": "s", "length": 1})", R"([{"name": "P", "type": "string"}])"),
         "parameter \"P\", \"type\": must be \"trigger\", \"bool\", \"int\" or \"float\", not \"string\""},
        {WithState(R"({"name": "S", "clip": "s", "length": 1})", R"([{"name": "P", "type": "trigger", "default": true}])"),
         "parameter \"P\": a trigger has no default (it starts unset)"},
        {WithState(R"({"name": "S", "clip": "s", "length": 1})", R"([{"name": "P", "type": "int", "default": 1.5}])"),
         "parameter \"P\", \"default\": must be an integer within int's range, not 1.5"},
        {WithState(R"({"name": "S", "clip": "s", "length": 1})", R"([{"name": "P", "type": "int", "default": 2147483648}])"),
         "must be an integer within int's range, not 2147483648"},
        {withTransition(R"({"to": "X", "exitTime": 1})"), "state \"S\", transition 1, \"to\": \"X\" is not a state of this layer"},
        {withTransition(R"({"to": "T"})"), "transition 1: it has neither conditions nor an exit time, so it would be taken in every step"},
        {withTransition(R"({"to": "T", "exitTime": -0.5})"), "transition 1, \"exitTime\": must not be negative"},
        {withTransition(R"({"to": "T", "exitTime": 1, "duration": -1})"), "transition 1, \"duration\": must not be negative"},
        {withTransition(R"({"to": "T", "conditions": [{"parameter": "Q", "mode": "If"}]})"),
         "transition 1, condition 1, \"parameter\": \"Q\" is not a parameter of the controller"},
        {withTransition(R"({"to": "T", "conditions": [{"parameter": "N", "mode": "If"}]})"),
         "condition 1: mode If tests a bool or a trigger, and \"N\" is an int"},
        {withTransition(R"({"to": "T", "conditions": [{"parameter": "B", "mode": "IfNot", "threshold": 1}]})"),
         "condition 1: mode IfNot takes no threshold"},
        {withTransition(R"({"to": "T", "conditions": [{"parameter": "B", "mode": "Greater", "threshold": 1}]})"),
         "condition 1: mode Greater compares an int or a float, and \"B\" is a bool"},
        {withTransition(R"({"to": "T", "conditions": [{"parameter": "N", "mode": "Equals"}]})"),
         "condition 1: mode Equals needs a threshold"},
        {withTransition(R"({"to": "T", "conditions": [{"parameter": "N", "mode": "Equals", "threshold": 0.5}]})"),
         "condition 1, \"threshold\": must be an integer within int's range, not 0.5"},
        {withTransition(R"({"to": "T", "conditions": [{"parameter": "F", "mode": "Above", "threshold": 0.5}]})"),
         "condition 1, \"mode\": must be If, IfNot, Greater, Less, Equals or NotEqual, not \"Above\""},
        {withTransition(R"({"to": "T", "conditions": {"parameter": "F"}})"), "transition 1, \"conditions\": must be an array, not an object"},
        {WithState(R"({"name": "S", "clip": "s", "length": 1, "behaviours": [{"type": "Nobody"}]})"),
         "state \"S\", behaviour 1 (Nobody): no behaviour type is named \"Nobody\""},
        {WithState(R"({"name": "S", "clip": "s", "length": 1, "behaviours": [{"type": "Tagged", "settings": {"tga": "x"}}]})"),
         "behaviour 1 (Tagged): it has no setting \"tga\""},
        {WithState(R"({"name": "S", "clip": "s", "length": 1, "behaviours": [{"type": "Tagged", "settings": {"count": "2"}}]})"),
         "behaviour 1 (Tagged), \"count\": must be an integer within int's range, not \"2\""},
        {WithState(R"({"name": "S", "clip": "s", "length": 1, "behaviours": [{"type": "Tagged", "settings": {"flag": null}}]})"),
         "behaviour 1 (Tagged), \"flag\": must be true or false, not null"},
        {WithState(R"({"name": "S", "clip": "s", "length": 1, "behaviours": [{"type": "Tagged", "settings": [1]}]})"),
         "behaviour 1 (Tagged), \"settings\": must be an object, not an array"},
        {WithState(R"({"name": "S", "clip": "s", "length": 1, "behaviours": [{"type": "Tagged", "tag": "x"}]})"),
         "behaviour 1: unknown key \"tag\" (known: type, settings)"},
    };
    for (const auto& c : cases) {
        auto loaded = AnimatorController::FromJson(c.json, "bad");
        ASSERT_FALSE(loaded.ok()) << c.json;
        EXPECT_TRUE(loaded.error().starts_with("controller \"bad\": ")) << loaded.error();
        EXPECT_NE(loaded.error().find(c.error), std::string::npos) << "expected: " << c.error << "\n got: " << loaded.error();
    }
}

// Values a behaviour refuses leave that behaviour alone out, with one error line: the controller,
// the state's other behaviours included, loads.
TEST_F(AnimatorControllerTest, ABehaviourThatRefusesItsSettingsIsLeftOutAndTheRestLoads) {
    Log::Capture log;
    auto loaded = AnimatorController::FromJson(
        WithState(R"({"name": "S", "clip": "s", "length": 1, "behaviours": [
            {"type": "Tagged", "settings": {"count": -1}}, {"type": "Tagged", "settings": {"tag": "kept"}}]})"),
        "home");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_THAT(log.texts(), ::testing::ElementsAre("controller \"home\": layer \"L\", state \"S\", behaviour 1 "
                                                    "(Tagged): count must not be negative; the behaviour is left out"));
    auto& animator = scene.CreateObject("A").AddComponent<Animator>();
    animator.SetController(loaded.value());
    const auto tagged = animator.GetBehaviours<Tagged>();
    ASSERT_EQ(tagged.size(), 1u);
    EXPECT_EQ(tagged[0]->tag, "kept");
}

TEST_F(AnimatorControllerTest, ErrorsAreExactAndWhole) {
    auto loaded = AnimatorController::FromJson(
        WithState(R"({"name": "S", "clip": "s", "length": 1, "transitions": [{"to": "T", "conditions": [{"parameter": "Q", "mode": "If"}]}]})"),
        "home");
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(),
              "controller \"home\": layer \"L\", state \"S\", transition 1, condition 1, \"parameter\": \"Q\" is not a "
              "parameter of the controller");
}

}  // namespace
}  // namespace tuvik
