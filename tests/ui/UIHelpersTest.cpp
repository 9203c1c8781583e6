#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"
#include "support/GlmExpect.h"
#include "ui/ImageLerp.h"
#include "ui/SimpleSnapScroll.h"
#include "ui/SliderLerp.h"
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

// A view 600 units wide over a strip of items 150 wide.
class SnapScroll : public UIHelpers {
protected:
    void SetUp() override {
        UIHelpers::SetUp();
        view = &viewObject.AddComponent<RectTransform>();
        view->sizeDelta = {600, 100};
        content = &contentObject.AddComponent<RectTransform>();
    }
    void Items(int count, int inactive = 0, float width = 150) {
        for (int i = 0; i < count; ++i) {
            GameObject& item = scene.CreateObject("item", &contentObject);
            item.AddComponent<RectTransform>().sizeDelta = {width, 100};
            if (i >= count - inactive) item.SetActive(false);
        }
    }
    SimpleSnapScroll& Scroll() {
        auto& scroll = element.AddComponent<SimpleSnapScroll>(Authored<SimpleSnapScroll>{[&](SimpleSnapScroll& s) {
            s.ViewPort = view;
            s.Content = content;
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
        float viewWidth;
        int items, inactive;
        float lastX;
    };
    const Case cases[] = {
        {600, 6, 0, -300},  // 4 fit: pages 0 to 2
        {375, 6, 0, -600},  // 2.5 fit, rounded to 2
        {525, 6, 0, -300},  // 3.5 fit, rounded to 4
        {600, 6, 2, 0},     // 4 active items fill the view
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewWidth);
        for (GameObject* item : contentObject.children()) engine.Destroy(*item);
        engine.Step();
        view->sizeDelta.x = c.viewWidth;
        Items(c.items, c.inactive);
        auto& scroll = Scroll();
        for (int i = 0; i < 6; ++i) scroll.Next();
        EXPECT_EQ(x(), c.lastX);
        scroll.Prev();
        EXPECT_EQ(x(), std::min(0.0f, c.lastX + SimpleSnapScroll::kItemStep));
        for (int i = 0; i < 6; ++i) scroll.Prev();
        EXPECT_EQ(x(), 0);
        EXPECT_EQ(content->anchoredPosition.y, 0);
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

}  // namespace
}  // namespace tuvik
