// The main screen's paged lists as it builds them, with more items than fit: seven that show four,
// down a column and along a row.
#include "scenes/MainScreen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PointerTarget.h"
#include "platform/ui/Controls.h"
#include "platform/ui/RectTransform.h"
#include "scenes/SceneParts.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {

// Builds a seven-item list with a four-item view on a bare canvas and pages it by tapping its
// arrows. The bool parameter picks the direction, true for a column and false for a row, so the
// same test body runs for both. Shown turns the visible items into a string such as "0123" and
// checks their placement on the way, so comparing that string after each Tap covers both which
// items show and where.
class PagedList : public test::EngineTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<RectTransform>();
        canvas.AddComponent<Canvas>();
        // The Button gives each item a pointer target, which Shown looks for under the item's
        // centre.
        SnapList(canvas, "List", GetParam(), 7, 4, 110.0f, 112.0f, [](GameObject& cell, int i, float unit) {
            Element(cell, "Item" + std::to_string(i), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, glm::vec2(100.0f * unit))
                .gameObject()
                .AddComponent<Button>();
        });
        engine.RunFrames(3);  // measured in the second frame, shown in the third
    }
    UiRect OnScreen(const std::string& name) {
        return scene.Find(name)->GetComponent<RectTransform>()->screenRect(glm::vec2(engine.application().screenSize));
    }
    // The items drawn and under the finger, each "i", after checking that they stand whole in the view
    // and 110 pixels apart along it.
    std::string Shown() {
        const UiRect view = OnScreen("ListView");
        auto& input = InputSystem::Of(engine);
        std::string shown;
        for (int i = 0; i < 7; ++i) {
            const std::string name = "Item" + std::to_string(i);
            const UiRect item = OnScreen(name);
            const bool drawn = CanvasGroup::AlphaOf(*scene.Find(name)) > 0;
            const bool reached = input.TargetAt(item.center()) == scene.Find(name)->GetComponent<PointerTarget>();
            // Checked both ways: a hidden item must not take a touch, and a drawn one must not be
            // covered. As an EXPECT it lets the loop go on to the remaining items.
            EXPECT_EQ(drawn, reached) << name;
            if (!drawn) continue;
            EXPECT_TRUE(item.min.x >= view.min.x && item.min.y >= view.min.y && item.max().x <= view.max().x &&
                        item.max().y <= view.max().y)
                << name;
            shown += std::to_string(i);
        }
        if (shown.size() > 1) {
            // Each digit of the string is one item's index, so "1234" measures from Item1 to
            // Item2. This holds only while indices stay below ten.
            const glm::vec2 step = OnScreen("Item" + shown.substr(1, 1)).center() - OnScreen("Item" + shown.substr(0, 1)).center();
            EXPECT_NEAR(GetParam() ? step.y : step.x, 110.0f, 1e-3f) << "down the screen, or to the right";
        }
        return shown;
    }
    void Tap(const char* name) {
        InputSystem::Of(engine).Tap(name);
        // Shown measures straight after this one frame, so the list must already stand in its new
        // place.
        engine.Step();
    }
};

TEST_P(PagedList, ItsArrowsStandBeyondItsEndsAndPageItOneItemAtATimeUpToTheLastFullView) {
    const UiRect view = OnScreen("ListView");
    const glm::vec2 prev = OnScreen("ListPrev").center(), next = OnScreen("ListNext").center();
    if (GetParam()) {
        EXPECT_LT(prev.y, view.min.y) << "above";
        EXPECT_GT(next.y, view.max().y) << "below";
    } else {
        EXPECT_LT(prev.x, view.min.x) << "on the left";
        EXPECT_GT(next.x, view.max().x) << "on the right";
    }
    EXPECT_EQ(Shown(), "0123");
    // Seven items less four in view leave three moves; the fourth tap must change nothing.
    for (const char* shown : {"1234", "2345", "3456", "3456"}) {
        Tap("ListNext");
        EXPECT_EQ(Shown(), shown);
    }
    for (const char* shown : {"2345", "1234", "0123", "0123"}) {
        Tap("ListPrev");
        EXPECT_EQ(Shown(), shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, PagedList, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "DownAColumn" : "AlongARow"; });

}  // namespace
}  // namespace tuvik
