#include "platform/input/InputSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/input/PointerTarget.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using test::EngineTest;
using ::testing::ElementsAre;

class Body : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    void Down() { Note("down"); }
    void Up() { Note("up"); }
    void Click() { Note("click"); }

protected:
    void Update() override { Note("update"); }

private:
    void Note(const char* what) { journal->push_back(std::string(what) + "@" + std::to_string(time().frameCount)); }
};

// A key of a keyboard: what the held pointer does over it.
class Key : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    void Enter() { Note("enter"); }
    void Exit() { Note("exit"); }
    void Down() { Note("down"); }
    void Up() { Note("up"); }
    void Click() { Note("click"); }
    void Drag() { Note("drag"); }

private:
    void Note(const char* what) { journal->push_back(gameObject().name() + " " + what); }
};

class KeyLog : public Component {
public:
    void Press(const std::string& key) { pressed.push_back(key); }
    std::vector<std::string> pressed;
};

class Taps : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        raycaster = &scene.CreateObject("Camera").AddComponent<PhysicsRaycaster>();
        auto& head = scene.CreateObject("Head");
        body = &head.AddComponent<Body>();
        body->journal = &entries;
        target = &head.AddComponent<PointerTarget>();
        target->PointerDown.AddListener(body, &Body::Down);
        target->PointerUp.AddListener(body, &Body::Up);
        target->PointerClick.AddListener(body, &Body::Click);
        input().SetObserver([this](const std::string& name, bool reached) {
            seen.push_back(name + (reached ? " reached" : " refused"));
        });
        engine.Step();
        entries.clear();
    }
    InputSystem& input() { return InputSystem::Of(engine); }

    std::vector<std::string> entries, seen;
    PhysicsRaycaster* raycaster = nullptr;
    Body* body = nullptr;
    PointerTarget* target = nullptr;
};

TEST_F(Taps, ReachTheTargetInTheNextFramesInputSlotBeforeUpdates) {
    input().Tap("Head");
    EXPECT_TRUE(entries.empty());
    engine.Step();
    EXPECT_THAT(entries, ElementsAre("down@2", "up@2", "click@2", "update@2"));
    EXPECT_THAT(seen, ElementsAre("Head reached"));
}

TEST_F(Taps, OnTheSceneReachNoOneWhileTheRaycasterIsOffButUiTargetsStillDo) {
    raycaster->SetEnabled(false);
    EXPECT_EQ(input().Reachable("Head"), nullptr);
    input().Tap("Head");
    engine.Step();
    EXPECT_THAT(entries, ElementsAre("update@2"));

    target->layer = PointerTarget::Layer::UI;
    EXPECT_EQ(input().Reachable("Head"), target);
    raycaster->SetEnabled(true);
    target->layer = PointerTarget::Layer::World;
    target->gameObject().SetActive(false);
    input().Tap("Head");
    input().Tap("Nobody");
    engine.Step();
    EXPECT_THAT(seen, ElementsAre("Head refused", "Head refused", "Nobody refused"));
}


// The window's pointer: a camera at (0, 1, 5) looking down -z at a head sphere around (0, 1, 0)
// on a 720 x 1280 screen, whose centre is the head's centre.
class Pointer : public Taps {
protected:
    void SetUp() override {
        Taps::SetUp();
        auto& camera = raycaster->gameObject();
        camera.AddComponent<Camera>();
        camera.transform().localPosition = {0, 1, 5};
        bone = &scene.CreateObject("HeadBone");
        bone->transform().localPosition = {0, 1, 0};
        collider = &target->gameObject().AddComponent<SphereCollider>();
        collider->bone = Ref<GameObject>(bone);
        collider->radius = 0.3f;
    }
    static constexpr glm::vec2 kCentre{360, 640};
    GameObject* bone = nullptr;
    SphereCollider* collider = nullptr;
};

TEST_F(Pointer, APressAndReleaseOnTheColliderClicksAndOneBesideItReachesNoOne) {
    input().PointerDown(kCentre);
    input().PointerUp(kCentre + glm::vec2(5, 5));
    input().PointerDown({40, 40});
    input().PointerUp({40, 40});
    engine.Step();
    EXPECT_THAT(entries, ElementsAre("down@2", "up@2", "click@2", "update@2"));
    EXPECT_THAT(seen, ElementsAre("Head reached"));
}

TEST_F(Pointer, ReleasingOffTheTargetGivesUpWithoutClickAndTheColliderRidesItsBone) {
    input().PointerDown(kCentre);
    input().PointerMove({40, 40});
    input().PointerUp({40, 40});
    engine.Step();
    EXPECT_THAT(entries, ElementsAre("down@2", "up@2", "update@2"));
    EXPECT_THAT(seen, ElementsAre("Head refused"));

    bone->transform().localPosition = {0.5f, 1, 0};  // the head moved right: the centre now misses
    EXPECT_EQ(input().TargetAt(kCentre), nullptr);
    const glm::vec3 onScreen =
        raycaster->gameObject().GetComponent<Camera>()->WorldToScreenPoint({0.5f, 1, 0}, {720, 1280});
    EXPECT_EQ(input().TargetAt({onScreen.x, onScreen.y}), target);
    EXPECT_NEAR(onScreen.z, 5.0f, 1e-4f);

    raycaster->SetEnabled(false);
    EXPECT_EQ(input().TargetAt({onScreen.x, onScreen.y}), nullptr);
}

TEST_F(Pointer, TheNearestColliderTakesThePressAndKeysArriveInOrder) {
    auto& nose = scene.CreateObject("Nose");
    auto& noseTarget = nose.AddComponent<PointerTarget>();
    nose.AddComponent<SphereCollider>().radius = 0.05f;
    nose.transform().localPosition = {0, 1, 0.4f};  // in front of the head, inside its outline
    EXPECT_EQ(input().TargetAt(kCentre), &noseTarget);
    EXPECT_EQ(input().TargetAt(kCentre + glm::vec2(30, 0)), target) << "beside the nose, the head";

    auto& keys = scene.CreateObject("Keys").AddComponent<KeyLog>();
    input().KeyPressed.AddListener(&keys, &KeyLog::Press);
    input().Key("escape");
    input().Key("space");
    EXPECT_TRUE(keys.pressed.empty());
    engine.Step();
    EXPECT_THAT(keys.pressed, ElementsAre("escape", "space"));
}

// Samples GetKeyDown in its Update, the frame's code that runs after the input slot.
class KeyWatch : public Component {
public:
    std::vector<std::string> seen;

protected:
    void Update() override {
        for (const char* key : {"escape", "space"})
            if (InputSystem::Of(engine()).GetKeyDown(key)) seen.push_back(std::string(key) + "@" + std::to_string(time().frameCount));
    }
};

TEST_F(Taps, AKeyIsDownForTheFrameItWasDeliveredInOnly) {
    auto& watch = scene.CreateObject("Watch").AddComponent<KeyWatch>();
    input().Key("space");
    engine.Step();  // frame 2
    EXPECT_TRUE(input().GetKeyDown("space")) << "until the next frame's input slot";
    EXPECT_FALSE(input().GetKeyDown("escape"));
    engine.Step();
    input().Key("escape");
    input().Key("space");
    engine.RunFrames(2);
    EXPECT_THAT(watch.seen, ElementsAre("space@2", "escape@4", "space@4"));
    EXPECT_FALSE(input().GetKeyDown("space"));
}

// A full-screen layer that takes the keys it is given while it is open, noting each.
class Layer : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    std::string takes;
    void Open() {
        InputSystem::Of(engine()).AddKeyTaker(*this, [this](const std::string& key) {
            journal->push_back(gameObject().name() + " asked " + key);
            if (key == "boom") throw std::runtime_error("no");
            return key == takes;
        });
    }
};

TEST_F(Taps, AKeyTakerOverTheScreenTakesKeysTheNewestLiveOneFirstAndWhatItTakesGoesNoFurther) {
    std::vector<std::string> asked;
    auto& keys = scene.CreateObject("Keys").AddComponent<KeyLog>();
    input().KeyPressed.AddListener(&keys, &KeyLog::Press);
    auto layer = [&](const char* name, const char* takes) -> Layer& {
        auto& l = scene.CreateObject(name).AddComponent<Layer>();
        l.journal = &asked;
        l.takes = takes;
        l.Open();
        return l;
    };
    Layer& dialog = layer("Dialog", "escape");
    Layer& ad = layer("Ad", "space");
    Log::Capture log;
    auto press = [&](std::initializer_list<const char*> names) {
        for (const char* name : names) input().Key(name);
        engine.Step();
    };
    press({"space", "escape", "a", "boom"});
    EXPECT_THAT(asked, ElementsAre("Ad asked space", "Ad asked escape", "Dialog asked escape", "Ad asked a", "Dialog asked a",
                                     "Ad asked boom", "Dialog asked boom"));
    EXPECT_THAT(keys.pressed, ElementsAre("a", "boom"));
    EXPECT_FALSE(input().GetKeyDown("escape"));
    EXPECT_TRUE(input().GetKeyDown("a"));
    EXPECT_THAT(log.texts(), ElementsAre("the key taker on \"Ad\" (key \"boom\") failed: no",
                                         "the key taker on \"Dialog\" (key \"boom\") failed: no"))
        << "one that throws takes nothing";

    // A disabled owner is passed over, a removed or destroyed one is gone.
    asked.clear();
    keys.pressed.clear();
    ad.SetEnabled(false);
    press({"space"});
    input().RemoveKeyTakers(dialog);
    ad.SetEnabled(true);
    press({"escape"});
    engine.Destroy(ad.gameObject());
    engine.Step();
    press({"space"});
    EXPECT_THAT(asked, ElementsAre("Dialog asked space", "Ad asked escape"));
    EXPECT_THAT(keys.pressed, ElementsAre("space", "escape", "space"));
}

TEST_F(Taps, TheScreenSizeIsTheApplications) {
    engine.application().screenSize = {300, 500};
    EXPECT_EQ(input().screenSize(), glm::vec2(300, 500));
}

TEST_F(Pointer, TheInterfaceOverTheSceneTakesThePressTheTopmostFirstThroughTheNearestTarget) {
    // A canvas as large as the screen in pixels (y up): later siblings and children are on top.
    auto& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto element = [&](const char* name, GameObject& parent, glm::vec2 min, glm::vec2 size) -> GameObject& {
        auto& object = scene.CreateObject(name, &parent);
        auto& rect = object.AddComponent<RectTransform>();
        rect.anchorMin = rect.anchorMax = rect.pivot = glm::vec2(0.0f);
        rect.anchoredPosition = min, rect.sizeDelta = size;
        return object;
    };
    auto ui = [](GameObject& object) -> PointerTarget& {
        auto& t = object.AddComponent<PointerTarget>();
        t.layer = PointerTarget::Layer::UI;
        return t;
    };
    auto& belowObject = element("Below", canvas, {0, 0}, {720, 1280});
    auto& below = ui(belowObject);
    auto& belowImage = belowObject.AddComponent<Image>();
    auto& panelObject = element("Panel", canvas, {0, 0}, {720, 1280});
    auto& panel = ui(panelObject);
    auto& buttonObject = element("Button", panelObject, {-20, -20}, {40, 40});  // in the panel: around its pivot
    buttonObject.GetComponent<RectTransform>()->anchorMin = buttonObject.GetComponent<RectTransform>()->anchorMax = {0.5f, 0.5f};
    auto& button = ui(buttonObject);
    element("Label", buttonObject, {0, 0}, {40, 40}).AddComponent<Text>();  // a raycast target, no target of its own

    EXPECT_EQ(input().TargetAt(kCentre), &button) << "the label's hit goes to its button";
    EXPECT_EQ(input().TargetAt(kCentre + glm::vec2(30, 0)), &panel) << "the head behind the panel is not reached";
    EXPECT_EQ(input().TargetAt({380, 620}), &panel) << "a rectangle's far edges are outside it";

    panelObject.SetActive(false);
    EXPECT_EQ(input().TargetAt(kCentre), &below);
    below.SetEnabled(false);
    EXPECT_EQ(input().TargetAt(kCentre), nullptr) << "an image with no target above it still hides the scene";
    belowImage.raycastTarget = false;
    EXPECT_EQ(input().TargetAt(kCentre), target) << "with nothing of the interface taking the pointer, the scene";
}

TEST_F(Pointer, AHeldPointerEntersAndExitsWhatItSlidesOverAndDragsWhatItPressed) {
    auto& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    std::vector<std::string> keys;
    for (const auto& [name, x] : {std::pair{"C", 0.0f}, std::pair{"D", 100.0f}}) {
        auto& object = scene.CreateObject(name, &canvas);
        auto& rect = object.AddComponent<RectTransform>();
        rect.anchorMin = rect.anchorMax = rect.pivot = glm::vec2(0.0f);
        rect.anchoredPosition = {x, 0};
        rect.sizeDelta = {100, 200};  // the bottom 200 pixels
        auto& target = object.AddComponent<PointerTarget>();
        target.layer = PointerTarget::Layer::UI;
        auto& key = object.AddComponent<Key>();
        key.journal = &keys;
        target.PointerEnter.AddListener(&key, &Key::Enter);
        target.PointerExit.AddListener(&key, &Key::Exit);
        target.PointerDown.AddListener(&key, &Key::Down);
        target.PointerUp.AddListener(&key, &Key::Up);
        target.PointerClick.AddListener(&key, &Key::Click);
        target.PointerDrag.AddListener(&key, &Key::Drag);
    }
    input().PointerMove({50, 1200});  // not held: followed by nobody
    input().PointerDown({50, 1200});
    input().PointerMove({60, 1190});
    input().PointerMove({150, 1190});
    input().PointerUp({150, 1190});
    engine.Step();
    EXPECT_THAT(keys, ElementsAre("C enter", "C down", "C drag", "C exit", "D enter", "C drag", "C up", "D exit"));
    EXPECT_EQ(input().pointerPosition(), glm::vec2(150, 1190));

    // The same by name, as scripts play the keys: to the middle of each, released where it is.
    keys.clear();
    input().Press("C");
    input().Slide("D");
    input().Release();
    input().Press("Nobody");  // no such object: nothing happens
    engine.Step();
    EXPECT_THAT(keys, ElementsAre("C enter", "C down", "C exit", "D enter", "C drag", "C up", "D exit"));
    EXPECT_EQ(input().pointerPosition(), glm::vec2(150, 1180));
    EXPECT_EQ(input().CentreOf("Head"), kCentre) << "a collider's middle as the camera sees it";
}

// The finger reaches only what is on the screen: a control slid past an edge, whether pressed at its
// pixels, by name or tapped, reaches nothing, and neither does a point beyond the edges.
TEST_F(Pointer, WhatIsOffTheScreenIsOutOfReach) {
    auto& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& object = scene.CreateObject("Button", &canvas);
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = glm::vec2(0.0f);
    rect.sizeDelta = {100, 100};
    auto& button = object.AddComponent<PointerTarget>();
    button.layer = PointerTarget::Layer::UI;
    button.PointerClick.AddListener(body, &Body::Click);

    struct Place {
        glm::vec2 anchored;  // the button's lower-left corner, in pixels, y up
        bool reached;
    };
    // The button's middle at x = 50 or y = 1230 when on the screen; slid 100 px past each edge.
    for (const auto& [anchored, reached] : {Place{{0, 1180}, true}, Place{{-100, 600}, false}, Place{{720, 600}, false},
                                             Place{{0, -100}, false}, Place{{0, 1280}, false}}) {
        SCOPED_TRACE(testing::Message() << anchored.x << ", " << anchored.y);
        rect.anchoredPosition = anchored;
        EXPECT_EQ(input().CentreOf("Button").has_value(), reached);
        EXPECT_EQ(input().Reachable("Button") != nullptr, reached);
        entries.clear();
        input().Press("Button");
        input().Release();
        input().Tap("Button");
        engine.Step();
        EXPECT_EQ(std::count(entries.begin(), entries.end(), "click@" + std::to_string(engine.time().frameCount)),
                  reached ? 2 : 0);
    }

    // A point on the screen's last column or row still counts; one just past it, or before its
    // first, finds nothing, not even a button that would lie there, nor the head behind.
    rect.anchoredPosition = {620, 0};  // the bottom-right corner: x 620 to 720, y 1180 to 1280
    EXPECT_EQ(input().TargetAt({719.5f, 1279.5f}), &button);
    EXPECT_EQ(input().TargetAt({720, 1250}), nullptr);
    EXPECT_EQ(input().TargetAt({700, 1280}), nullptr);
    rect.sizeDelta = {200, 1280};  // now reaching 100 px past the right edge, the whole height
    EXPECT_EQ(input().TargetAt({750, 640}), nullptr);
    EXPECT_EQ(input().TargetAt({-1, 640}), nullptr);
    EXPECT_EQ(input().TargetAt({360, -0.5f}), nullptr);
    EXPECT_EQ(input().CentreOf("Button"), std::nullopt) << "its middle at x 720";

    // The head slid off to the right: no tap by name reaches it, nor a press at its pixels.
    rect.anchoredPosition = {-1000, 0};
    bone->transform().localPosition = {1, 1, 0};
    EXPECT_EQ(input().Reachable("Head"), nullptr);
    EXPECT_EQ(input().CentreOf("Head"), std::nullopt);
    const glm::vec3 beyond = raycaster->gameObject().GetComponent<Camera>()->WorldToScreenPoint({1, 1, 0}, {720, 1280});
    EXPECT_EQ(input().TargetAt({beyond.x, beyond.y}), nullptr);
}

}  // namespace
}  // namespace tuvik
