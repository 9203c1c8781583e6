#include "platform/ui/InterfaceLayout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;

// Writes its size into the journal when told; may grow itself while told, as a placed picture does.
class SizeWatcher : public Component, public RectSizeListener {
public:
    test::Journal* journal = nullptr;
    bool growWhenTold = false;
    bool throwWhenTold = false;

    void Awake() override { InterfaceLayout::Of(engine()).Watch(*this, *this); }
    void OnRectTransformDimensionsChange() override {
        auto& element = *gameObject().GetComponent<RectTransform>();
        journal->Add(gameObject().name() + " " + std::to_string(static_cast<int>(element.rect().size.x)));
        if (growWhenTold) element.sizeDelta.x += 1;
        if (throwWhenTold) throw std::runtime_error("no");
    }
};

class InterfaceLayoutTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        canvas.AddComponent<Canvas>();
    }
    SizeWatcher& Watched(const std::string& name, GameObject* parent = nullptr) {
        auto& object = scene.CreateObject(name, parent ? parent : &canvas);
        object.AddComponent<RectTransform>();
        auto& watcher = object.AddComponent<SizeWatcher>();
        watcher.journal = &journal;
        return watcher;
    }
    RectTransform& Element(SizeWatcher& w) { return *w.gameObject().GetComponent<RectTransform>(); }
    GameObject& canvas = scene.CreateObject("Canvas");
};

TEST_F(InterfaceLayoutTest, ALiveComponentHearsEachRealChangeOfItsElementsSizeOnceAFrame) {
    auto& a = Watched("a");
    auto& b = Watched("b");
    engine.Step();
    EXPECT_TRUE(journal.entries.empty()) << "the first look only takes the sizes in";
    Element(a).sizeDelta = {150, 100};
    Element(a).sizeDelta = {120, 100};
    Element(b).anchoredPosition = {30, 0};  // moved, not resized
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("a 120"));
    Element(b).sizeDelta = {90, 100};
    Element(b).sizeDelta = {100, 100};  // back to where it was by the look
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("a 120"));

    a.SetEnabled(false);
    Element(a).sizeDelta = {50, 100};
    engine.Step();
    a.SetEnabled(true);
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("a 120")) << "a change while it was not live is not heard later";
}

TEST_F(InterfaceLayoutTest, AChildStretchedOverItsParentHearsTheParentsResize) {
    auto& parent = Watched("parent");
    auto& child = Watched("child", &parent.gameObject());
    Element(child).anchorMin = {0, 0};
    Element(child).anchorMax = {1, 1};
    Element(child).sizeDelta = {0, 0};
    engine.Step();
    Element(parent).sizeDelta = {200, 100};
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("parent 200", "child 200"));
}

TEST_F(InterfaceLayoutTest, ASizeChangedWhileHeardIsHeardNextFrameAndAThrowingListenerStopsNoOther) {
    auto& grower = Watched("grower");
    grower.growWhenTold = true;
    grower.throwWhenTold = true;
    auto& other = Watched("other");
    engine.Step();
    Log::Capture log;
    Element(grower).sizeDelta = {110, 100};
    Element(other).sizeDelta = {70, 100};
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("grower 110", "other 70"));
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("grower 110", "other 70", "grower 111"));
    EXPECT_EQ(log.Count("OnRectTransformDimensionsChange on \"grower\" failed: no"), 2);

    grower.growWhenTold = false;
    engine.Destroy(other.gameObject());  // let go safely
    engine.RunFrames(2);
    EXPECT_THAT(journal.entries, ElementsAre("grower 110", "other 70", "grower 111", "grower 112"));
}

}  // namespace
}  // namespace tuvik
