// The main screen controller on the real main scene: modes and panels, the ads policy, the screens
// over it, Back and the links out.
#include "mainscreen/Main.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "SoundManager/SSoundManager.h"
#include "SoundManager/SoundBank.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "activities/PianoKey.h"
#include "activities/Animales.h"
#include "ads/SAdsManager.h"
#include "character/AnimationCtrl.h"
#include "mainscreen/CheckParental.h"
#include "platform/anim/Animator.h"
#include "platform/ads/ScriptedAdSdk.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RoomCapture.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PointerTarget.h"
#include "platform/permissions/ScriptedPermissions.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprites.h"
#include "scenes/MainScene.h"
#include "startup/SGamePackageSave.h"
#include "startup/SPermanetVariables.h"
#include "startup/SSaveLoad.h"
#include "support/EngineFixture.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "tweens/UIPositionTween.h"
#include "ui/FadingPanel.h"
#include "voice/TalkListen.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class MainTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SPermanetVariables::isMicrophonePermitted = true;
        AudioSystem::Install(engine, RoomCapture::Silence(engine.fps()));
        AdScript script = AdScript::WithMode(AdMode::None);
        ads = &static_cast<ScriptedAdSdk&>(AdSdk::Install(engine, std::make_unique<ScriptedAdSdk>(script)));
        Permissions::Install(engine, std::make_unique<ScriptedPermissions>(PermissionMode::Granted));
        SGamePackageSave::GetInstance();
        scene.CreateObject("SAdsManager").AddComponent<SAdsManager>();
        RegisterMainSceneBehaviours();
        built = BuildMainScene(scene, *PrepareMainScene());
        main = built.screen.main.get();
        engine.RunFrames(2);
    }

    // Interstitials are ready from now on and stay open until closed.
    void ReadyInterstitials() {
        ads->script.interstitials.mode = AdMode::Ready;
        ads->script.closeFrames = 0;
        SAdsManager::instance->LoadInterstitial();
        engine.RunFrames(3);
    }

    // Which panels are in: "bar", "keyboard", "songs", "pads", "cards", "dances".
    std::vector<std::string> PanelsIn() const {
        std::vector<std::string> in;
        const std::pair<const char*, const Ref<UIPositionTween>*> panels[] = {
            {"bar", &main->Instrumentos}, {"keyboard", &main->Piano},   {"songs", &main->Canciones},
            {"pads", &main->Percusion},   {"cards", &main->Animales},   {"dances", &main->Bailes}};
        for (const auto& [name, tween] : panels)
            if ((*tween)->Played) in.push_back(name);
        return in;
    }
    Toggle& ToggleNamed(const char* name) { return *scene.Find(name)->GetComponent<Toggle>(); }
    void Pick(const char* toggle) {
        ToggleNamed(toggle).Press();
        engine.RunFrames(1);
    }
    static bool DanceMusic() {
        const AudioSource* music = SoundManager::SSoundManager::GetInstance().musicPlayer();
        return music && music->isPlaying() && music->clip() && music->clip()->name().starts_with("clips/dances/");
    }
    static bool Shown(const Ref<FadingPanel>& screen) { return screen->gameObject().activeSelf(); }
    // Long enough for a screen's fade.
    void Fade() { engine.RunFrames(30); }
    bool BannerShown() const { return SAdsManager::instance->bannerShown(); }
    bool Listening() const {
        const TalkListen* talk = TalkListen::instance.get();
        return talk && talk->allowListen() && !talk->disabled();
    }

    test::TempDir data;
    test::ScopedEnv dataDir{"TUVIK_DATA_DIR", data.path().string()};
    ScriptedAdSdk* ads = nullptr;
    MainScene built;
    Main* main = nullptr;
};

TEST_F(MainTest, StartsAtHomeWithTheScreensClosedAndTheBannerShown) {
    EXPECT_EQ(main->LastUIMode(), UIModes::UIMODE_DEFAULT);
    EXPECT_THAT(PanelsIn(), IsEmpty());
    EXPECT_FALSE(Shown(main->InfoScreen));
    EXPECT_FALSE(Shown(main->MarketScreen));
    EXPECT_FALSE(Shown(main->ParentalControlPopup));
    EXPECT_TRUE(BannerShown());
    EXPECT_TRUE(ToggleNamed("Menu-home").isOn());
}

// Each row: the toggles pressed in turn (a second apart), then the mode, the keys' instrument and
// the panels that are in once the character has put down what he held.
struct PickCase {
    std::vector<const char*> picks;
    UIModes mode;
    int instrument;  // PianoKey::Instrument, -1: not looked at
    std::vector<std::string> panels;
};

class MainModes : public MainTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(MainModes, EachModeHasItsPanelsIn) {
    for (const char* pick : GetParam().picks) {
        Pick(pick);
        engine.RunFrames(100);
    }
    EXPECT_EQ(main->LastUIMode(), GetParam().mode);
    if (GetParam().instrument >= 0) {
        EXPECT_EQ(PianoKey::Instrument, GetParam().instrument);
    }
    EXPECT_EQ(PanelsIn(), GetParam().panels);
}

INSTANTIATE_TEST_SUITE_P(
    Picks, MainModes,
    ::testing::Values(
        PickCase{{"Menu-instruments"}, UIModes::UIMODE_PIANO, PianoKey::KEY_PIANO, {"bar", "keyboard", "songs"}},
        PickCase{{"Menu-instruments", "Instrument-trumpet", "Instrument-guitar"}, UIModes::UIMODE_GUITARRA,
                 PianoKey::KEY_GUITARRA, {"bar", "keyboard", "songs"}},
        PickCase{{"Menu-instruments", "Instrument-cymbals"}, UIModes::UIMODE_PLATILLOS, PianoKey::KEY_PLATILLOS,
                 {"bar", "pads"}},
        PickCase{{"Menu-instruments", "Instrument-drum", "Instrument-piano"}, UIModes::UIMODE_PIANO,
                 PianoKey::KEY_PIANO, {"bar", "keyboard", "songs"}},
        PickCase{{"Menu-instruments", "Menu-animals"}, UIModes::UIMODE_ANIMALS, -1, {"cards"}},
        PickCase{{"Menu-animals"}, UIModes::UIMODE_ANIMALS, -1, {"cards"}},
        PickCase{{"Menu-dances"}, UIModes::UIMODE_BAILE, -1, {"dances"}},
        PickCase{{"Menu-dances", "Menu-home"}, UIModes::UIMODE_DEFAULT, -1, {}},
        PickCase{{"Menu-instruments", "Instrument-drum", "Menu-home"}, UIModes::UIMODE_DEFAULT, -1, {}}));

TEST_F(MainTest, FromAnInstrumentTheCardsComeOnlyOnceItIsDown) {
    Pick("Menu-instruments");
    engine.RunFrames(100);
    Pick("Menu-animals");
    EXPECT_THAT(PanelsIn(), IsEmpty()) << "the keyboard, songs and bar go at once";
    EXPECT_FALSE(main->Animales->Played) << "the cards wait for the piano to be put down";
    engine.RunFrames(100);
    EXPECT_TRUE(main->Animales->Played);
}

TEST_F(MainTest, LeavingTheCardsBeforeTheInstrumentIsDownKeepsThemAwayAtItsPutDown) {
    Pick("Menu-instruments");
    engine.RunFrames(100);
    Pick("Menu-animals");
    Pick("Menu-home");
    engine.RunFrames(150);
    EXPECT_THAT(PanelsIn(), IsEmpty());
    EXPECT_EQ(main->LastUIMode(), UIModes::UIMODE_DEFAULT);
}

// The frames in which a card game starts (he is asked to imitate an animal) and its cards are dealt.
class GameLog : public Component {
public:
    std::vector<int> starts, deals;
    void OnParameter(const AnimatorParameterEvent& e) {
        if (e.name == "PlayAnimal") starts.push_back(time().frameCount);
    }
    void OnDealt() { deals.push_back(time().frameCount); }
};

TEST_F(MainTest, CardsLeftAndComeBackToWithinTheirSlideStartOneGameAtTheEndOfTheNewSlide) {
    auto& log = scene.CreateObject("GameLog").AddComponent<GameLog>();
    AnimationCtrl::instance->TuvikAnimator->ParameterSet.AddListener(&log, &GameLog::OnParameter);
    built.screen.cards->CardsDealt.AddListener(&log, &GameLog::OnDealt);
    const auto run = [&](int frames) {
        log.starts.clear();
        log.deals.clear();
        engine.RunFrames(frames);
    };
    // A clean visit: how long after the entry the slide ends and the game starts.
    Pick("Menu-animals");
    const int entered = engine.time().frameCount;
    run(200);
    ASSERT_EQ(log.starts.size(), 1u);
    ASSERT_EQ(log.deals.size(), 1u);
    const int slide = log.starts[0] - entered;
    ASSERT_GE(slide, 2);
    Pick("Menu-home");
    engine.RunFrames(50);

    // Each row: frames after the entry at which the child leaves, and where to.
    const std::pair<int, const char*> leaves[] = {
        {0, "Menu-home"},   {1, "Menu-home"}, {slide / 2, "Menu-dances"}, {slide - 1, "Menu-home"},
        {slide - 1, "Menu-dances"}};
    for (const auto& [after, to] : leaves) {
        Pick("Menu-animals");
        engine.RunFrames(after);
        Pick(to);
        Pick("Menu-animals");
        const int reentered = engine.time().frameCount;
        run(250);
        EXPECT_THAT(log.starts, ElementsAre(reentered + slide)) << "left for " << to << " " << after << " frames in";
        EXPECT_EQ(log.deals.size(), 1u) << "left for " << to << " " << after << " frames in";
        Pick("Menu-home");
        engine.RunFrames(100);
    }
}

TEST_F(MainTest, TheDanceListStartsTheFirstDanceToItsMusicAndHomeStopsIt) {
    Pick("Menu-dances");
    EXPECT_TRUE(ToggleNamed("Dance0").isOn()) << "the first dance shows as picked";
    engine.RunFrames(1);  // the dances' controller enters its first dance a step after it is taken
    EXPECT_TRUE(DanceMusic());
    Pick("Menu-home");
    engine.RunFrames(20);  // its fade out
    EXPECT_FALSE(DanceMusic());
}

// Back to the dances while their music fades out: it plays on at the full volume.
TEST_F(MainTest, TheDancesPickedAgainWhileTheirMusicFadesOutPlayItAtTheFullVolume) {
    Pick("Menu-dances");
    engine.RunFrames(40);
    const AudioSource& music = *SoundManager::SSoundManager::GetInstance().musicPlayer();
    ASSERT_FLOAT_EQ(music.volume, 1.0f);
    Pick("Menu-home");
    engine.RunFrames(4);
    ASSERT_TRUE(DanceMusic());
    EXPECT_LT(music.volume, 1.0f) << "it fades out";
    Pick("Menu-dances");
    engine.RunFrames(60);
    EXPECT_TRUE(DanceMusic());
    EXPECT_FLOAT_EQ(music.volume, 1.0f);
}

// Each row: the toggles picked before the dances (each left 100 frames to be taken up), the dance
// picked in the frame after the dances (none: the first is danced), and one picked once he dances.
struct DanceRoute {
    std::vector<const char*> before;
    const char* atOnce;
    const char* later;
};

class DancesInPhase : public MainTest, public ::testing::WithParamInterface<DanceRoute> {
protected:
    // The dance he is in, -1 for none, after checking that its music is that dance's loop and is
    // where his steps are: the frame's pose shows the state's time while its audio starts there, so
    // once the frame is mixed the music is one frame ahead.
    int CheckPhase() {
        const AnimatorStateInfo state = AnimationCtrl::instance->TuvikAnimator->GetCurrentAnimatorStateInfo(0);
        if (!state.name.starts_with("Dance")) return -1;
        const int dance = state.name.back() - '0';
        const AudioSource* music = SoundManager::SSoundManager::GetInstance().musicPlayer();
        EXPECT_TRUE(music->isPlaying());
        EXPECT_EQ(music->clip()->name(), "clips/dances/" + std::to_string(dance));
        const double cycle = state.length / state.speed;
        const double steps = std::fmod(state.normalizedTime * cycle, cycle);
        const double heard = std::fmod(music->time() - 1.0 / engine.fps(), cycle);
        const double off = std::remainder(heard - steps, cycle);
        EXPECT_NEAR(off, 0, 1e-3) << state.name << " at frame " << engine.time().frameCount << ", in beats: "
                                  << off / (cycle / 8);
        return dance;
    }
};

TEST_P(DancesInPhase, HisStepsAreOnTheBeatOfTheLoopWhateverCameBefore) {
    for (const char* pick : GetParam().before) {
        Pick(pick);
        engine.RunFrames(100);
    }
    Pick("Menu-dances");
    const int first = GetParam().atOnce ? GetParam().atOnce[5] - '0' : 0;
    if (GetParam().atOnce) Pick(GetParam().atOnce);
    for (int frames = 0; frames < 150 && CheckPhase() != first; ++frames) engine.RunFrames(1);
    ASSERT_EQ(CheckPhase(), first) << "he dances once what he held is down";
    for (int i = 0; i < 60; ++i, engine.RunFrames(1)) EXPECT_EQ(CheckPhase(), first);
    if (!GetParam().later) return;
    Pick(GetParam().later);
    const int picked = GetParam().later[5] - '0';
    for (int i = 0; i < 60; ++i, engine.RunFrames(1)) EXPECT_EQ(CheckPhase(), picked);
}

INSTANTIATE_TEST_SUITE_P(Routes, DancesInPhase,
                         ::testing::Values(DanceRoute{{}, nullptr, "Dance2"},
                                           DanceRoute{{"Menu-instruments"}, nullptr, "Dance3"},
                                           DanceRoute{{"Menu-instruments", "Instrument-trumpet"}, nullptr, nullptr},
                                           DanceRoute{{"Menu-instruments", "Instrument-cymbals"}, "Dance2", nullptr},
                                           DanceRoute{{"Menu-instruments", "Instrument-guitar"}, nullptr, "Dance1"},
                                           DanceRoute{{"Menu-instruments", "Instrument-drum"}, nullptr, nullptr},
                                           DanceRoute{{}, "Dance3", "Dance0"}));

TEST_F(MainTest, AMenuPickWaitsForTheInterstitialThenTheBannerComesBack) {
    ReadyInterstitials();
    Pick("Menu-instruments");
    EXPECT_FALSE(BannerShown());
    EXPECT_TRUE(ToggleNamed("Instrument-piano").isOn()) << "the default instrument is on at once";
    EXPECT_EQ(main->LastUIMode(), UIModes::UIMODE_DEFAULT) << "nothing moves while the ad is open";
    EXPECT_THAT(PanelsIn(), IsEmpty());
    engine.RunFrames(10);
    ads->Close();
    engine.RunFrames(2);
    EXPECT_EQ(main->LastUIMode(), UIModes::UIMODE_PIANO);
    EXPECT_THAT(PanelsIn(), ElementsAre("bar", "keyboard", "songs"));
    EXPECT_TRUE(BannerShown());
}

TEST_F(MainTest, AStrayCloseAppliesNoOldPickOverALaterBarPick) {
    Pick("Menu-instruments");  // no interstitial: applied at once
    engine.RunFrames(50);
    Pick("Instrument-drum");
    // A close that nothing waits for: the ad manager raises it as the SDK reports it.
    SAdsManager::instance->m_InterstitialClose.Raise();
    EXPECT_EQ(main->LastUIMode(), UIModes::UIMODE_TAMBOR);
    EXPECT_TRUE(BannerShown());
}

TEST_F(MainTest, APickOfTheCurrentModeStillOffersTheInterstitialAndChangesNothing) {
    ReadyInterstitials();
    ads->ClearCalls();
    main->MainMenu(true);  // the home entry, switched on while home is the mode
    EXPECT_FALSE(BannerShown());
    EXPECT_THAT(ads->calls(), ::testing::Contains("ShowInterstitial()"));
    engine.RunFrames(5);
    ads->Close();
    engine.RunFrames(2);
    EXPECT_EQ(main->LastUIMode(), UIModes::UIMODE_DEFAULT);
    EXPECT_TRUE(BannerShown());
}

TEST_F(MainTest, TheGateOpensWithANewQuestionAndBackClosesIt) {
    engine.RunFrames(200);  // past the welcome: he listens
    ASSERT_TRUE(Listening());
    main->GotoParentalControl();
    EXPECT_TRUE(Shown(main->ParentalControlPopup));
    EXPECT_TRUE(main->CheckParental->asking());
    EXPECT_FALSE(BannerShown());
    EXPECT_FALSE(Listening());
    main->Back();
    Fade();
    EXPECT_FALSE(Shown(main->ParentalControlPopup));
    EXPECT_TRUE(BannerShown());
    EXPECT_TRUE(Listening()) << "back at home he listens again";
}

TEST_F(MainTest, BackOnTheGateInAnInstrumentModeLeavesListeningOff) {
    Pick("Menu-instruments");
    engine.RunFrames(50);
    main->GotoParentalControl();
    main->Back();
    EXPECT_TRUE(BannerShown());
    EXPECT_FALSE(Listening());
}

TEST_F(MainTest, ARightAnswerOpensTheMarketAndBackClosesIt) {
    main->GotoParentalControl();
    main->CheckParental->checkParentalAnswer(main->CheckParental->buttonOKIndex);
    Fade();
    EXPECT_FALSE(Shown(main->ParentalControlPopup));
    EXPECT_TRUE(Shown(main->MarketScreen));
    EXPECT_FALSE(BannerShown());
    main->Back();
    Fade();
    EXPECT_FALSE(Shown(main->MarketScreen));
    EXPECT_TRUE(BannerShown());
}

TEST_F(MainTest, AWrongAnswerSaysSoAndOffersAnotherQuestion) {
    main->GotoParentalControl();
    CheckParental& gate = *main->CheckParental;
    gate.checkParentalAnswer((gate.buttonOKIndex + 1) % 3);
    EXPECT_TRUE(Shown(main->ParentalControlPopup)) << "the popup stays";
    GameObject* wrong = scene.Find("GateWrong");
    ASSERT_NE(wrong, nullptr);
    EXPECT_TRUE(wrong->activeSelf());
    scene.Find("GateRetry")->GetComponent<Button>()->Press();
    EXPECT_TRUE(gate.asking());
    EXPECT_FALSE(wrong->activeSelf());
}

TEST_F(MainTest, BackOnTheInfoScreenWithNoInterstitialClosesItWithoutWaiting) {
    engine.RunFrames(200);
    main->GotoInfoScreen();
    EXPECT_TRUE(Shown(main->InfoScreen));
    EXPECT_FALSE(Listening());
    main->Back();
    Fade();
    EXPECT_FALSE(Shown(main->InfoScreen));
    EXPECT_TRUE(BannerShown());
    EXPECT_TRUE(Listening());
}

TEST_F(MainTest, BackOnTheInfoScreenClosesItWhenTheInterstitialHasClosed) {
    ReadyInterstitials();
    main->GotoInfoScreen();
    main->Back();
    EXPECT_TRUE(Shown(main->InfoScreen)) << "the interstitial comes first";
    engine.RunFrames(5);
    ads->Close();
    Fade();
    EXPECT_FALSE(Shown(main->InfoScreen));
}

// The screens fade: shown at once, opaque and taking touches once faded in; on the way out they
// take no touch and count as closed, and are hidden once faded out.
TEST_F(MainTest, TheScreensFadeInAndOutAndTakeNoTouchWhileFadingOut) {
    main->GotoInfoScreen();
    const CanvasGroup& group = *main->InfoScreen->group;
    EXPECT_TRUE(Shown(main->InfoScreen));
    engine.RunFrames(3);
    EXPECT_GT(group.alpha, 0.0f);
    EXPECT_LT(group.alpha, 1.0f) << "it fades in";
    Fade();
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    Button& close = *scene.Find("InfoClose")->GetComponent<Button>();
    close.Press();
    engine.RunFrames(3);
    ASSERT_TRUE(Shown(main->InfoScreen));
    EXPECT_LT(group.alpha, 1.0f) << "it fades out";
    EXPECT_FALSE(main->InfoScreen->IsOpen());
    ASSERT_FALSE(CanvasGroup::InteractableAt(close.gameObject()));
    close.Press();
    EXPECT_FALSE(engine.application().quitRequested) << "a second tap on the fading close would be Back again";
    Fade();
    EXPECT_FALSE(Shown(main->InfoScreen));
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
}

// Opened again while fading out, a screen turns back from where it was and ends open.
TEST_F(MainTest, AScreenOpenedAgainWhileFadingOutEndsOpen) {
    main->GotoParentalControl();
    Fade();
    main->Back();
    engine.RunFrames(4);
    const CanvasGroup& group = *main->ParentalControlPopup->group;
    const float midway = group.alpha;
    main->GotoParentalControl();
    engine.RunFrames(1);
    EXPECT_GE(group.alpha, midway) << "no jump back to transparent";
    Fade();
    EXPECT_TRUE(main->ParentalControlPopup->IsOpen());
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    EXPECT_TRUE(CanvasGroup::InteractableAt(*scene.Find("GateClose")));
}

TEST_F(MainTest, BackWithNoScreenOpenSavesAndQuitsEvenInAnInstrumentMode) {
    Pick("Menu-instruments");
    engine.RunFrames(10);
    ASSERT_FALSE(std::filesystem::exists(SSaveLoad::FilePath()));
    main->Back();
    EXPECT_TRUE(engine.application().quitRequested);
    EXPECT_TRUE(std::filesystem::exists(SSaveLoad::FilePath()));
    EXPECT_EQ(main->LastUIMode(), UIModes::UIMODE_PIANO) << "it does not go home first";
}

// A pressed key or pad lights in the colour of its picture, deepening it, and goes back to its own
// colours; one pressed again while lighting ends back at rest too.
TEST_F(MainTest, APressedKeyLightsInItsColourAndGoesBack) {
    struct Case {
        const char* mode;
        const char* key;
        glm::vec4 colour;
    };
    for (const Case& c : {Case{"Menu-instruments", "Key0", {1.0f, 0x5A / 255.0f, 0x5F / 255.0f, 1.0f}},
                          Case{"Instrument-drum", "Pad1", {0x3A / 255.0f, 0x86 / 255.0f, 1.0f, 1.0f}}}) {
        Pick(c.mode);
        engine.RunFrames(20);
        const Image& image = *scene.Find(c.key)->GetComponent<Image>();
        ASSERT_EQ(image.color, glm::vec4(1.0f)) << c.key;
        auto& input = InputSystem::Of(engine);
        const auto lightsUp = [&] {
            bool between = false, lit = false;
            for (int frame = 0; frame < 6; ++frame) {
                engine.RunFrames(1);
                lit |= glm::distance(image.color, c.colour) < 1e-4f;
                between |= !lit && image.color != glm::vec4(1.0f);
            }
            return between && lit;
        };
        input.Press(c.key);
        EXPECT_TRUE(lightsUp()) << c.key << " lights up to its colour";
        input.Release();
        engine.RunFrames(10);
        ASSERT_EQ(image.color, glm::vec4(1.0f)) << c.key << " back to its own colours";
        input.Press(c.key);
        engine.RunFrames(4);  // on its way back
        input.Release();
        input.Press(c.key);
        engine.RunFrames(1);
        input.Release();
        engine.RunFrames(15);
        EXPECT_EQ(image.color, glm::vec4(1.0f)) << c.key << " back at rest after a press on its way back";
    }
}

// The band behind the menu slides its pattern slowly left, a tile at a time, and starts over; its
// window never leaves the pattern's picture in the atlas.
TEST_F(MainTest, TheMenusPatternScrollsSlowlyAndLoops) {
    const RawImage& band = *scene.Find("MenuBand")->GetComponent<RawImage>();
    const SpriteFrame& pattern = *Sprites::Find("sprites/menu/menu-pattern");
    ASSERT_EQ(band.texture, pattern.texture);
    const glm::vec4 first = band.uvRect;
    const float tile = (pattern.uvMax.x - pattern.uvMin.x) / 13;  // the picture holds 13 tiles across
    int forward = 0, back = 0;
    float previous = first.x;
    for (int frame = 0; frame < 6 * engine.fps(); ++frame) {
        engine.RunFrames(1);
        const glm::vec4 now = band.uvRect;
        ASSERT_GE(now.x, pattern.uvMin.x);
        ASSERT_LE(now.x + now.z, pattern.uvMax.x + 1e-6f);
        ASSERT_FLOAT_EQ(now.y, pattern.uvMin.y);
        ASSERT_FLOAT_EQ(now.z, first.z);
        if (now.x > previous) {
            EXPECT_LT(now.x - previous, tile / 50) << "slowly: not a tile in two seconds";
        }
        forward += now.x > previous;
        back += now.x < previous;
        previous = now.x;
    }
    EXPECT_GT(forward, 100);
    EXPECT_EQ(back, 1) << "a tile in 4 s: it starts over once in 6 s";
}

TEST_F(MainTest, TouchesOutsideTheBodyPartsDoNothing) {
    engine.RunFrames(200);
    Log::Capture logs;
    main->PlayTouchEvent(static_cast<Main::TouchAnimation>(4));
    main->PlayTouchEvent(static_cast<Main::TouchAnimation>(-1));
    engine.RunFrames(2);
    EXPECT_TRUE(Listening()) << "no reaction started";
}

// The keys and pads as the finger and the songs press them: the one held down dips and grows over
// its resting place, and every other one stays exactly at rest.
TEST_F(MainTest, OnlyTheKeyOrPadHeldDownDipsAndGrowsAndEachComesBackExactlyToItsPlace) {
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i) names.push_back("Key" + std::to_string(i));
    for (int i = 0; i < 4; ++i) names.push_back("Pad" + std::to_string(i));
    std::vector<glm::vec2> rest;
    const auto rect = [&](const std::string& name) { return scene.Find(name)->GetComponent<RectTransform>(); };
    for (const auto& name : names) rest.push_back(rect(name)->anchoredPosition);
    // The ones out of their resting place, each "moved" unless it is dipped and grown alike both ways.
    const auto down = [&] {
        std::vector<std::string> held;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const glm::vec2 at = rect(names[i])->anchoredPosition;
            const glm::vec2 scale(scene.Find(names[i])->transform().localScale);
            if (at == rest[i] && scale == glm::vec2(1)) continue;
            const bool dipped = at.x == rest[i].x && at.y < rest[i].y && scale.x > 1 && scale.x == scale.y;
            held.push_back(names[i] + (dipped ? "" : " moved"));
        }
        return held;
    };
    auto& input = InputSystem::Of(engine);
    const glm::vec2 screen(engine.application().screenSize);
    const auto centre = [&](const std::string& name) { return rect(name)->screenRect(screen).center(); };

    Pick("Menu-instruments");
    engine.RunFrames(100);
    ASSERT_THAT(down(), IsEmpty());
    // Down just inside the top edge of a key: grown by more than it dips, it stays under the finger.
    const UiRect place = rect("Key2")->screenRect(screen);
    const glm::vec2 edge{place.center().x, place.min.y + 1};
    input.PointerDown(edge);
    engine.RunFrames(1);
    EXPECT_THAT(down(), ElementsAre("Key2"));
    const UiRect held = rect("Key2")->screenRect(screen);
    EXPECT_TRUE(held.min.x < place.min.x && held.min.y < place.min.y && held.max().x > place.max().x &&
                held.max().y > place.max().y)
        << "it covers its resting place";
    input.PointerMove(edge);
    engine.RunFrames(1);
    EXPECT_THAT(down(), ElementsAre("Key2")) << "the finger never leaves it";
    for (const char* next : {"Key3", "Key4", "Key5"}) {
        input.PointerMove(centre(next));
        engine.RunFrames(1);
        EXPECT_THAT(down(), ElementsAre(next));
    }
    input.PointerUp(centre("Key5"));
    engine.RunFrames(1);
    EXPECT_THAT(down(), IsEmpty());

    // The keyboard playing by itself: the first note of Mary had a little lamb, E, at once.
    Pick("Song1");
    EXPECT_THAT(down(), ElementsAre("Key2"));
    Pick("Song1");  // switched off: every key let go
    EXPECT_THAT(down(), IsEmpty());

    Pick("Instrument-cymbals");
    engine.RunFrames(100);
    input.Press("Pad1");
    engine.RunFrames(1);
    EXPECT_THAT(down(), ElementsAre("Pad1"));
    input.Release();
    engine.RunFrames(1);
    EXPECT_THAT(down(), IsEmpty());
}

// The song and the dance lists hold no more than fit at the phone, tablet and landscape sizes: every
// item is drawn whole on the screen and under the finger, no arrow is shown and the strips rest.
TEST_F(MainTest, TheSongsAndTheDancesAllFitOnThePhoneTabletAndLandscapeScreens) {
    auto& input = InputSystem::Of(engine);
    for (const glm::ivec2 size : {glm::ivec2(360, 640), glm::ivec2(1080, 2340), glm::ivec2(1080, 1440), glm::ivec2(1280, 720)}) {
        SCOPED_TRACE(::testing::Message() << size.x << "x" << size.y);
        engine.application().screenSize = size;
        for (const auto& [mode, list, item] : {std::tuple{"Menu-instruments", "Songs", "Song"}, std::tuple{"Menu-dances", "Dances", "Dance"}}) {
            Pick(mode);
            engine.RunFrames(100);
            for (int i = 0; i < 4; ++i) {
                const GameObject& toggle = *scene.Find(item + std::to_string(i));
                const UiRect on = toggle.GetComponent<RectTransform>()->screenRect(glm::vec2(size));
                EXPECT_TRUE(on.min.x >= 0 && on.min.y >= 0 && on.max().x <= size.x && on.max().y <= size.y) << toggle.name();
                EXPECT_EQ(CanvasGroup::AlphaOf(toggle), 1) << toggle.name();
                EXPECT_EQ(input.TargetAt(on.center()), toggle.GetComponent<PointerTarget>()) << toggle.name();
            }
            for (const char* arrow : {"Prev", "Next"})
                EXPECT_FALSE(scene.Find(std::string(list) + arrow)->activeInHierarchy()) << list << arrow;
            EXPECT_EQ(scene.Find(std::string(list) + "Content")->GetComponent<RectTransform>()->anchoredPosition, glm::vec2(0));
        }
    }
}

struct AddressCase {
    std::string address;
    bool opened;
};

class MainLinks : public MainTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(MainLinks, OnlyAnUnbrokenHttpsOrStoreAddressIsOpened) {
    std::vector<std::string> opened;
    engine.application().urlOpener = [&](const std::string& a) { opened.push_back(a); };
    main->App1Address = GetParam().address;
    Log::Capture logs;
    main->GotoApp1();
    if (GetParam().opened) {
        EXPECT_THAT(opened, ElementsAre(GetParam().address));
        EXPECT_THAT(logs.lines(), IsEmpty());
    } else {
        EXPECT_THAT(opened, IsEmpty());
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.lines()[0].level, LogLevel::Error);
    }
}

INSTANTIATE_TEST_SUITE_P(Addresses, MainLinks,
                         ::testing::Values(AddressCase{"https://example.org/app", true},
                                           AddressCase{"market://details?id=com.tuvik.band", true},
                                           AddressCase{"itms-apps://apps.apple.com/app/id1", true},
                                           AddressCase{"", false}, AddressCase{"https://", false},
                                           AddressCase{"http://example.org/app", false},
                                           AddressCase{"file:///etc/passwd", false},
                                           AddressCase{"javascript:alert(1)", false},
                                           AddressCase{"https://example.org/a b", false},
                                           AddressCase{"https://example.org/\n--flag", false},
                                           AddressCase{"https://example.org/\x7f", false}));

}  // namespace
}  // namespace tuvik
