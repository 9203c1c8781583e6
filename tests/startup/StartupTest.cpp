// The start-up sequence on the real start-up scene: the logo, the saved game, the microphone prompt
// on each of the platform's answers, and the main scene's load; the camera's field of view and the
// device class.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/ads/ScriptedAdSdk.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RoomCapture.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoading.h"
#include "platform/permissions/ScriptedPermissions.h"
#include "platform/render/Texture.h"
#include "platform/ui/Controls.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprites.h"
#include "platform/ui/Text.h"
#include "scenes/StartupScene.h"
#include "sprites/SimplePackedAnimation.h"
#include "startup/Intro.h"
#include "startup/MobileCameraFOVCalculator.h"
#include "startup/SPermanetVariables.h"
#include "startup/SSaveLoad.h"
#include "startup/Utils.h"
#include "support/EngineFixture.h"
#include "support/Files.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "voice/UIMicrophoneIntro.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;

// The prompt's and the sequence's own lines, in the order they were written.
const std::set<std::string> kSequenceLines{
    "RECORD_AUDIO is already permitted!!", "MicrophoneShowFalse", "MicrophoneShowTrue",
    "RECORD_AUDIO is launching ...", "------------>MicrophonePermission False True",
    "------------>MicrophonePermission True True", "------------>MicrophonePermission True False",
    "RECORD_AUDIO is permitted!!", "-------------------------------->permissionFinish", "GotoNextScene"};

// Runs the app from its first scene with scripted services in place of the platform's: silent
// audio, no ads, and a microphone permission that answers as the chosen mode says. A test calls
// Launch once, then runs frames and reads three records: the log lines of the sequence, the scene
// loads with their frame numbers, and the objects of the start-up scene.
class Startup : public ::testing::Test {
protected:
    void SetUp() override { ProcessState::ResetAll(); }
    void TearDown() override {
        // The engine goes first, so its scenes are torn down while the process-wide state is still
        // as they left it.
        engine.reset();
        ProcessState::ResetAll();
    }

    // The app's two scenes: the real start-up scene, and a main scene that only says it is there.
    void Launch(PermissionMode mode) {
        engine = std::make_unique<Engine>();
        // The services are installed before any scene is loaded, so the start-up scene finds them
        // from its first frame.
        AudioSystem::Install(*engine, RoomCapture::Silence(engine->fps()));
        AdSdk::Install(*engine, std::make_unique<ScriptedAdSdk>(AdScript::WithMode(AdMode::None)));
        // Install takes ownership and hands back the base type. The cast is valid because the
        // object was made as ScriptedPermissions on the next line, and the pointer is of use only
        // while the engine lives.
        permissions = &static_cast<ScriptedPermissions&>(
            Permissions::Install(*engine, std::make_unique<ScriptedPermissions>(mode)));
        SceneManager& scenes = engine->sceneManager();
        // The observer is set before LoadScene, or the load of the start-up scene itself would be
        // absent from the record. An entry reads like "1 loading@57": scene index, state, frame.
        scenes.SetObserver({.stateChanged = [this](int index, SceneLoadState state) {
                                loads.push_back(std::to_string(index) + (state == SceneLoadState::Loading ? " loading@" : " activated@") +
                                                std::to_string(engine->time().frameCount));
                            },
                            .progressChanged = {}});
        // The position in this list is the scene's index: 0 is the start-up scene, 1 the main one.
        // Building the first also fills the startup member through which the tests reach its
        // objects.
        scenes.SetBuildScenes({{.name = "StartUp", .Prepare = {}, .Build = [this](Scene& scene, auto) { startup = BuildStartupScene(scene); }},
                               {.name = "Main", .Prepare = {}, .Build = [](Scene& scene, auto) { scene.CreateObject("MainMarker"); }}});
        scenes.LoadScene(0);
    }
    // Only lines whose whole text is in the set are kept, so other log output cannot upset the
    // exact lists the tests compare. A line that changes its wording drops out and shows up as
    // missing.
    std::vector<std::string> SequenceLines() const {
        std::vector<std::string> seen;
        for (const auto& line : logs.lines())
            if (kSequenceLines.count(line.text)) seen.push_back(line.text);
        return seen;
    }
    bool MainSceneThere() const {
        // All scenes are searched, because the marker says which scene has come and not which one
        // is current.
        for (const auto& scene : engine->scenes())
            if (scene->Find("MainMarker")) return true;
        return false;
    }
    void PressBalloon() {
        // Does nothing if no scene has the balloon. An object of that name is expected to carry a
        // Button.
        for (const auto& scene : engine->scenes())
            if (GameObject* ok = scene->Find("Balloon")) ok->GetComponent<Button>()->Press();
    }

    // The order of these members matters: the directory must exist before the variable that points
    // to it, and both outlive the engine.
    test::TempDir data;
    test::ScopedEnv dataDir{"TUVIK_DATA_DIR", data.path().string()};
    Log::Capture logs;
    std::unique_ptr<Engine> engine;
    ScriptedPermissions* permissions = nullptr;
    // Handles into the start-up scene. They go empty with it, which is why intro is tested before
    // use once the main scene may have come.
    StartupScene startup;
    std::vector<std::string> loads;
};

TEST_F(Startup, AGrantedMicrophoneGoesStraightOnToTheMainScene) {
    Launch(PermissionMode::Granted);
    const SpriteFrame* wordmark = Sprites::Find("sprites/startup/wordmark");
    ASSERT_NE(wordmark, nullptr);
    // A weak pointer watches the texture without holding it. A shared one kept here would stop it
    // from ever being released, and the expiry check below would fail.
    const std::weak_ptr<const Texture> pictures = wordmark->texture;
    // Forty frames end while the logo still plays; the next forty take in the prompt and the load.
    engine->RunFrames(40);
    EXPECT_THAT(SequenceLines(), ::testing::IsEmpty()) << "nothing before the logo has played";
    EXPECT_FALSE(startup.prompt->tuvikBalloon->activeSelf());
    EXPECT_EQ(engine->application().targetFrameRate, 25);
    EXPECT_EQ(engine->application().vSyncCount, 0);
    EXPECT_FALSE(engine->application().multiTouchEnabled);
    EXPECT_EQ(engine->application().sleepTimeout, Application::kNeverSleep);
    engine->RunFrames(40);
    EXPECT_THAT(SequenceLines(), ElementsAre("RECORD_AUDIO is already permitted!!",
                                             "-------------------------------->permissionFinish", "GotoNextScene"));
    EXPECT_TRUE(SPermanetVariables::isMicrophonePermitted);
    ASSERT_FALSE(loads.empty());
    EXPECT_TRUE(MainSceneThere());
    EXPECT_FALSE(startup.intro) << "the start-up scene went when the main scene came";
    EXPECT_TRUE(pictures.expired()) << "and its pictures with it";
    // Finding it again after the release shows that the sprite can be loaded a second time, not
    // that the old picture was kept.
    ASSERT_NE(Sprites::Find("sprites/startup/wordmark"), nullptr) << "read anew when asked for";
}

// The load's bar slides, not jumps, and is full before the main scene comes; its percentage over it
// counts along with it, a whole number, to 100.
TEST_F(Startup, TheLoadBarSlidesFullBeforeTheMainSceneComes) {
    Launch(PermissionMode::Granted);
    std::vector<float> shown;
    std::vector<std::string> percents;
    for (int frame = 0; frame < 120 && !MainSceneThere(); ++frame) {
        // Sampled before each step, so the last sample is the bar as it stood just before the main
        // scene came. The intro may be gone by then, hence the test for it. The bar counts as
        // shown while its first child is active.
        if (const Slider* bar = startup.intro ? startup.intro->loadBar.get() : nullptr)
            if (bar->gameObject().children().front()->activeSelf()) {
                shown.push_back(bar->value());
                percents.push_back(bar->gameObject().scene().Find("LoadPercent")->GetComponent<Text>()->text);
            }
        engine->Step();
    }
    ASSERT_TRUE(MainSceneThere());
    // Three samples are the least that can hold an empty bar, a full one and something between.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_FLOAT_EQ(shown.front(), 0.0f);
    EXPECT_FLOAT_EQ(shown.back(), 1.0f) << "full before the switch";
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](float v) { return v > 0.0f && v < 1.0f; }))
        << "it slides";
    EXPECT_EQ(percents.front(), "0%");
    EXPECT_EQ(percents.back(), "100%");
    for (std::size_t i = 0; i < shown.size(); ++i) {
        ASSERT_TRUE(percents[i].ends_with('%')) << percents[i];
        // Reading the number stops at the percent sign. A tolerance of one allows for rounding
        // either way: a bar at 0.504 may say 50% or 51%.
        EXPECT_NEAR(std::stoi(percents[i]), 100.0f * shown[i], 1.0f) << percents[i] << " over a bar at " << shown[i];
    }
}

TEST_F(Startup, TheMainSceneStartsLoadingTheFrameAfterTheLogoEnds) {
    Launch(PermissionMode::Granted);
    int ended = 0;
    // Steps one frame at a time, because the frame in which the line appears is the number wanted.
    // Zero doubles as "not seen yet" and keeps the loop going.
    for (int frame = 1; frame <= 80 && !ended; ++frame) {
        engine->Step();
        for (const auto& line : logs.lines())
            if (line.text == "GotoNextScene") ended = engine->time().frameCount;
    }
    ASSERT_GT(ended, 0);
    engine->RunFrames(5);
    ASSERT_GE(loads.size(), 3u);
    // The start-up scene is loaded and active at frame 0, before any step. If the sequence ends at
    // frame 56, the third entry must be "1 loading@57". Later entries are left out of the
    // comparison.
    EXPECT_THAT(std::vector<std::string>(loads.begin(), loads.begin() + 3),
                ElementsAre("0 loading@0", "0 activated@0", "1 loading@" + std::to_string(ended + 1)));
}

class FrameLog : public Component {
public:
    std::vector<std::string> seen;
    void Heard(const FlipBookFrameEvent& e) {
        // The parent's name is part of the entry, so the test also pins where the flip-book sits.
        // A book without a parent would break this line.
        seen.push_back(e.object.name() + " on " + e.object.parent()->name() + ": " + e.frame);
    }
};

// Twice along the logo's clip the star over the wordmark's i twinkles, each frame of its flip-book
// once; its pictures go with the start-up scene.
TEST_F(Startup, TheWordmarksStarTwinklesTwiceAndItsPicturesGoWithTheScene) {
    Launch(PermissionMode::Granted);
    // The log lives in the persistent scene, so it can still be read after the start-up scene has
    // gone.
    auto& log = engine->persistentScene().CreateObject("FrameLog").AddComponent<FrameLog>();
    SimplePackedAnimation::Shown.AddListener(&log, &FrameLog::Heard);
    // Two frames, then 78 more, make the 80 by which the main scene is there. The texture has to
    // be caught early, while its scene still exists.
    engine->RunFrames(2);
    const SpriteFrame* frame = Sprites::Find("sprites/twinkle/twinkle0");
    ASSERT_NE(frame, nullptr);
    const std::weak_ptr<const Texture> pictures = frame->texture;
    engine->RunFrames(78);
    std::vector<std::string> once;
    for (int i = 0; i < 8; ++i) once.push_back("LogoTwinkle on Wordmark: sprites/twinkle/twinkle" + std::to_string(i));
    std::vector<std::string> twice = once;
    // The event tells of every flip-book, so comparing the whole list also rules out a frame from
    // any other. Eight frames twice make sixteen entries.
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(log.seen, twice);
    ASSERT_TRUE(MainSceneThere());
    EXPECT_TRUE(pictures.expired());
}

TEST_F(Startup, ARefusedMicrophoneAsksThroughTheBalloonAndStillLoadsTheMainScene) {
    Launch(PermissionMode::AskDeny);
    // With no answer from the child the sequence stops here however long it runs; the press below
    // is what moves it on.
    engine->RunFrames(80);
    EXPECT_THAT(SequenceLines(), ElementsAre("MicrophoneShowFalse"));
    EXPECT_TRUE(startup.prompt->tuvikBalloon->activeSelf()) << "he asks";
    EXPECT_TRUE(SPermanetVariables::isMicrophoneShow);
    EXPECT_FALSE(MainSceneThere()) << "the app waits for the child";
    PressBalloon();
    engine->RunFrames(60);
    // The refusal leaves out the "permitted" line and nothing else: the sequence finishes and the
    // main scene loads all the same.
    EXPECT_THAT(SequenceLines(),
                ElementsAre("MicrophoneShowFalse", "RECORD_AUDIO is launching ...",
                            "------------>MicrophonePermission False True", "------------>MicrophonePermission True True",
                            "-------------------------------->permissionFinish", "GotoNextScene"));
    EXPECT_FALSE(SPermanetVariables::isMicrophonePermitted);
    EXPECT_TRUE(MainSceneThere());
}

// The balloon fades in and out; the dialog comes when it has gone, and a second tap on its way
// out asks nothing more.
TEST_F(Startup, TheBalloonFadesInAndOutBeforeTheDialog) {
    Launch(PermissionMode::Denied);
    GameObject* balloon = nullptr;
    // Stops at the first frame with the balloon active, so the counts below are measured from the
    // start of its fade.
    for (int frame = 0; frame < 80 && !balloon; ++frame) {
        engine->Step();
        if (startup.prompt->tuvikBalloon->activeSelf()) balloon = startup.prompt->tuvikBalloon.get();
    }
    ASSERT_NE(balloon, nullptr);
    // The reference stays good after the fade-out, since the balloon is switched off and not
    // destroyed.
    const CanvasGroup& group = *balloon->GetComponent<CanvasGroup>();
    engine->RunFrames(3);
    EXPECT_GT(group.alpha, 0.0f);
    EXPECT_LT(group.alpha, 1.0f) << "it fades in";
    engine->RunFrames(10);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    PressBalloon();
    engine->RunFrames(3);
    EXPECT_TRUE(balloon->activeSelf());
    EXPECT_LT(group.alpha, 1.0f) << "it fades out";
    PressBalloon();
    EXPECT_THAT(SequenceLines(), ElementsAre("MicrophoneShowFalse")) << "no dialog before it has gone";
    // Thirteen frames after the first press the fade is over. The two presses must have led to one
    // launch, counted by its log line.
    engine->RunFrames(10);
    EXPECT_FALSE(balloon->activeSelf());
    const auto lines = SequenceLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "RECORD_AUDIO is launching ..."), 1);
}

// The hand under the balloon's button bobs up to it and back, again and again.
TEST_F(Startup, TheHandUnderTheBalloonsButtonBobsUpToIt) {
    Launch(PermissionMode::Denied);
    engine->RunFrames(80);
    ASSERT_TRUE(startup.prompt->tuvikBalloon->activeSelf());
    GameObject* hand = nullptr;
    // The hand is looked up by name in whichever scene has it; a second one of that name would
    // replace the first here.
    for (const auto& scene : engine->scenes())
        if (GameObject* found = scene->Find("PointingHand")) hand = found;
    ASSERT_NE(hand, nullptr);
    const RectTransform& rect = *hand->GetComponent<RectTransform>();
    std::vector<float> heights;
    for (int frame = 0; frame < 60; ++frame) {
        engine->Step();
        heights.push_back(rect.anchoredPosition.y);
    }
    const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
    // The heights are sampled once a frame and may miss the very top or bottom of the movement,
    // hence the half unit of tolerance.
    EXPECT_NEAR(*high - *low, 14.0f, 0.5f);
    int turns = 0;
    for (std::size_t i = 2; i < heights.size(); ++i)
        turns += (heights[i] - heights[i - 1]) * (heights[i - 1] - heights[i - 2]) < 0;
    EXPECT_GE(turns, 3) << "up and down, and up again";
}

TEST_F(Startup, AnAllowInTheDialogIsRecordedBeforeTheMainSceneLoads) {
    Launch(PermissionMode::Denied);
    engine->RunFrames(80);
    PressBalloon();
    // Long enough for the fade and the dialog. In this mode no answer comes until the test gives
    // one.
    engine->RunFrames(10);
    EXPECT_FALSE(MainSceneThere()) << "the dialog waits for its answer";
    permissions->Answer(true);
    engine->RunFrames(20);
    // The "permitted" line must stand before the finish, so that the answer is already recorded
    // when the main scene starts to load.
    EXPECT_THAT(SequenceLines(),
                ElementsAre("MicrophoneShowFalse", "RECORD_AUDIO is launching ...",
                            "------------>MicrophonePermission False True", "------------>MicrophonePermission True True",
                            "RECORD_AUDIO is permitted!!", "-------------------------------->permissionFinish",
                            "GotoNextScene"));
    EXPECT_TRUE(SPermanetVariables::isMicrophonePermitted);
    EXPECT_TRUE(MainSceneThere());
}

TEST_F(Startup, AnAnswerWithNoFocusChangeStillFinishesThePromptOnce) {
    Launch(PermissionMode::NeverAsk);
    engine->RunFrames(80);
    PressBalloon();
    engine->RunFrames(30);
    // No focus lines appear in this mode, so the prompt cannot rely on a change of focus to
    // finish. The exact list also shows that it finishes once.
    EXPECT_THAT(SequenceLines(), ElementsAre("MicrophoneShowFalse", "RECORD_AUDIO is launching ...",
                                             "-------------------------------->permissionFinish", "GotoNextScene"));
    EXPECT_TRUE(MainSceneThere());
}

TEST_F(Startup, ASecondFinishOfThePromptStartsNoSecondLoad) {
    Launch(PermissionMode::AskAllow);
    engine->RunFrames(80);
    // A listener added twice is called twice by one raise.
    startup.prompt->microphoneFinish.AddListener(startup.intro.get(), &Intro::GotoNextScene);
    // With the listener in twice, this single raise calls GotoNextScene two times, the second
    // while the first one's load is already under way or asked for.
    startup.prompt->microphoneFinish.Raise();
    engine->RunFrames(10);
    // Matched by its beginning, because the frame number at the end of an entry is of no interest
    // here.
    const auto loading = std::count_if(loads.begin(), loads.end(), [](const std::string& l) { return l.starts_with("1 loading"); });
    EXPECT_EQ(loading, 1);
}

TEST_F(Startup, ACorruptSavedGameStillReachesTheMainScene) {
    // Written before Launch, so the file is in place when the start-up sequence reads the saved
    // game.
    test::WriteBytes(data.path() / "SaveGame.dat", "not base64 at all \x01\x02");
    Launch(PermissionMode::Granted);
    engine->RunFrames(80);
    EXPECT_THAT(SequenceLines(), ::testing::Contains("GotoNextScene"));
    EXPECT_TRUE(MainSceneThere());
    EXPECT_EQ(test::ReadBytes(data.path() / "SaveGame.dat"), "not base64 at all \x01\x02") << "nothing the user has is lost";
}

// An empty fov means that no field can be worked out, as for a screen of no height.
struct FovCase {
    float width, height;
    std::optional<float> fov;
};

class FieldOfView : public ::testing::TestWithParam<FovCase> {};

TEST_P(FieldOfView, FollowsTheScreensShapeWithinItsBounds) {
    const MobileCameraFOVCalculator fitter;
    const auto fov = fitter.FieldOfView(GetParam().width, GetParam().height);
    // Both must have a value or neither. This is asserted first, so the expected value can be read
    // below whenever there is a result.
    ASSERT_EQ(fov.has_value(), GetParam().fov.has_value());
    if (fov) {
        EXPECT_NEAR(*fov, *GetParam().fov, 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, FieldOfView,
                         ::testing::Values(FovCase{1080, 1920, 35.0f}, FovCase{900, 1950, 47.0f}, FovCase{900, 1800, 42.4f},
                                           FovCase{1920, 1080, 35.0f}, FovCase{300, 1000, 47.0f},
                                           FovCase{1080, 0, std::nullopt}));

TEST(FieldOfViewBounds, EqualBoundsGiveTheWideFieldAndReversedOnesAreClampedLowerFirst) {
    MobileCameraFOVCalculator equal;
    // Equal bounds leave a range of zero, and an interpolation over it would divide by zero. The
    // screen's ratio is exactly 0.5 as well, so the comparison can be exact.
    equal.minAspectRatio = equal.maxAspectRatio = 0.5f;
    EXPECT_EQ(equal.FieldOfView(900, 1800), equal.maxAspectRatioFOV);
    // With the bounds swapped only the limits are pinned: a finite field within 35 to 47, not
    // which one.
    MobileCameraFOVCalculator reversed;
    reversed.minAspectRatio = 0.5625f;
    reversed.maxAspectRatio = 0.46153846f;
    const auto fov = reversed.FieldOfView(900, 1800);
    ASSERT_TRUE(fov);
    EXPECT_TRUE(std::isfinite(*fov));
    EXPECT_GE(*fov, 35.0f);
    EXPECT_LE(*fov, 47.0f);
}

struct DeviceCase {
    float width, height, dpi;
    Kestal::Utils::TypeDevice type;
};

class DeviceClass : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceClass, IsTheLargestBannerTheScreenHolds) {
    EXPECT_EQ(Kestal::Utils::getTypeDevice(GetParam().width, GetParam().height, GetParam().dpi), GetParam().type);
}

using Type = Kestal::Utils::TypeDevice;
// At 160 dpi a pixel is one unit. 1080 by 1920 at 480 dpi is 360 by 640 units, wide enough for 320
// by 50 but not for 728 by 90: a smartphone. The edges are inclusive, as the exact 320 by 50 and
// 728 by 90 rows show. A screen too small for either, and one with a dpi of zero, both count as
// tablets.
INSTANTIATE_TEST_SUITE_P(Screens, DeviceClass,
                         ::testing::Values(DeviceCase{1080, 1920, 0, Type::TD_Tablet}, DeviceCase{1080, 1920, 480, Type::TD_Smartphone},
                                           DeviceCase{1920, 1080, 160, Type::TD_Tablet}, DeviceCase{300, 40, 160, Type::TD_Tablet},
                                           DeviceCase{320, 50, 160, Type::TD_Smartphone}, DeviceCase{728, 90, 160, Type::TD_Tablet}));

}  // namespace
}  // namespace tuvik
