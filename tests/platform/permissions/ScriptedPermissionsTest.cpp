#include "platform/permissions/ScriptedPermissions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/Log.h"
#include "platform/permissions/PermissionJournal.h"

namespace tuvik {
namespace {
using test::kMicrophone;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Asks for the microphone in its Update of the frames given.
class Asker : public Component {
public:
    explicit Asker(std::vector<int> frames, std::string permission = kMicrophone)
        : frames_(std::move(frames)), permission_(std::move(permission)) {}

protected:
    void Update() override {
        for (int frame : frames_)
            if (frame == time().frameCount) Permissions::Of(engine()).Request(permission_);
    }

private:
    std::vector<int> frames_;
    std::string permission_;
};

class ScriptedPermissionsTest : public test::EngineTest {
protected:
    ScriptedPermissions& Install(PermissionMode mode) {
        auto& permissions = static_cast<ScriptedPermissions&>(
            Permissions::Install(engine, std::make_unique<ScriptedPermissions>(mode)));
        scene.CreateObject("app").AddComponent<test::PermissionJournal>(journal).Observe(permissions);
        return permissions;
    }
};

TEST(ScriptedPermissionModes, AreReadFromTheirNames) {
    EXPECT_EQ(ParsePermissionMode("granted"), PermissionMode::Granted);
    EXPECT_EQ(ParsePermissionMode("denied"), PermissionMode::Denied);
    EXPECT_EQ(ParsePermissionMode("ask-allow"), PermissionMode::AskAllow);
    EXPECT_EQ(ParsePermissionMode("ask-deny"), PermissionMode::AskDeny);
    EXPECT_EQ(ParsePermissionMode("never-ask"), PermissionMode::NeverAsk);
    for (const char* bad : {"", "Granted", "ask", "never", "granted "}) EXPECT_FALSE(ParsePermissionMode(bad)) << bad;
}

// A request in frame 2 at 25 frames a second, and what follows frame by frame: the focus goes when a
// dialog opens (handed to the components in the next frame) and comes back when it closes, with the
// answer already in place; Answered comes in the frame after the answer, dialog or not.
TEST_F(ScriptedPermissionsTest, EachModeAnswersARequestInItsOwnTime) {
    struct Case {
        PermissionMode mode;
        std::optional<int> scriptAnswersAfter;  // the frame after which the script answers, if it does
        bool scriptAllows;
        float timeScale;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {PermissionMode::Granted, {}, false, 1, {"2 asked", "2 allow", "3 answered: permitted"}},
        {PermissionMode::NeverAsk, {}, false, 1, {"2 asked", "2 never", "3 answered: refused"}},
        {PermissionMode::Denied, {}, false, 1, {"2 asked", "3 focus lost: refused"}},
        {PermissionMode::Denied, 60, true, 1,
         {"2 asked", "3 focus lost: refused", "60 allow", "61 focus back: permitted", "61 answered: permitted"}},
        {PermissionMode::AskAllow, {}, false, 1,
         {"2 asked", "3 focus lost: refused", "27 allow", "28 focus back: permitted", "28 answered: permitted"}},
        // The second is the unscaled clock's, whatever the app's time scale.
        {PermissionMode::AskDeny, {}, false, 0,
         {"2 asked", "3 focus lost: refused", "27 deny", "28 focus back: refused", "28 answered: refused"}},
        {PermissionMode::AskAllow, 10, false, 1,
         {"2 asked", "3 focus lost: refused", "10 deny", "11 focus back: refused", "11 answered: refused"}},
    };
    for (const Case& c : cases) {
        test::Journal journal;
        Engine engine;
        engine.SetTimeScale(c.timeScale);
        auto& permissions = static_cast<ScriptedPermissions&>(
            Permissions::Install(engine, std::make_unique<ScriptedPermissions>(c.mode)));
        auto& app = engine.CreateScene("app").CreateObject("app");
        app.AddComponent<test::PermissionJournal>(journal).Observe(permissions);
        app.AddComponent<Asker>(std::vector<int>{2});
        for (int frame = 1; frame <= 100; ++frame) {
            engine.Step();
            if (c.scriptAnswersAfter == frame) permissions.Answer(c.scriptAllows);
        }
        EXPECT_THAT(journal.entries, ElementsAreArray(c.expected)) << "mode " << static_cast<int>(c.mode);
    }
}

TEST_F(ScriptedPermissionsTest, AnAllowIsKeptAndADenyIsAskedAgain) {
    auto& permissions = Install(PermissionMode::Denied);
    permissions.Request(kMicrophone);
    engine.Step();
    permissions.Answer(false);
    engine.Step();
    permissions.Request(kMicrophone);  // asked again: a dialog again
    engine.Step();
    EXPECT_EQ(permissions.dialog(), kMicrophone);
    permissions.Answer(true);
    engine.Step();
    permissions.Request(kMicrophone);  // answered at once now
    engine.Step();
    EXPECT_FALSE(permissions.dialog());
    EXPECT_THAT(journal.entries,
                ElementsAre("0 asked", "1 focus lost: refused", "1 deny", "2 focus back: refused",
                            "2 answered: refused", "2 asked", "3 focus lost: refused", "3 allow",
                            "4 focus back: permitted", "4 answered: permitted", "4 asked", "4 allow",
                            "5 answered: permitted"));
}

TEST_F(ScriptedPermissionsTest, TheScriptsAnswerWithNoDialogOpenOnlySaysSo) {
    Log::Capture log;
    auto& permissions = Install(PermissionMode::Granted);
    permissions.Answer(true);
    permissions.Answer(false);
    engine.RunFrames(3);
    EXPECT_THAT(journal.entries, IsEmpty());
    EXPECT_THAT(log.texts(), ElementsAre("permission allow: no permission dialog is open",
                                         "permission deny: no permission dialog is open"));
}

// A request made while the dialog is open joins it: one dialog, one focus change, an answer for each
// request. One for another permission waits, and its dialog opens as the first closes.
TEST_F(ScriptedPermissionsTest, RequestsWhileTheDialogIsOpenOpenNoSecondOne) {
    auto& permissions = Install(PermissionMode::AskAllow);
    scene.CreateObject("asker").AddComponent<Asker>(std::vector<int>{2, 5});
    scene.CreateObject("camera asker").AddComponent<Asker>(std::vector<int>{6}, "android.permission.CAMERA");
    engine.RunFrames(60);
    EXPECT_THAT(journal.entries,
                ElementsAre("2 asked", "3 focus lost: refused", "5 asked", "6 asked android.permission.CAMERA",
                            "27 allow", "27 allow", "28 focus back: permitted", "28 focus lost: permitted",
                            "28 answered: permitted", "28 answered: permitted", "52 allow android.permission.CAMERA",
                            "53 focus back: permitted", "53 answered android.permission.CAMERA: permitted"));
    EXPECT_TRUE(permissions.IsPermitted("android.permission.CAMERA"));
}

TEST_F(ScriptedPermissionsTest, AnEngineHasOneServiceEverythingGrantedUnlessOneWasInstalled) {
    Log::Capture log;
    Permissions& first = Permissions::Of(engine);
    EXPECT_TRUE(first.IsPermitted(kMicrophone));
    EXPECT_EQ(&Permissions::Of(engine), &first);
    EXPECT_EQ(&Permissions::Install(engine, std::make_unique<ScriptedPermissions>(PermissionMode::Denied)), &first);
    EXPECT_THAT(log.texts(),
                ElementsAre("permissions: the engine already has its permission service; the new one is not used"));
}

}  // namespace
}  // namespace tuvik
