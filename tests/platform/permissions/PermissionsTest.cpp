#include "platform/permissions/Permissions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/permissions/PermissionJournal.h"

namespace tuvik {
namespace {
using test::kMicrophone;
using ::testing::ElementsAre;

// A platform whose dialog leaves the focus with the app, as a browser's prompt does; the test answers it.
class PromptPermissions final : public Permissions {
    bool DialogTakesFocus() const override { return false; }
};

class PromptPermissionsTest : public test::EngineTest {
protected:
    Permissions& permissions = Permissions::Install(engine, std::make_unique<PromptPermissions>());
    void SetUp() override {
        scene.CreateObject("app").AddComponent<test::PermissionJournal>(journal).Observe(permissions);
    }
};

// No focus is lost or given back: Answered, a frame after the answer, is all the app hears. The
// rest of the state machine is the one every platform shares: an Allow is kept, a request while the
// prompt is open joins it, a Deny is asked again.
TEST_F(PromptPermissionsTest, APromptThatLeavesTheFocusIsHeardOfOnlyByItsAnswer) {
    permissions.Request(kMicrophone);
    engine.RunFrames(2);
    permissions.Request(kMicrophone);
    EXPECT_EQ(permissions.dialog(), kMicrophone);
    EXPECT_TRUE(permissions.Decide(PermissionAnswer::Deny));
    engine.RunFrames(2);
    permissions.Request(kMicrophone);
    engine.Step();
    EXPECT_TRUE(permissions.Decide(PermissionAnswer::Allow));
    engine.Step();
    permissions.Request(kMicrophone);
    engine.RunFrames(2);
    EXPECT_FALSE(permissions.dialog());
    EXPECT_THAT(journal.entries,
                ElementsAre("0 asked", "2 asked", "2 deny", "2 deny", "3 answered: refused", "3 answered: refused",
                            "4 asked", "5 allow", "6 answered: permitted", "6 asked", "6 allow",
                            "7 answered: permitted"));
}

}  // namespace
}  // namespace tuvik
