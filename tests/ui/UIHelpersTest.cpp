#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PointerTarget.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"
#include "support/GlmExpect.h"
#include "ui/ImageLerp.h"
#include "ui/SimpleSnapScroll.h"
#include "ui/SliderLerp.h"
#include "ui/SnapListView.h"
#include "ui/UITransform.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The angle of a turn about z alone, in degrees.
float TurnAboutZ(const Transform& t) { return glm::degrees(2 * std::atan2(t.localRotation.z, t.localRotation.w)); }

class UIHelpers : public test::EngineTest {
protected:
    GameObject& element = scene.CreateObject("element");
};

// Resting at (10, 20, 5), scaled (2, 3, 4) and turned 30 degrees when the component first runs.
class UITransformTest : public UIHelpers {
protected:
    void SetUp() override {
        UIHelpers::SetUp();
        Transform& t = element.transform();
        t.localPosition = {10, 20, 5};
        t.localScale = {2, 3, 4};
        t.localRotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));
        moves = &element.AddComponent<UITransform>(Authored<UITransform>{[](UITransform& m) {
            m.PositionDelta = {1, 2};
            m.ScaleDelta = {0.5f, 2};
            m.RotateDeltaZ = 15;
        }});
        engine.Step();
        t.localPosition = {0, 0, 0};  // moved since: the resting place stays the one captured
    }
    UITransform* moves = nullptr;
};

TEST_F(UITransformTest, EachEffectGoesFromTheRestingPlaceOfTheFirstRunAndWritesDepthZero) {
    const Transform& t = element.transform();
    moves->DoPosition();
    moves->DoScale();
    moves->DoRotation();
    test::ExpectNear(t.localPosition, {11, 22, 0});
    test::ExpectNear(t.localScale, {1, 6, 0});
    EXPECT_NEAR(TurnAboutZ(t), 45, 1e-4f);
    moves->UndoPosition();
    moves->UndoScale();
    moves->UndoRotation();
    test::ExpectNear(t.localPosition, {10, 20, 0});
    test::ExpectNear(t.localScale, {2, 3, 0});
    EXPECT_NEAR(TurnAboutZ(t), 30, 1e-4f);
}

TEST_F(UITransformTest, ExitAndEnterTakeOffAndPutBackOnlyTheAppliedEffectsAndLeaveTheirFlags) {
    struct Case {
        const char* name;
        bool position, scale, rotation;
    };
    const Case cases[] = {{"none", false, false, false}, {"scale", false, true, false}, {"all", true, true, true}};
    Transform& t = element.transform();
    // A place no effect writes, to see which ones were written.
    const auto mark = [&] {
        t.localPosition = {-7, -7, -7};
        t.localScale = {9, 9, 9};
        t.localRotation = glm::angleAxis(glm::radians(-60.0f), glm::vec3(0, 0, 1));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        moves->UndoPosition();
        moves->UndoScale();
        moves->UndoRotation();
        if (c.position) moves->DoPosition();
        if (c.scale) moves->DoScale();
        if (c.rotation) moves->DoRotation();
        for (bool entering : {false, true}) {
            mark();
            entering ? moves->Enter() : moves->Exit();
            test::ExpectNear(t.localPosition, c.position ? glm::vec3(entering ? 11 : 10, entering ? 22 : 20, 0)
                                                         : glm::vec3(-7, -7, -7));
            test::ExpectNear(t.localScale, c.scale ? glm::vec3(entering ? 1 : 2, entering ? 6 : 3, 0) : glm::vec3(9));
            EXPECT_NEAR(TurnAboutZ(t), c.rotation ? (entering ? 45 : 30) : -60, 1e-4f);
        }
    }
    moves->UndoScale();
    mark();
    moves->Enter();
    test::ExpectNear(t.localScale, glm::vec3(9));  // an undone effect is not put back
}

TEST_F(UIHelpers, OnAnInterfaceElementTheOffsetMovesTheAnchoredPositionItRestedAtInItsFirstRun) {
    auto& rect = element.AddComponent<RectTransform>();
    rect.anchoredPosition = {30, 40};
    element.transform().localPosition = {1, 2, 3};
    auto& moves = element.AddComponent<UITransform>(Authored<UITransform>{[](UITransform& m) { m.PositionDelta = {5, -6}; }});
    engine.Step();
    rect.anchoredPosition = {0, 0};  // moved since: the resting place stays the one captured
    moves.DoPosition();
    EXPECT_EQ(rect.anchoredPosition, glm::vec2(35, 34));
    moves.Exit();
    EXPECT_EQ(rect.anchoredPosition, glm::vec2(30, 40));
    EXPECT_EQ(element.transform().localPosition, glm::vec3(1, 2, 3)) << "which the layout does not read";
}

// Hears when a SliderLerp finishes.
class Finish : public Component {
public:
    std::vector<int> frames;
    void Heard() { frames.push_back(time().frameCount); }
};

TEST_F(UIHelpers, ASliderFillFinishesOverItsTimeAtItsSpeedAtOnceOrAtTheMaximum) {
    struct Case {
        const char* name;
        float time, speed, target, maxValue;
        int finishFrame;  // ±1
        float filled;
        bool error;
        bool wholeNumbers = false;
    };
    // At 25 fps; the wait between the frame that finds the target and the finish is 0.5 s.
    const Case cases[] = {
        {"over the time", 2, 0, 1, 1, 64, 1, false},        // 0.02 a frame, found in frame 51
        {"at the speed", 0, 0.5f, 1, 1, 64, 1, false},      // the same steps
        {"the time first", 2, 5, 1, 1, 64, 1, false},
        {"neither: a jump", 0, -1, 0.7f, 1, 15, 0.7f, true},  // jumped in frame 1, found in frame 2
        {"past the maximum", 2, 0, 3, 1, 31, 1, false},       // 0.06 a frame, at 1 in frame 17
        {"a target between steps", 0, 0.5f, 0.33f, 1, 30, 0.33f, false},  // 0.02 a frame, at it in frame 17
        // 0.06 a frame, each of them rounded away by the slider: the fill climbs by its own level.
        {"whole numbers", 2, 0, 3, 5, 64, 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& bar = scene.CreateObject(c.name);
        auto& slider = bar.AddComponent<Slider>();
        slider.maxValue = c.maxValue;
        slider.wholeNumbers = c.wholeNumbers;
        auto& fill = bar.AddComponent<SliderLerp>(Authored<SliderLerp>{[&](SliderLerp& f) {
            f.timeLerpInSeconds = c.time;
            f.speedLerp = c.speed;
            f.timeToFinish = 0.5f;
        }});
        auto& heard = bar.AddComponent<Finish>();
        fill.finishLerp.AddListener(&heard, &Finish::Heard);
        const int begun = engine.time().frameCount;
        Log::Capture logs;
        fill.init(c.target);
        EXPECT_EQ(logs.texts(), c.error ? std::vector<std::string>{"Time and Speed is 0 or less"}
                                        : std::vector<std::string>{});
        engine.RunFrames(c.finishFrame + 10);
        ASSERT_EQ(heard.frames.size(), 1u) << "finished once";
        EXPECT_NEAR(heard.frames[0] - begun, c.finishFrame, 1);
        EXPECT_NEAR(slider.value(), c.filled, 1e-5f);
        engine.Destroy(bar);
        engine.Step();
    }
}

TEST_F(UIHelpers, ASliderFillToNothingOrBelowTheSliderFinishesWithoutMovingIt) {
    auto& slider = element.AddComponent<Slider>();
    slider.SetValue(0.6f);
    auto& fill = element.AddComponent<SliderLerp>(Authored<SliderLerp>{[](SliderLerp& f) { f.speedLerp = 1; }});
    auto& heard = element.AddComponent<Finish>();
    fill.finishLerp.AddListener(&heard, &Finish::Heard);
    fill.init(0);
    EXPECT_THAT(heard.frames, ElementsAre(0)) << "at once, in the call";
    fill.init(0.4f);
    engine.Step();
    EXPECT_THAT(heard.frames, ElementsAre(0, 1)) << "the first frame finds it there, with no wait";
    EXPECT_EQ(slider.value(), 0.6f);
}

class ImageLerpTest : public UIHelpers {
protected:
    void SetUp() override {
        UIHelpers::SetUp();
        image = &element.AddComponent<Image>();
        for (const char* name : {"a", "b", "c", "d", "e"}) sprites.push_back(std::make_shared<Sprite>(Sprite{name}));
    }
    ImageLerp& Lerp(std::vector<std::shared_ptr<const Sprite>> list) {
        return element.AddComponent<ImageLerp>(Authored<ImageLerp>{[&](ImageLerp& l) { l.ImagesList = list; }});
    }
    std::string shown() const { return image->sprite() ? image->sprite()->name : "nothing"; }

    Image* image = nullptr;
    std::vector<std::shared_ptr<const Sprite>> sprites;
};

TEST_F(ImageLerpTest, AValueSpreadsOverTheListAndTheLastSpriteComesOnlyAtOne) {
    auto& lerp = Lerp(sprites);
    lerp.SetValue(0.5f);
    engine.Step();
    EXPECT_EQ(shown(), "a") << "the first run shows the first";
    EXPECT_EQ(lerp.Value(), 0);
    struct Case {
        float value;
        const char* shown;
        float reads;
    };
    for (const Case c : {Case{0.5f, "c", 0.5f}, Case{0.99f, "d", 0.99f}, Case{1, "e", 1}, Case{1.7f, "e", 1},
                         Case{0.24f, "a", 0.24f}, Case{0.25f, "b", 0.25f}, Case{-0.3f, "a", 0}}) {
        SCOPED_TRACE(c.value);
        lerp.SetValue(c.value);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(lerp.Value(), c.reads);
    }
    lerp.SetValue(0.5f);
    Log::Capture logs;
    lerp.SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_THAT(logs.texts(), ElementsAre(HasSubstr("Value nan refused")));
    EXPECT_EQ(shown(), "c");
    EXPECT_EQ(lerp.Value(), 0.5f);
}

TEST_F(ImageLerpTest, AnEmptyListShowsNothingAndSaysSoOnce) {
    Log::Capture logs;
    auto& lerp = Lerp({});
    engine.Step();
    lerp.SetValue(1);
    engine.Step();
    EXPECT_EQ(shown(), "nothing");
    EXPECT_EQ(lerp.Value(), 1);
    EXPECT_THAT(logs.texts(), ElementsAre("ImageLerp on \"element\": ImagesList is empty; nothing is shown"));
}

// A view 600 units wide over a strip of items 150 wide; or, vertical, as high over items as high.
class SnapScroll : public UIHelpers {
protected:
    void SetUp() override {
        UIHelpers::SetUp();
        view = &viewObject.AddComponent<RectTransform>();
        view->sizeDelta = {600, 100};
        content = &contentObject.AddComponent<RectTransform>();
    }
    // `length` units along the strip, 100 across.
    static glm::vec2 Size(float length, bool vertical) { return vertical ? glm::vec2(100, length) : glm::vec2(length, 100); }
    void Items(int count, int inactive = 0, float length = 150, bool vertical = false) {
        for (int i = 0; i < count; ++i) {
            GameObject& item = scene.CreateObject("item", &contentObject);
            item.AddComponent<RectTransform>().sizeDelta = Size(length, vertical);
            if (i >= count - inactive) item.SetActive(false);
        }
    }
    SimpleSnapScroll& Scroll(bool vertical = false) {
        auto& scroll = element.AddComponent<SimpleSnapScroll>(Authored<SimpleSnapScroll>{[&](SimpleSnapScroll& s) {
            s.ViewPort = view;
            s.Content = content;
            s.Vertical = vertical;
        }});
        engine.RunFrames(2);  // the first run, then the frame the layout waits for
        return scroll;
    }
    float x() const { return content->anchoredPosition.x; }

    GameObject& viewObject = scene.CreateObject("view");
    GameObject& contentObject = scene.CreateObject("content", &viewObject);
    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
};

TEST_F(SnapScroll, NextAndPrevPageBetweenTheFirstItemAndTheLastFullView) {
    struct Case {
        float viewLength;
        int items, inactive;
        bool vertical;
        float lastX;  // vertical: the last view's y, the other way round
    };
    const Case cases[] = {
        {600, 6, 0, false, -300},  // 4 fit: pages 0 to 2
        {375, 6, 0, false, -600},  // 2.5 fit, rounded to 2
        {525, 6, 0, false, -300},  // 3.5 fit, rounded to 4
        {600, 6, 2, false, 0},     // 4 active items fill the view
        {600, 7, 0, true, -450},   // a column of 4 over 7: the strip goes up
        {600, 4, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.viewLength << (c.vertical ? " vertical " : " ") << c.items);
        for (GameObject* item : contentObject.children()) engine.Destroy(*item);
        engine.Step();
        view->sizeDelta = Size(c.viewLength, c.vertical);
        Items(c.items, c.inactive, 150, c.vertical);
        auto& scroll = Scroll(c.vertical);
        EXPECT_EQ(scroll.pages(), c.lastX != 0);
        // Where the strip is along its way, and whether it kept still across.
        const auto along = [&] { return c.vertical ? -content->anchoredPosition.y : content->anchoredPosition.x; };
        const auto across = [&] { return c.vertical ? content->anchoredPosition.x : content->anchoredPosition.y; };
        for (int i = 0; i < 6; ++i) scroll.Next();
        EXPECT_EQ(along(), c.lastX);
        scroll.Prev();
        EXPECT_EQ(along(), std::min(0.0f, c.lastX + SimpleSnapScroll::kItemStep));
        for (int i = 0; i < 6; ++i) scroll.Prev();
        EXPECT_EQ(along(), 0);
        EXPECT_EQ(across(), 0);
        engine.Destroy(scroll);
    }
}

TEST_F(SnapScroll, TheStripWaitsAFrameForItsSizes) {
    Items(6);
    auto& scroll = element.AddComponent<SimpleSnapScroll>(Authored<SimpleSnapScroll>{[&](SimpleSnapScroll& s) {
        s.ViewPort = view;
        s.Content = content;
    }});
    engine.Step();
    scroll.Next();
    EXPECT_FALSE(scroll.pages());
    EXPECT_EQ(x(), 0) << "not measured yet: no page but the first";
    engine.Step();
    scroll.Next();
    EXPECT_EQ(x(), -150);
}

TEST_F(SnapScroll, AStripWithFewerItemsThanFitOrNoneToMeasureStaysStill) {
    struct Case {
        const char* name;
        int items;
        float width;
        bool error;
    };
    const Case cases[] = {{"fewer than fit", 3, 150, false}, {"no items", 0, 150, true}, {"a zero width", 6, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (GameObject* item : contentObject.children()) engine.Destroy(*item);
        engine.Step();
        Items(c.items, 0, c.width);
        content->anchoredPosition = {42, 7};
        Log::Capture logs;
        auto& scroll = Scroll();
        scroll.Next();
        scroll.Prev();
        scroll.Prev();
        EXPECT_EQ(content->anchoredPosition, glm::vec2(42, 7));
        if (c.error)
            EXPECT_THAT(logs.texts(), ElementsAre(HasSubstr("the strip stays still")));
        else
            EXPECT_THAT(logs.texts(), IsEmpty());
        engine.Destroy(scroll);
    }
}

// A column through the middle of the screen that shows 4 of its items 110 units apart: its view is
// laid out in the strip's steps of 150 units and scaled to the pitch, "Item0" ... buttons in cells
// 150 high, the "Prev" arrow above it and "Next" below.
class SnapListTest : public test::EngineTest {
protected:
    void Build(int count) {
        GameObject& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& view = Rect(canvas, "View", {0, 0}, {100, 600});
        view.transform().localScale = {110.0f / 150, 110.0f / 150, 1};
        GameObject& content = Rect(view, "Content", {0, 0}, {100, 600});
        auto& strip = *content.GetComponent<RectTransform>();  // from the view's top, where it rests
        strip.anchorMin = strip.anchorMax = strip.pivot = {0.5f, 1.0f};
        for (int i = 0; i < count; ++i) {
            GameObject& cell = Rect(content, "Cell", {0, 300 - 75 - 150.0f * static_cast<float>(i)}, {100, 150});
            GameObject& item = Rect(cell, "Item" + std::to_string(i), {0, 0}, {90, 90});
            item.AddComponent<Button>().onClick.AddListener(log, &ClickLog::Clicked, i);
        }
        auto& scroll = view.AddComponent<SimpleSnapScroll>(Authored<SimpleSnapScroll>{[&](SimpleSnapScroll& s) {
            s.ViewPort = Ref<RectTransform>(*view.GetComponent<RectTransform>());
            s.Content = Ref<RectTransform>(*content.GetComponent<RectTransform>());
            s.Vertical = true;
        }});
        auto& prev = Rect(canvas, "Prev", {0, 260}, {50, 50}).AddComponent<Button>();
        auto& next = Rect(canvas, "Next", {0, -260}, {50, 50}).AddComponent<Button>();
        prev.onClick.AddListener(&scroll, &SimpleSnapScroll::Prev);
        next.onClick.AddListener(&scroll, &SimpleSnapScroll::Next);
        view.AddComponent<SnapListView>(Authored<SnapListView>{[&](SnapListView& v) {
            v.scroll = Ref<SimpleSnapScroll>(scroll);
            v.arrows = {Ref<GameObject>(prev.gameObject()), Ref<GameObject>(next.gameObject())};
        }});
        engine.RunFrames(3);  // measured in the second frame, shown in the third
    }
    GameObject& Rect(GameObject& parent, const std::string& name, glm::vec2 at, glm::vec2 size) {
        GameObject& object = scene.CreateObject(name, &parent);
        auto& rect = object.AddComponent<RectTransform>();
        rect.anchoredPosition = at;
        rect.sizeDelta = size;
        return object;
    }
    // The items drawn and within reach of a finger, each "i".
    std::string Shown() {
        std::string shown;
        for (int i = 0; scene.Find("Item" + std::to_string(i)); ++i) {
            const std::string name = "Item" + std::to_string(i);
            const bool drawn = CanvasGroup::AlphaOf(*scene.Find(name)) > 0;
            auto& input = InputSystem::Of(engine);
            const bool reached = input.TargetAt(*input.CentreOf(name)) == scene.Find(name)->GetComponent<PointerTarget>();
            EXPECT_EQ(drawn, reached) << name;
            if (drawn) shown += std::to_string(i);
        }
        return shown;
    }
    bool ArrowsShown() const { return scene.Find("Prev")->activeInHierarchy() && scene.Find("Next")->activeInHierarchy(); }
    void Tap(const char* name) {
        InputSystem::Of(engine).Tap(name);
        engine.Step();
    }

    class ClickLog : public Component {
    public:
        std::vector<int> clicked;
        void Clicked(int i) { clicked.push_back(i); }
    };
    ClickLog* log = &scene.CreateObject("Log").AddComponent<ClickLog>();
};

TEST_F(SnapListTest, MoreItemsThanFitArePagedByTheArrowsOneAtATimeUpToTheLastFullView) {
    Build(7);
    EXPECT_TRUE(ArrowsShown());
    EXPECT_EQ(Shown(), "0123");
    Tap("Prev");
    EXPECT_EQ(Shown(), "0123") << "the first view is the first";
    const char* views[] = {"1234", "2345", "3456", "3456", "3456"};
    for (const char* view : views) {
        Tap("Next");
        EXPECT_EQ(Shown(), view);
    }
    Tap("Item5");
    Tap("Item1");  // out of the view: hidden, it takes no touch
    EXPECT_THAT(log->clicked, ElementsAre(5));
    for (const char* view : {"2345", "1234", "0123", "0123"}) {
        Tap("Prev");
        EXPECT_EQ(Shown(), view);
    }
}

TEST_F(SnapListTest, ItemsThatAllFitAreAllShownWithNoArrowsAndNeverMove) {
    for (const int count : {4, 2}) {
        SCOPED_TRACE(count);
        Build(count);
        EXPECT_FALSE(ArrowsShown());
        EXPECT_EQ(Shown(), count == 4 ? "0123" : "01");
        EXPECT_EQ(scene.Find("Content")->GetComponent<RectTransform>()->anchoredPosition, glm::vec2(0, 0));
        engine.Destroy(*scene.Find("Canvas"));
        engine.Step();
    }
}

}  // namespace
}  // namespace tuvik
