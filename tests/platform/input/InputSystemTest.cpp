#include "platform/input/InputSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/input/PointerTarget.h"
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

}  // namespace
}  // namespace tuvik
