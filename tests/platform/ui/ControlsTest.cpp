#include "platform/ui/Controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/InputSystem.h"
#include "platform/input/PointerTarget.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;

class Heard : public Component {
public:
    std::vector<std::string> calls;
    void Clicked() { calls.push_back("click"); }
};

class ToggleLog : public Component {
public:
    std::vector<std::string>* calls = nullptr;
    void Changed(bool on) { calls->push_back(gameObject().name() + (on ? " on" : " off")); }
};

class Controls : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        canvas = &scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
    }
    // An element covering the whole 720 x 1280 screen under `parent`.
    GameObject& Element(const char* name, GameObject& parent) {
        auto& object = scene.CreateObject(name, &parent);
        auto& rect = object.AddComponent<RectTransform>();
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
        rect.sizeDelta = {0, 0};
        return object;
    }
    void Click() {
        InputSystem::Of(engine).PointerDown({360, 640});
        InputSystem::Of(engine).PointerUp({360, 640});
        engine.Step();
    }
    Toggle& MakeToggle(const char* name, ToggleGroup& group, std::vector<std::string>& calls) {
        auto& object = scene.CreateObject(name);
        auto& toggle = object.AddComponent<Toggle>();
        auto& log = object.AddComponent<ToggleLog>();
        log.calls = &calls;
        toggle.onValueChanged.AddListener(&log, &ToggleLog::Changed);
        toggle.SetGroup(&group);
        return toggle;
    }
    GameObject* canvas = nullptr;
};

TEST_F(Controls, AButtonHearsTheClickOnItWhileItAndItsGroupsAreInteractable) {
    auto& panel = Element("Panel", *canvas);
    auto& group = panel.AddComponent<CanvasGroup>();
    auto& object = Element("Button", panel);
    auto& button = object.AddComponent<Button>();
    auto& heard = object.AddComponent<Heard>();
    button.onClick.AddListener(&heard, &Heard::Clicked);
    engine.Step();
    Click();
    group.interactable = false;
    Click();
    group.interactable = true;
    button.interactable = false;
    Click();
    EXPECT_THAT(heard.calls, ElementsAre("click"));

    group.blocksRaycasts = false;
    EXPECT_EQ(InputSystem::Of(engine).TargetAt({360, 640}), nullptr) << "the pointer goes through the group";
    group.alpha = 0.5f;
    auto& inner = Element("Inner", object).AddComponent<CanvasGroup>();
    inner.alpha = 0.5f;
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(inner.gameObject()), 0.25f);
}

TEST_F(Controls, ATogglesGroupKeepsOneOnSilentlyWhenSwitchedSilentlyAndAllOffTellsEach) {
    auto& group = scene.CreateObject("Group").AddComponent<ToggleGroup>();
    std::vector<std::string> calls;
    auto& a = MakeToggle("A", group, calls);
    auto& b = MakeToggle("B", group, calls);
    a.SetIsOn(true);
    b.SetIsOn(true);
    EXPECT_THAT(calls, ElementsAre("A on", "A off", "B on"));
    EXPECT_FALSE(a.isOn());

    calls.clear();
    a.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(calls.empty()) << "B went off silently too";
    EXPECT_FALSE(b.isOn());
    a.Press();
    EXPECT_TRUE(a.isOn()) << "the one on stays on when the group does not allow switching off";
    group.SetAllTogglesOff();
    EXPECT_THAT(calls, ElementsAre("A off"));
    EXPECT_FALSE(group.AnyTogglesOn());
    group.allowSwitchOff = true;
    b.Press();
    b.Press();
    EXPECT_THAT(calls, ElementsAre("A off", "B on", "B off"));
    engine.Destroy(b.gameObject());
    engine.Step();
    EXPECT_EQ(group.toggles().size(), 1u) << "a destroyed toggle leaves its group";
}

class ValueLog : public Component {
public:
    std::vector<float> values;
    void Changed(float v) { values.push_back(v); }
};

TEST_F(Controls, ASliderFollowsThePointerPressedAndDraggedAlongIt) {
    auto& object = Element("Slider", *canvas);  // the whole width: pixel x is the fraction × 720
    auto& slider = object.AddComponent<Slider>();
    slider.minValue = 0;
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    auto& log = object.AddComponent<ValueLog>();
    slider.onValueChanged.AddListener(&log, &ValueLog::Changed);
    engine.Step();
    auto& input = InputSystem::Of(engine);
    input.PointerDown({216, 640});   // 3 of 10
    input.PointerMove({230, 640});   // still 3: no change told
    input.PointerMove({1000, 640});  // past the end: 10
    input.PointerUp({1000, 640});
    engine.Step();
    EXPECT_THAT(log.values, ElementsAre(3.0f, 10.0f));
    slider.SetValueWithoutNotify(-4);
    EXPECT_EQ(slider.value(), 0.0f);
    slider.SetValue(std::nanf(""));
    EXPECT_EQ(slider.value(), 0.0f) << "not a number is refused";
    EXPECT_THAT(log.values, ElementsAre(3.0f, 10.0f));
}

}  // namespace
}  // namespace tuvik
