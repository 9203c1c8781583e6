#include "platform/permissions/DesktopPermissions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/backends/sdl/SdlWindow.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PointerTarget.h"
#include "platform/permissions/PermissionDialog.h"
#include "platform/permissions/PermissionJournal.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Controls.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "support/Files.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {
using test::kMicrophone;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Writes the taps on its object into the journal.
class Touched : public Component {
public:
    explicit Touched(test::Journal& journal) : journal_(journal) {}
    void Heard() { journal_.Add(std::to_string(time().frameCount) + " touched"); }

private:
    test::Journal& journal_;
};

// A 360 x 640 screen with a touchable sphere filling its middle, and the desktop's permissions kept
// in a data folder of the test's own.
class DesktopPermissionsTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine.application().screenSize = glm::ivec2(360, 640);
        auto& camera = scene.CreateObject("Camera");
        camera.AddComponent<PhysicsRaycaster>();
        camera.AddComponent<Camera>();
        camera.transform().localPosition = {0, 0, 5};
        auto& body = scene.CreateObject("Body");
        body.AddComponent<SphereCollider>().radius = 2.0f;
        auto& touched = body.AddComponent<Touched>(journal);
        body.AddComponent<PointerTarget>().PointerClick.AddListener(&touched, &Touched::Heard);
        InputSystem::Of(engine).SetObserver([this](const std::string& name, bool reached) {
            if (reached) journal.Add(std::to_string(engine.time().frameCount) + " click " + name);
        });
    }
    DesktopPermissions& Install() {
        auto& permissions =
            static_cast<DesktopPermissions&>(Permissions::Install(engine, std::make_unique<DesktopPermissions>()));
        scene.CreateObject("app").AddComponent<test::PermissionJournal>(journal).Observe(permissions);
        return permissions;
    }
    void Click(glm::vec2 pixel) {
        InputSystem::Of(engine).PointerDown(pixel);
        InputSystem::Of(engine).PointerUp(pixel);
        engine.Step();
    }
    void Press(const std::string& name) {
        InputSystem::Of(engine).Press(name);
        InputSystem::Of(engine).Release();
        engine.Step();
    }
    template <class T>
    T* Find(const std::string& name) {
        T* found = nullptr;
        engine.ForEachObject([&](GameObject& object) {
            if (!found && object.name() == name) found = object.GetComponent<T>();
        });
        return found;
    }
    std::string Kept() { return test::ReadBytes(DesktopPermissions::File()); }

    test::TempDir folder;
    test::ScopedEnv dataDir{"TUVIK_DATA_DIR", folder.path().string()};
};

TEST_F(DesktopPermissionsTest, AnAllowFromTheDialogIsKeptAndAnsweredAtOnceNextTime) {
    auto& permissions = Install();
    permissions.Request(kMicrophone);
    engine.Step();
    EXPECT_TRUE(Find<PermissionDialog>("PermissionDialog"));
    Press("PermissionAllow");
    EXPECT_TRUE(permissions.IsPermitted(kMicrophone));
    EXPECT_EQ(Kept(), R"({"android.permission.RECORD_AUDIO":"allow"})");
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("0 asked", "1 focus lost: refused", "2 click PermissionAllow", "2 allow",
                                             "3 focus back: permitted", "3 answered: permitted"));

    // The next run reads it: answered at once, no dialog, no focus change.
    journal.entries.clear();
    test::Journal next;
    Engine later;
    auto& kept = Permissions::Install(later, std::make_unique<DesktopPermissions>());
    later.CreateScene("app").CreateObject("app").AddComponent<test::PermissionJournal>(next).Observe(kept);
    EXPECT_TRUE(kept.IsPermitted(kMicrophone));
    kept.Request(kMicrophone);
    later.RunFrames(3);
    EXPECT_THAT(next.entries, ElementsAre("0 asked", "0 allow", "1 answered: permitted"));
}

// "Don't allow" asks again next time, with the checkbox clear; with "Don't ask again" ticked it
// refuses for good: later requests are answered at once, with no dialog and no focus change.
TEST_F(DesktopPermissionsTest, DontAllowAsksAgainUnlessDontAskAgainIsTicked) {
    auto& permissions = Install();
    permissions.Request(kMicrophone);
    engine.Step();
    Press("PermissionDeny");
    EXPECT_FALSE(permissions.IsPermitted(kMicrophone));
    EXPECT_FALSE(std::filesystem::exists(DesktopPermissions::File())) << "nothing to keep";

    permissions.Request(kMicrophone);
    engine.Step();
    ASSERT_TRUE(permissions.dialog()) << "asked again";
    auto* never = Find<Toggle>("PermissionNever");
    auto* tick = Find<RawImage>("PermissionNeverTick");
    EXPECT_FALSE(never->isOn());
    EXPECT_FALSE(tick->gameObject().activeInHierarchy());
    Press("PermissionNever");
    EXPECT_TRUE(never->isOn());
    EXPECT_TRUE(tick->gameObject().activeInHierarchy()) << "the box shows its tick";
    Press("PermissionDeny");
    EXPECT_EQ(Kept(), R"({"android.permission.RECORD_AUDIO":"never"})");
    engine.Step();

    journal.entries.clear();
    permissions.Request(kMicrophone);
    engine.RunFrames(3);
    EXPECT_FALSE(permissions.dialog());
    EXPECT_THAT(journal.entries, ElementsAre("6 asked", "6 never", "7 answered: refused"));
}

// Back on the dialog refuses, as on a phone, and reaches nothing behind it; with no dialog open it
// is the app's again.
TEST_F(DesktopPermissionsTest, BackDismissesTheDialogAsARefusal) {
    auto& permissions = Install();
    permissions.Request(kMicrophone);
    engine.Step();
    ASSERT_TRUE(permissions.dialog());
    InputSystem::Of(engine).Key("escape");
    engine.Step();
    EXPECT_FALSE(permissions.dialog());
    EXPECT_FALSE(permissions.IsPermitted(kMicrophone));
    EXPECT_FALSE(InputSystem::Of(engine).GetKeyDown("escape")) << "taken by the dialog";
    InputSystem::Of(engine).Key("escape");
    engine.Step();
    EXPECT_TRUE(InputSystem::Of(engine).GetKeyDown("escape"));
}

// The dimming blocker takes every touch while the dialog is open: the sphere behind it hears
// nothing, and a press on the card off its controls lands nowhere.
TEST_F(DesktopPermissionsTest, NothingBehindTheDialogReactsToATouch) {
    auto& permissions = Install();
    engine.Step();
    Press("Body");
    permissions.Request(kMicrophone);
    Press("Body");
    const UiRect card = Find<RectTransform>("PermissionCard")->screenRect({360, 640});
    Click({card.min.x + 5, card.center().y});  // on the card, beside its controls
    EXPECT_EQ(InputSystem::Of(engine).TargetAt({5, 5}), nullptr);
    EXPECT_EQ(InputSystem::Of(engine).TargetAt({card.center().x, card.max().y - 46}), nullptr) << "between the buttons";
    Press("PermissionAllow");
    Press("Body");
    // The press at the sphere's middle lands on what the dialog has there, its checkbox's row.
    EXPECT_THAT(journal.entries, ElementsAre("2 click Body", "2 touched", "2 asked", "3 focus lost: refused",
                                             "3 click PermissionNever", "5 click PermissionAllow", "5 allow",
                                             "6 focus back: permitted", "6 click Body", "6 touched",
                                             "6 answered: permitted"));
}

// The card fits a portrait phone, a 3:4 tablet and a landscape window, with its controls on it.
TEST_F(DesktopPermissionsTest, TheDialogFitsEveryScreenShape) {
    auto& permissions = Install();
    permissions.Request(kMicrophone);
    for (const glm::vec2 screen :
         {glm::vec2(360, 640), glm::vec2(1080, 1440), glm::vec2(1280, 720), glm::vec2(400, 400)}) {
        engine.application().screenSize = glm::ivec2(screen);
        engine.Step();
        auto rect = [&](const char* name) { return Find<RectTransform>(name)->screenRect(screen); };
        const UiRect card = rect("PermissionCard"), blocker = rect("PermissionBlocker");
        const std::string shape = std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
        EXPECT_EQ(blocker.min, glm::vec2(0)) << shape;
        EXPECT_EQ(blocker.size, screen) << shape;
        EXPECT_GT(card.min.x, 0) << shape;
        EXPECT_GT(card.min.y, 0) << shape;
        EXPECT_LT(card.max().x, screen.x) << shape;
        EXPECT_LT(card.max().y, screen.y) << shape;
        EXPECT_GT(card.size.x, std::min(screen.x, screen.y) * 0.8f) << shape << ": not shrunk to nothing";
        for (const char* control : {"PermissionAllow", "PermissionDeny", "PermissionNever", "PermissionTitle"}) {
            const UiRect r = rect(control);
            EXPECT_TRUE(card.Contains(r.min) && r.max().x <= card.max().x && r.max().y <= card.max().y)
                << shape << ": " << control;
        }
    }
}

TEST_F(DesktopPermissionsTest, AFileThatCannotBeReadIsOneErrorLineAndCountsAsNeverAsked) {
    const char* files[] = {"not json", "[1]", R"({"android.permission.RECORD_AUDIO": "maybe"})",
                           R"({"android.permission.RECORD_AUDIO": true})"};
    for (const char* text : files) {
        test::WriteBytes(DesktopPermissions::File(), text);
        Log::Capture log;
        DesktopPermissions permissions;
        EXPECT_FALSE(permissions.IsPermitted(kMicrophone)) << text;
        ASSERT_EQ(log.lines().size(), 1u) << text;
        EXPECT_THAT(log.texts()[0], HasSubstr("permissions.json")) << text;
        EXPECT_THAT(log.texts()[0], HasSubstr("every permission counts as never asked")) << text;
    }
    std::filesystem::remove(DesktopPermissions::File());
    std::filesystem::create_directory(DesktopPermissions::File());  // not a file at all
    Log::Capture log;
    DesktopPermissions unreadable;
    EXPECT_THAT(log.texts(), ElementsAre(HasSubstr("every permission counts as never asked")));
    std::filesystem::remove(DesktopPermissions::File());

    // The dialog asks again, and the answer replaces what was there.
    test::WriteBytes(DesktopPermissions::File(), "{broken");
    auto& permissions = Install();
    permissions.Request(kMicrophone);
    engine.Step();
    Press("PermissionAllow");
    EXPECT_EQ(Kept(), R"({"android.permission.RECORD_AUDIO":"allow"})");
}

TEST_F(DesktopPermissionsTest, ForgettingDeletesTheKeptAnswers) {
    test::WriteBytes(DesktopPermissions::File(), R"({"android.permission.RECORD_AUDIO":"never"})");
    test::WriteBytes(folder / "other.json", "kept");
    Log::Capture log;
    DesktopPermissions::Forget();
    DesktopPermissions::Forget();  // nothing to delete: fine
    EXPECT_FALSE(std::filesystem::exists(DesktopPermissions::File()));
    EXPECT_EQ(test::ReadBytes(folder / "other.json"), "kept") << "nothing else is touched";
    EXPECT_THAT(log.texts(), IsEmpty());
    auto& permissions = Install();
    permissions.Request(kMicrophone);
    EXPECT_TRUE(permissions.dialog()) << "asked again";
}

// What is drawn, through a real GL ES context on SDL's offscreen driver: the scene dimmed, the white
// card with its dark question, the blue Allow button and the grey Don't allow.
TEST_F(DesktopPermissionsTest, TheDialogIsDrawnOverTheDimmedScene) {
    std::string error;
    auto window = SdlWindow::Open({.offscreen = true, .size = {360, 640}}, error);
    ASSERT_TRUE(window) << error;
    auto& render = RenderSystem::Install(engine, *window);
    auto& permissions = Install();
    auto pixel = [&](const Frame& frame, glm::vec2 at) {
        const std::uint8_t* p = &frame.pixels[(static_cast<std::size_t>(at.y) * frame.width + std::size_t(at.x)) * 4];
        return glm::ivec3(p[0], p[1], p[2]);
    };
    engine.Step();
    const glm::ivec3 before = pixel(render.ReadFrame(), {4, 4});
    permissions.Request(kMicrophone);
    engine.Step();
    const Frame frame = render.ReadFrame();
    auto centre = [&](const char* name) { return Find<RectTransform>(name)->screenRect({360, 640}).center(); };
    const glm::ivec3 corner = pixel(frame, {4, 4}), allow = pixel(frame, centre("PermissionAllow") + glm::vec2(0, 20)),
                     deny = pixel(frame, centre("PermissionDeny") + glm::vec2(0, 20));
    const UiRect card = Find<RectTransform>("PermissionCard")->screenRect({360, 640});
    EXPECT_LT(corner.g + 20, before.g) << "the scene is dimmed";
    EXPECT_EQ(pixel(frame, card.min + glm::vec2(4)), glm::ivec3(255)) << "the card";
    EXPECT_GT(allow.b, allow.r + 100) << "the Allow button is blue";
    EXPECT_GT(deny.r, 200) << "the Don't allow button is light grey";
    EXPECT_LT(std::abs(deny.r - deny.b), 20);
    int dark = 0;  // the question's letters
    const UiRect title = Find<RectTransform>("PermissionTitle")->screenRect({360, 640});
    for (int y = int(title.min.y); y < int(title.max().y); ++y)
        for (int x = int(title.min.x); x < int(title.max().x); ++x) dark += pixel(frame, {x, y}).r < 80;
    EXPECT_GT(dark, 200);
}

}  // namespace
}  // namespace tuvik
