// A clip's events call the animated object's registered operations as its state plays past them:
// once per pass, entering and at the end included, across a crossfade only from the state the layer
// is in; and clip assets in JSON give clip sets or one error naming the asset and the place.
#include <gtest/gtest.h>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorTesting.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;

// Writes "<operation>@<frame>" for the operations clips call; "Boom" throws.
class Listener : public Component {
public:
    std::vector<std::string>* heard = nullptr;

protected:
    void Awake() override {
        RegisterInvokable("Begin", &Listener::Begin);
        RegisterInvokable("Middle", &Listener::Middle);
        RegisterInvokable("End", &Listener::End);
        RegisterInvokable("Boom", &Listener::Boom);
    }

private:
    void Write(const char* what) { heard->push_back(std::string(what) + "@" + std::to_string(time().frameCount)); }
    void Begin() { Write("Begin"); }
    void Middle() { Write("Middle"); }
    void End() { Write("End"); }
    void Boom() { throw std::runtime_error("boom"); }
};

// A clip over `length` seconds (one scale channel) with events at those times.
AnimationClip ClipWith(std::string name, float length, std::vector<AnimationEvent> events) {
    AnimationChannel grow{"Piece", AnimationPath::Scale, AnimationInterpolation::Linear, 3, {0, length}, {1, 1, 1, 2, 2, 2}};
    return AnimationClip{std::move(name), {grow}, std::move(events)};
}

class AnimationEventTest : public test::EngineTest {
protected:
    void Run(const std::string& controller, std::vector<AnimationClip> clips, int frames) {
        GameObject& object = scene.CreateObject("Logo");
        scene.CreateObject("Piece", &object);
        object.AddComponent<Listener>().heard = &heard;
        animator = &object.AddComponent<Animator>();
        animator->SetController(test::LoadController(controller));
        animator->SetClips(std::make_shared<ClipSet>(ClipSet{std::move(clips)}));
        engine.RunFrames(frames);
    }
    std::vector<std::string> heard;
    Animator* animator = nullptr;
};

TEST_F(AnimationEventTest, EventsFireOncePerPassEnteringBetweenFramesAndAtTheEndOfAStateThatDoesNotLoop) {
    // 0.4 s at 25 fps: the state's end is frame 11's step, where it goes round again.
    Run(R"({"layers": [{"name": "Base", "defaultState": "Wave", "states": [
          {"name": "Wave", "clip": "wave", "length": 0.4, "transitions": [{"to": "Wave", "exitTime": 1}]}]}]})",
        {ClipWith("wave", 0.4f, {{0, "Begin"}, {0.1, "Middle"}, {0.4, "End"}})}, 25);
    EXPECT_THAT(heard, ElementsAre("Begin@1", "Middle@4", "End@11", "Begin@11", "Middle@14", "End@21", "Begin@21", "Middle@24"));

    // Held at its end, a state that does not loop calls what is there once.
    heard.clear();
    animator->SetController(test::LoadController(R"({"layers": [{"name": "Base", "defaultState": "Wave", "states": [
          {"name": "Wave", "clip": "wave", "length": 0.4}]}]})"));
    engine.RunFrames(40);
    EXPECT_THAT(heard, ElementsAre("Begin@26", "Middle@29", "End@36"));

    // Play at a point calls what is there, then what comes after.
    heard.clear();
    animator->Play("Wave", 0, 0.25f);
    engine.RunFrames(10);
    EXPECT_THAT(heard, ElementsAre("Middle@66", "End@74"));
}

TEST_F(AnimationEventTest, AStepOverSeveralPassesOfALoopCallsEachPasssEventsInOrder) {
    // A 10 ms loop: a 40 ms frame goes round four times.
    Run(R"({"layers": [{"name": "Base", "defaultState": "Spin", "states": [
          {"name": "Spin", "clip": "spin", "length": 0.01, "loop": true}]}]})",
        {ClipWith("spin", 0.01f, {{0, "Begin"}, {0.005, "Middle"}})}, 2);
    EXPECT_THAT(heard, ElementsAre("Begin@1", "Middle@2", "Begin@2", "Middle@2", "Begin@2", "Middle@2", "Begin@2",
                                   "Middle@2", "Begin@2"));
}

TEST_F(AnimationEventTest, OnlyTheStateTheLayerIsInCallsEventsNotTheOneItFadesOutOf) {
    Run(R"({"parameters": [{"name": "Go", "type": "trigger"}],
          "layers": [{"name": "Base", "defaultState": "Tick", "states": [
          {"name": "Tick", "clip": "tick", "length": 0.2, "loop": true,
           "transitions": [{"to": "Still", "conditions": [{"parameter": "Go", "mode": "If"}], "duration": 1}]},
          {"name": "Still", "clip": "still", "length": 1}]}]})",
        {ClipWith("tick", 0.2f, {{0.1, "Middle"}}), ClipWith("still", 1, {{0, "Begin"}})}, 4);
    animator->SetTrigger("Go");
    engine.RunFrames(20);
    EXPECT_THAT(heard, ElementsAre("Middle@4", "Begin@5"));
}

TEST_F(AnimationEventTest, EveryComponentWithTheOperationIsCalledAThrowIsOneLineAndAMissingNameIsToldOnce) {
    Log::Capture log;
    GameObject& object = scene.CreateObject("Logo");
    object.AddComponent<Listener>().heard = &heard;
    object.AddComponent<Listener>({.settings = [&](Listener& l) { l.heard = &heard; }, .enabled = false});
    auto& animator = object.AddComponent<Animator>();
    animator.SetController(test::LoadController(R"({"layers": [{"name": "Base", "defaultState": "Loop", "states": [
          {"name": "Loop", "clip": "loop", "length": 0.2, "loop": true}]}]})"));
    animator.SetClips(std::make_shared<ClipSet>(ClipSet{{ClipWith("loop", 0.2f, {{0, "Boom"}, {0, "Nobody"}, {0.1, "Middle"}})}}));
    engine.RunFrames(8);  // the clip's start in frames 1 and 6
    EXPECT_THAT(heard, ElementsAre("Middle@4", "Middle@4"));
    const std::string boom = "the animation event \"Boom\" of clip \"loop\" on \"Logo\" failed: boom";
    EXPECT_THAT(log.texts(), ElementsAre(boom, boom, "animator on \"Logo\": clip \"loop\" calls \"Nobody\", which no component of the object has",
                                         boom, boom));
}

TEST_F(AnimationEventTest, AClipAssetAnimatesAnInterfacePiecesScaleAndRotationAndCallsItsEvents) {
    Assets::Register("animations/logo", R"({"clips": [{"name": "pop",
        "channels": [
          {"target": "Piece", "path": "scale", "times": [0, 0.4], "values": [1, 1, 1, 2, 2, 1]},
          {"target": "Piece", "path": "rotation", "interpolation": "step", "times": [0, 0.1],
           "values": [0, 0, 0, 1, 0, 0.7071068, 0, 0.7071068]}],
        "events": [{"time": 0.4, "function": "End"}]}]})");
    auto clips = ClipSet::Load("logo");
    ASSERT_TRUE(clips);
    engine.application().screenSize = {720, 1280};
    GameObject& root = scene.CreateObject("Canvas");
    root.AddComponent<Canvas>();
    GameObject& logo = scene.CreateObject("Logo", &root);
    logo.AddComponent<RectTransform>().sizeDelta = {100, 50};
    GameObject& piece = scene.CreateObject("Piece", &logo);
    auto& rect = piece.AddComponent<RectTransform>();
    rect.sizeDelta = {100, 50};
    logo.AddComponent<Listener>().heard = &heard;
    auto& animator = logo.AddComponent<Animator>();
    animator.SetController(test::LoadController(R"({"layers": [{"name": "Base", "defaultState": "Pop", "states": [
          {"name": "Pop", "clip": "pop", "length": 0.4}]}]})"));
    animator.SetClips(clips);
    engine.RunFrames(6);  // 0.2 s in: half grown, turned a quarter about y (edge-on)
    EXPECT_NEAR(rect.screenRect({720, 1280}).size.y, 75, 1e-3);
    EXPECT_NEAR(rect.screenRect({720, 1280}).size.x, 0, 1e-3);
    engine.RunFrames(10);
    EXPECT_NEAR(rect.screenRect({720, 1280}).size.y, 100, 1e-3);
    EXPECT_THAT(heard, ElementsAre("End@11"));
}

TEST(ClipAssetTest, AnAssetGivesItsClipsWithChannelsAndEvents) {
    ProcessState::ResetAll();
    const auto json = nlohmann::ordered_json::parse(R"({"clips": [
        {"name": "a", "channels": [{"target": "T", "path": "translation", "times": [0, 1], "values": [0, 0, 0, 1, 2, 3]},
                                   {"target": "M", "path": "weights", "interpolation": "step", "times": [0, 0.5], "values": [0, 1, 1, 0]}],
         "events": [{"time": 0, "function": "F"}, {"time": 0.5, "function": "G"}, {"time": 1, "function": "H"}]},
        {"name": "b", "channels": [{"target": "T", "path": "rotation", "times": [0.25], "values": [0, 0, 0, 2]}]}]})");
    auto loaded = ClipSet::FromJson(json, "animations/x");
    ASSERT_TRUE(loaded) << loaded.error();
    const ClipSet& set = *loaded.value();
    ASSERT_EQ(set.clips.size(), 2u);
    const AnimationClip& a = *set.Find("a");
    EXPECT_FLOAT_EQ(a.length(), 1);
    ASSERT_EQ(a.channels.size(), 2u);
    EXPECT_EQ(a.channels[1].path, AnimationPath::Weights);
    EXPECT_EQ(a.channels[1].width, 2) << "a weights channel has as many values a key as there are shapes";
    EXPECT_EQ(a.channels[1].interpolation, AnimationInterpolation::Step);
    ASSERT_EQ(a.events.size(), 3u);
    EXPECT_EQ(a.events[2].function, "H");
    EXPECT_EQ(a.events[2].time, 1);
    EXPECT_EQ(set.Find("b")->channels[0].width, 4);
}

TEST(ClipAssetTest, ABrokenAssetIsOneErrorNamingTheAssetAndThePlace) {
    const std::string channel = R"({"target": "T", "path": "scale", "times": [0, 1], "values": [1, 1, 1, 2, 2, 2]})";
    const auto clip = [&](const std::string& more) { return R"({"clips": [{"name": "c", "channels": [)" + channel + "]" + more + "}]}"; };
    const auto withChannel = [](const std::string& c) { return R"({"clips": [{"name": "c", "channels": [)" + c + "]}]}"; };
    const std::pair<std::string, std::string> cases[] = {
        {R"({"clip": []})", "unknown key \"clip\" (known: clips)"},
        {R"({"clips": []})", "an animations asset needs at least one clip"},
        {R"([1])", "must be an object, not an array"},
        {clip(R"(, "loop": true)"), "clip 1: unknown key \"loop\" (known: name, channels, events)"},
        {R"({"clips": [{"name": "c", "channels": []}]})", "clip \"c\": a clip needs at least one channel (its length is its last key's time)"},
        {R"({"clips": [{"name": "c", "channels": [)" + channel + "]}, {\"name\": \"c\", \"channels\": [" + channel + "]}]}",
         "two clips are named \"c\""},
        {withChannel(R"({"target": "T", "path": "colour", "times": [0], "values": [1]})"),
         "clip \"c\", channel 1, \"path\": must be \"translation\", \"rotation\", \"scale\", \"weights\", \"sprite\" or \"color\", not \"colour\""},
        {withChannel(R"({"target": "T", "path": "scale", "interpolation": "cubic", "times": [0], "values": [1, 1, 1]})"),
         "clip \"c\", channel 1, \"interpolation\": must be \"linear\" or \"step\", not \"cubic\""},
        {withChannel(R"({"target": "", "path": "scale", "times": [0], "values": [1, 1, 1]})"), "clip \"c\", channel 1, \"target\": must not be empty"},
        {withChannel(R"({"target": "T", "path": "scale", "times": ["0"], "values": [1, 1, 1]})"),
         "clip \"c\", channel 1, \"times\", key 1: must be a number within float's range, not \"0\""},
        {withChannel(R"({"target": "T", "path": "scale", "times": [0, 1e39], "values": [1, 1, 1, 1, 1, 1]})"),
         "clip \"c\", channel 1, \"times\", key 2: must be a number within float's range, not 1e+39"},
        {withChannel(R"({"target": "T", "path": "scale", "times": [-1], "values": [1, 1, 1]})"),
         "clip \"c\", channel 1, \"times\", key 1: must not be negative"},
        {withChannel(R"({"target": "T", "path": "scale", "times": [0, 1, 1], "values": [1, 1, 1, 1, 1, 1, 1, 1, 1]})"),
         "clip \"c\", channel 1, \"times\": key 3 at 1 s does not come after key 2 at 1 s: times must increase"},
        {withChannel(R"({"target": "T", "path": "scale", "times": [], "values": []})"),
         "clip \"c\", channel 1, \"times\": a channel needs at least one key"},
        {withChannel(R"({"target": "T", "path": "scale", "times": [0, 1], "values": [1, 1, 1, 2, 2]})"),
         "clip \"c\", channel 1, \"values\": 5 values for 2 keys of 3 (scale)"},
        {withChannel(R"({"target": "T", "path": "weights", "times": [0, 1], "values": [1, 1, 1]})"),
         "clip \"c\", channel 1, \"values\": 3 values for 2 keys of the same number of blend shapes each"},
        {withChannel(R"({"target": "T", "path": "scale", "times": [0], "values": [1, null, 1]})"),
         "clip \"c\", channel 1, \"values\", value 2: must be a number within float's range, not null"},
        {withChannel(R"({"target": "T", "path": "rotation", "times": [0], "values": [0, 0, 0, 0]})"),
         "clip \"c\", channel 1, \"values\": key 1 is no rotation: its quaternion has length 0"},
        {clip(R"(, "events": [{"time": 1.5, "function": "F"}])"), "clip \"c\", event 1, \"time\": 1.5 s is past the clip's end at 1 s"},
        {clip(R"(, "events": [{"time": 0.5, "function": "F"}, {"time": 0.25, "function": "G"}])"),
         "clip \"c\", event 2, \"time\": 0.25 s comes before the event before it, at 0.5 s: events go in time order"},
        {clip(R"(, "events": [{"time": 0.5}])"), "clip \"c\", event 1: missing \"function\""},
        {clip(R"(, "events": [{"time": 0.5, "function": "F", "args": 1}])"), "clip \"c\", event 1: unknown key \"args\" (known: time, function)"},
    };
    for (const auto& [text, error] : cases) {
        auto loaded = ClipSet::FromJson(nlohmann::ordered_json::parse(text), "animations/x");
        ASSERT_FALSE(loaded) << text;
        EXPECT_EQ(loaded.error(), "clip asset \"animations/x\": " + error) << text;
    }
}

TEST(ClipAssetTest, LoadingByNameIsOneErrorLineForAnAbsentUnreadableOrBrokenAsset) {
    ProcessState::ResetAll();
    Assets::Register("animations/absent", std::nullopt);
    Assets::Register("animations/broken", "{\"clips\": ");
    Assets::Register("animations/empty", R"({"clips": []})");
    for (const char* name : {"absent", "broken", "empty", "../x"}) {
        Log::Capture log;
        EXPECT_FALSE(ClipSet::Load(name)) << name;
        EXPECT_EQ(log.lines().size(), 1u) << name;
    }
    Log::Capture log;
    ClipSet::Load("absent");
    EXPECT_THAT(log.texts(), ElementsAre("clip asset \"animations/absent\": there is no such asset"));
    ProcessState::ResetAll();
}

}  // namespace
}  // namespace tuvik
