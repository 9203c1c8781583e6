#include "character/AnimationCtrl.h"

#include "SoundManager/SoundStateMachine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "character/AnimatorEndEvent.h"
#include "character/CharacterBehaviours.h"
#include "character/InstrumentAnimationEvent.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorTesting.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RoomCapture.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PointerTarget.h"
#include "startup/SPermanetVariables.h"
#include "support/EngineFixture.h"
#include "support/Rooms.h"
#include "support/TempDir.h"
#include "voice/TalkListen.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double kFrame = 0.04;  // 25 fps

// Every state a layer of the character enters, with the time.
struct Entered {
    int layer;
    std::string state;
    double time;
};

class StateLog : public Component {
public:
    std::vector<Entered> entries;
    void OnEntered(const AnimatorStateEvent& e) { entries.push_back({e.layer, std::string(e.state), time().time}); }
    // Times at which `layer` entered `state`.
    std::vector<double> Times(int layer, const std::string& state) const {
        std::vector<double> times;
        for (const auto& e : entries)
            if (e.layer == layer && e.state == state) times.push_back(e.time);
        return times;
    }
    std::vector<std::string> Base() const {
        std::vector<std::string> names;
        for (const auto& e : entries)
            if (e.layer == 0) names.push_back(e.state);
        return names;
    }
};

// The main scene's character as the scene composes it: the character with its touch targets, the
// car, the five instruments, the touch path, and TalkListen joined to the controller.
class AnimationCtrlTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterCharacterBehaviours();
        SoundManager::RegisterSoundBehaviours();  // the home controller's states speak through the bank
        home = test::LoadControllerAsset("home");
        car = test::LoadControllerAsset("car");
        ASSERT_TRUE(home && car);
    }

    void Build(std::function<void(AnimationCtrl&)> settings = {}) {
        raycaster = &scene.CreateObject("Camera").AddComponent<PhysicsRaycaster>();
        character = &scene.CreateObject("Tuvik").AddComponent<Animator>();
        carAnimator = &scene.CreateObject("Car").AddComponent<Animator>();
        carAnimator->SetController(car);
        for (const char* name : {"Piano", "Trumpet", "Cymbals", "Guitar", "Drum"})
            instruments.push_back(&scene.CreateObject(name).AddComponent<Animator>());
        auto& voice = scene.CreateObject("Voice");
        voice.AddComponent<AudioSource>();
        talk = &voice.AddComponent<TalkListen>();
        ctrl = &scene.CreateObject("Character").AddComponent<AnimationCtrl>({.settings = [&](AnimationCtrl& c) {
            c.TuvikAnimator = character;
            c.Car = carAnimator;
            c.raycaster = raycaster;
            for (Animator* i : instruments) c.Instruments.push_back(i);
            c.animators = {home, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
            if (settings) settings(c);
        }});
        talk->StartListening.AddListener(ctrl, &AnimationCtrl::StartListen);
        talk->StopListening.AddListener(ctrl, &AnimationCtrl::EndListen);
        talk->StartSpeaking.AddListener(ctrl, &AnimationCtrl::StartRepeat);
        talk->StopSpeaking.AddListener(ctrl, &AnimationCtrl::EndRepeat);
        Touchable("Head", &AnimationCtrl::PlayHeadTouch);
        Touchable("Toe", &AnimationCtrl::PlayToeTouch);
        Touchable("Hand", &AnimationCtrl::PlayHandTouch);
        Touchable("Torso", &AnimationCtrl::PlayChestTouch);
        states = &scene.CreateObject("Observer").AddComponent<StateLog>();
        character->StateEntered.AddListener(states, &StateLog::OnEntered);
        InputSystem::Of(engine).SetObserver([this](const std::string& name, bool reached) {
            taps.push_back(name + (reached ? " reached" : " refused"));
        });
    }
    void Touchable(const char* name, void (AnimationCtrl::*touch)()) {
        scene.CreateObject(name).AddComponent<PointerTarget>().PointerClick.AddListener(ctrl, touch);
    }

    std::string State(int layer = 0) const { return character->GetCurrentAnimatorStateInfo(layer).name; }
    bool TouchesOn() const { return raycaster->enabled(); }
    bool TimersPending() const { return ctrl->IsInvoking("PlayBlink") && ctrl->IsInvoking("PlayInactivity"); }
    bool TimersCancelled() const { return !ctrl->IsInvoking("PlayBlink") && !ctrl->IsInvoking("PlayInactivity"); }
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine.Step();
        }
        return done();
    }
    bool RunUntilState(const std::string& state, int maxFrames = 2000) {
        return RunUntil([&] { return State() == state; }, maxFrames);
    }
    void Tap(const std::string& name) {
        InputSystem::Of(engine).Tap(name);
        engine.Step();
    }
    // Through the welcome: idle, timers running, talking enabled.
    void PastTheWelcome() {
        Build();
        ASSERT_TRUE(RunUntilState("Idle"));
    }

    std::shared_ptr<const AnimatorController> home, car;
    PhysicsRaycaster* raycaster = nullptr;
    Animator* character = nullptr;
    Animator* carAnimator = nullptr;
    std::vector<Animator*> instruments;
    TalkListen* talk = nullptr;
    AnimationCtrl* ctrl = nullptr;
    StateLog* states = nullptr;
    std::vector<std::string> taps;
};

TEST_F(AnimationCtrlTest, FirstRunPutsThePropsAwayAndWelcomesBeforeAnyTimer) {
    Build();
    EXPECT_EQ(AnimationCtrl::instance.get(), ctrl);
    engine.Step();
    for (Animator* i : instruments) EXPECT_FALSE(i->gameObject().activeSelf());
    EXPECT_FALSE(carAnimator->gameObject().activeSelf());
    EXPECT_EQ(character->controller(), home);
    EXPECT_FALSE(ctrl->welcome());
    EXPECT_TRUE(TouchesOn());
    EXPECT_TRUE(talk->disabled());
    EXPECT_TRUE(TimersCancelled()) << "no timer runs during the welcome";

    ASSERT_TRUE(RunUntilState("Idle"));
    const double idleAt = engine.time().time;
    EXPECT_THAT(states->Base(), ElementsAre("Entry", "Welcome", "Idle"));
    EXPECT_NEAR(idleAt - states->Times(0, "Welcome")[0], 3.0, 1e-9) << "the welcome's clip length";
    EXPECT_TRUE(TimersPending());
    EXPECT_TRUE(talk->allowListen());

    // Blinks on their own layer every 1.5 to 1.75 s, never before the welcome has ended; the first
    // fidget 15 to 20 s after idle.
    ASSERT_TRUE(RunUntilState("Inactivity", 25 * 21));
    const double fidgetAt = engine.time().time - idleAt;
    EXPECT_GE(fidgetAt, 15.0);
    EXPECT_LE(fidgetAt, 20.0 + kFrame);
    std::vector<double> blinks = states->Times(1, "Blink");
    ASSERT_GE(blinks.size(), 8u);
    EXPECT_GE(blinks[0] - idleAt, 1.5);
    EXPECT_LE(blinks[0] - idleAt, 1.75 + kFrame);
    for (std::size_t i = 1; i < blinks.size(); ++i) {
        EXPECT_GE(blinks[i] - blinks[i - 1], 1.5 - 1e-9);
        EXPECT_LE(blinks[i] - blinks[i - 1], 1.75 + kFrame);
    }
    const auto open = states->Times(1, "Open");
    EXPECT_NEAR(open[1] - blinks[0], 0.2, 1e-9) << "a blink lasts 0.2 s";
    const auto base = states->Base();
    EXPECT_EQ(std::count(base.begin(), base.end(), "Idle"), 1) << "a blink never leaves idle";

    // The fidget cancels the blinks and touches until he is back.
    EXPECT_TRUE(TimersCancelled());
    EXPECT_FALSE(TouchesOn());
    ASSERT_TRUE(RunUntil([&] { return State() != "Inactivity"; }, 2));
    EXPECT_EQ(State(), "Inactivity" + std::to_string(character->GetInteger("Inactivity")));
    ASSERT_TRUE(RunUntilState("Idle", 80));
    EXPECT_TRUE(TimersPending());
    EXPECT_TRUE(TouchesOn());
}

// Per touch: the chooser, the number of variants, and whether the car comes out.
struct TouchCase {
    const char* target;
    const char* chooser;
    int variants;  // 0: a single reaction state of the chooser's name
};

TEST_F(AnimationCtrlTest, EachTouchPlaysAVariantAndRefusesTouchesUntilIdle) {
    PastTheWelcome();
    const TouchCase cases[] = {{"Head", "HeadPlay", 2}, {"Toe", "ToePlay", 3}, {"Hand", "HandPlay", 0}, {"Torso", "TorsoPlay", 2}};
    for (const auto& c : cases) {
        std::set<std::string> seen;
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(std::string(c.target) + " round " + std::to_string(round));
            taps.clear();
            states->entries.clear();
            Tap(c.target);
            EXPECT_FALSE(TouchesOn());
            EXPECT_TRUE(TimersCancelled());
            EXPECT_TRUE(talk->disabled());
            Tap("Toe");  // a second touch at once reaches no one
            EXPECT_THAT(taps, ElementsAre(std::string(c.target) + " reached", "Toe refused"));
            const bool withCar = c.variants == 0;
            EXPECT_EQ(carAnimator->gameObject().activeSelf(), withCar);
            if (withCar) {
                EXPECT_EQ(carAnimator->GetCurrentAnimatorStateInfo(0).name, "HandPlay");
            }
            ASSERT_TRUE(RunUntilState("Idle", 100));
            const auto base = states->Base();
            ASSERT_GE(base.size(), 2u);
            EXPECT_EQ(base.front(), c.chooser);
            if (c.variants > 0) {
                ASSERT_EQ(base.size(), 3u);
                EXPECT_EQ(base[1], c.chooser + std::to_string(character->GetInteger(c.chooser)));
                seen.insert(base[1]);
            }
            EXPECT_TRUE(TouchesOn());
            EXPECT_TRUE(TimersPending());
            EXPECT_TRUE(talk->allowListen());
            EXPECT_FALSE(carAnimator->gameObject().activeSelf());
            EXPECT_FALSE(InstrumentAnimationEvent::otherAninator);
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.variants)) << c.target << ": every variant comes up";
    }
}

TEST_F(AnimationCtrlTest, ATouchDuringTheWelcomeEndsInOneChainOfTimers) {
    Build();
    engine.RunFrames(10);
    ASSERT_EQ(State(), "Welcome");
    Tap("Head");
    EXPECT_EQ(taps, std::vector<std::string>{"Head reached"}) << "touches are on during the welcome";
    EXPECT_EQ(character->GetBehaviour<AnimatorEndEvent>()->EnterAnimation.ListenerCount(), 1);
    ASSERT_TRUE(RunUntilState("Idle"));
    EXPECT_THAT(states->Base(), ElementsAre("Entry", "Welcome", "HeadPlay", testing::StartsWith("HeadPlay"), "Idle"));
    EXPECT_EQ(character->GetBehaviour<AnimatorEndEvent>()->EnterAnimation.ListenerCount(), 0);
    engine.RunFrames(25 * 12);
    const auto blinks = states->Times(1, "Blink");
    ASSERT_GE(blinks.size(), 6u);
    for (std::size_t i = 1; i < blinks.size(); ++i) EXPECT_GE(blinks[i] - blinks[i - 1], 1.5 - 1e-9) << "one chain";
}

TEST_F(AnimationCtrlTest, TheListeningAndRepeatingPosesFollowTheListenCycle) {
    PastTheWelcome();
    // Nothing was recorded, so the playback would end at once: the test ends it itself.
    talk->StopSpeaking.RemoveListener(ctrl, &AnimationCtrl::EndRepeat);
    ctrl->StartListen();
    EXPECT_TRUE(TimersCancelled());
    EXPECT_FALSE(TouchesOn());
    engine.Step();
    EXPECT_EQ(State(), "Listen");
    Tap("Head");
    EXPECT_EQ(taps.back(), "Head refused");
    engine.RunFrames(30);
    EXPECT_EQ(State(), "Listen") << "the pose lasts while the child speaks";

    // The end of speech: back to idle, where the playback starts and the repeating pose with it.
    ctrl->EndListen();
    engine.Step();
    EXPECT_EQ(State(), "Idle");
    EXPECT_TRUE(character->GetBool("Repeat")) << "Speak raised StartSpeaking";
    EXPECT_TRUE(talk->disabled());
    EXPECT_TRUE(TouchesOn()) << "touches are on while the recording plays";
    EXPECT_TRUE(TimersCancelled());
    engine.RunFrames(25 * 4);
    EXPECT_EQ(State(), "RepeatDone") << "one gesture";
    EXPECT_TRUE(TimersCancelled()) << "no fidget while the recording plays";

    ctrl->EndRepeat();
    engine.Step();
    EXPECT_EQ(State(), "Idle");
    EXPECT_TRUE(TimersPending());
    EXPECT_TRUE(talk->allowListen());
    EXPECT_TRUE(TouchesOn());
    EXPECT_THAT(states->Base(), ElementsAre("Entry", "Welcome", "Idle", "Listen", "Idle", "Repeat", "RepeatDone", "Idle"));
}

// Nothing was recorded, so the playback ends in the next frame, before the state machine has seen
// "Repeat": he never leaves idle, and the end of the playback alone hands control back.
TEST_F(AnimationCtrlTest, APlaybackTooShortForTheRepeatingPoseStillEndsIt) {
    PastTheWelcome();
    ctrl->StartListen();
    engine.Step();
    ctrl->EndListen();
    engine.RunFrames(3);
    EXPECT_THAT(states->Base(), ElementsAre("Entry", "Welcome", "Idle", "Listen", "Idle"));
    EXPECT_FALSE(character->GetBool("Repeat"));
    EXPECT_TRUE(TimersPending());
    EXPECT_TRUE(talk->allowListen());
    EXPECT_TRUE(TouchesOn());
    EXPECT_EQ(character->GetBehaviour<AnimatorEndEvent>()->EnterAnimation.ListenerCount(), 0)
        << "no stale listener to start a second chain of timers at the next return to idle";
}

TEST_F(AnimationCtrlTest, ACoverDuringTheListeningPoseEndsIt) {
    PastTheWelcome();
    ctrl->NotInMainScreen();  // not listening: only the timers stop
    EXPECT_TRUE(TimersCancelled());
    EXPECT_TRUE(TouchesOn());
    ctrl->BackToMainScreen();
    ctrl->StartListen();
    engine.RunFrames(3);
    talk->DisableTalking();  // as the main screen does when it covers: StopListening never comes
    ctrl->NotInMainScreen();
    EXPECT_FALSE(character->GetBool("Listen"));
    EXPECT_TRUE(TouchesOn());
    engine.Step();
    EXPECT_EQ(State(), "Idle");
    EXPECT_FALSE(character->GetBool("Repeat")) << "no playback follows";
    EXPECT_TRUE(TimersCancelled());
    ctrl->BackToMainScreen();
    EXPECT_TRUE(TimersPending());
}

TEST_F(AnimationCtrlTest, BackToMainScreenAddsASecondChainAndACoverCancelsBoth) {
    Build([](AnimationCtrl& c) { c.BlinkTime = {1.0f, 1.0f}; });
    ASSERT_TRUE(RunUntilState("Idle"));
    const double idleAt = engine.time().time;
    engine.RunFrames(13);  // half a second
    ctrl->BackToMainScreen();
    engine.RunFrames(25 * 3);
    std::vector<double> blinks;
    for (double t : states->Times(1, "Blink")) blinks.push_back(std::round((t - idleAt) * 100) / 100);
    EXPECT_THAT(blinks, ElementsAre(1.0, 1.52, 2.0, 2.52, 3.0, 3.52)) << "two chains, as the screens asked";
    ctrl->NotInMainScreen();
    states->entries.clear();
    engine.RunFrames(25 * 3);
    EXPECT_THAT(states->Times(1, "Blink"), IsEmpty());
}

TEST_F(AnimationCtrlTest, LeavingTheHomeControllerPutsTheCarAway) {
    PastTheWelcome();
    Tap("Hand");
    engine.RunFrames(10);
    ASSERT_EQ(State(), "HandPlay");
    ASSERT_TRUE(carAnimator->gameObject().activeSelf());
    ctrl->SetDefaultAnimator();  // the home mode given again cuts the reaction short
    EXPECT_FALSE(carAnimator->gameObject().activeSelf());
    EXPECT_FALSE(InstrumentAnimationEvent::otherAninator);
    EXPECT_TRUE(TouchesOn());
    EXPECT_TRUE(TimersPending());
    engine.RunFrames(2);
    EXPECT_EQ(State(), "Idle") << "no welcome the second time";
}

TEST_F(AnimationCtrlTest, WithoutAnEndEventNothingHandsControlBack) {
    auto noEnd = test::LoadController(R"({"parameters": [{"name": "LaunchHeadPlay", "type": "trigger"}],
      "layers": [{"name": "Base", "defaultState": "Idle", "states": [
        {"name": "Idle", "clip": "idle", "length": 2, "loop": true,
         "transitions": [{"to": "Head", "conditions": [{"parameter": "LaunchHeadPlay", "mode": "If"}]}]},
        {"name": "Head", "clip": "head", "length": 1, "transitions": [{"to": "Idle", "exitTime": 1}]}]}]})");
    Build([&](AnimationCtrl& c) { c.animators[0] = noEnd; });
    engine.Step();
    Tap("Head");
    engine.RunFrames(100);
    EXPECT_THAT(states->Base(), ElementsAre("Idle", "Head", "Idle"));
    EXPECT_FALSE(TouchesOn());
    EXPECT_TRUE(TimersCancelled());
}

TEST_F(AnimationCtrlTest, AMissingHomeControllerIsAnError) {
    Log::Capture log;
    Build([](AnimationCtrl& c) { c.animators.clear(); });
    engine.Step();
    EXPECT_EQ(log.Count("AnimationCtrl on \"Character\": no home controller"), 1);
    EXPECT_EQ(character->controller(), nullptr);
}

// The whole home mode with the listen-and-repeat engine hearing a room: the child speaks once the
// welcome is over, and touches the head while Tuvik repeats.
class AnimationCtrlHomeRun : public AnimationCtrlTest {
protected:
    void SetUp() override {
        AnimationCtrlTest::SetUp();
        SPermanetVariables::isMicrophonePermitted = true;
        std::vector<float> levels(25 * 60, 0.1f);
        for (int frame = 100; frame <= 150; ++frame) levels[frame - 1] = 0.6f;  // two seconds of speech
        test::WriteWav(dir / "room.wav", test::FrameLevels(levels), 11025);
        AudioSystem::Install(engine, RoomCapture::FromWav(dir / "room.wav", 25));
        Build();
    }
    test::TempDir dir;
};

TEST_F(AnimationCtrlHomeRun, ListensRepeatsAndIdlesAgain) {
    ASSERT_TRUE(RunUntilState("Listen"));
    EXPECT_FALSE(TouchesOn());
    EXPECT_TRUE(TimersCancelled());
    Tap("Torso");
    EXPECT_EQ(taps.back(), "Torso refused");
    ASSERT_TRUE(RunUntilState("Repeat"));
    EXPECT_TRUE(TouchesOn());
    EXPECT_TRUE(talk->disabled()) << "speaking";
    ASSERT_TRUE(RunUntil([&] { return !character->GetBool("Repeat"); }));
    engine.Step();
    EXPECT_EQ(State(), "Idle");
    EXPECT_TRUE(TimersPending());
    EXPECT_TRUE(talk->allowListen());
    auto base = states->Base();
    EXPECT_THAT(std::vector<std::string>(base.begin(), base.begin() + 5),
                ElementsAre("Entry", "Welcome", "Idle", "Listen", "Idle"));
    EXPECT_EQ(base[5], "Repeat");
    EXPECT_EQ(base.back(), "Idle");
}

// The information screen opened and closed in one frame while the child speaks: the cover ends the
// listening pose, and the engine, never seeing talking disabled, still ends its listen.
TEST_F(AnimationCtrlHomeRun, AListenEndedAfterACoverEndedThePoseEndsAtOnce) {
    ASSERT_TRUE(RunUntilState("Listen"));
    engine.RunFrames(10);
    ctrl->NotInMainScreen();
    talk->DisableTalking();
    ctrl->BackToMainScreen();
    talk->EnableTalking();
    engine.Step();
    ASSERT_EQ(State(), "Idle");
    ASSERT_TRUE(RunUntil([&] { return talk->stopListeningTime() > 0; }, 200)) << "the engine ends its listen";
    EXPECT_EQ(State(), "Repeat") << "the fresh recording plays at once";
    ASSERT_TRUE(RunUntilState("Idle", 200));
    EXPECT_EQ(character->GetBehaviour<AnimatorEndEvent>()->EnterAnimation.ListenerCount(), 0);
    EXPECT_TRUE(TimersPending());
    auto oneChainOfBlinks = [&] {
        states->entries.clear();
        engine.RunFrames(25 * 10);
        const auto blinks = states->Times(1, "Blink");
        ASSERT_GE(blinks.size(), 3u);
        for (std::size_t i = 1; i < blinks.size(); ++i) EXPECT_GE(blinks[i] - blinks[i - 1], 1.5 - 1e-9);
    };
    oneChainOfBlinks();

    // A reaction later returns to idle with nothing replayed, and still one chain runs.
    Tap("Head");
    oneChainOfBlinks();
    const auto base = states->Base();
    EXPECT_EQ(std::find(base.begin(), base.end(), "Repeat"), base.end());
}

// The ways a playback is cut short, each as the main screen does it: a touch, a screen over the
// main screen for a second, a visit to another mode.
enum class Cut { Touch, Cover, ModeChange };

class APlaybackCutShort : public AnimationCtrlHomeRun, public ::testing::WithParamInterface<Cut> {
protected:
    void SetUp() override {
        AnimationCtrlHomeRun::SetUp();
        AudioSystem::Of(engine).SetListener(
            [this](std::span<const float> out) { heard.assign(out.begin(), out.end()); });
    }
    // The frame just mixed is the cut's: the recording was heard up to it, fades out over the
    // mixer's 5 ms and is silent after them (and the limiter's look-ahead).
    void ExpectTheRecordingCutInTheFrame() {
        EXPECT_FALSE(talk->audioSource()->isPlaying());
        const auto peak = [&](std::size_t from, std::size_t to) {
            float p = 0;
            for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(heard[i]));
            return p;
        };
        const int latency = AudioSystem::Of(engine).mixer().latencyFrames();
        const auto fade = static_cast<std::size_t>(2 * (AudioSystem::kOutputRate * 5 / 1000 + 1 + latency));
        ASSERT_GT(heard.size(), fade);
        EXPECT_GT(peak(0, fade / 4), 0.01f) << "the recording was heard as the frame began";
        EXPECT_EQ(peak(fade, heard.size()), 0.0f) << "and is silent after the fade";
    }
    void CutThePlayback() {
        switch (GetParam()) {
            case Cut::Touch:
                Tap("Head");
                ExpectTheRecordingCutInTheFrame();
                EXPECT_EQ(taps.back(), "Head reached") << "touches are on during playback";
                EXPECT_FALSE(character->GetBool("Repeat"));
                ASSERT_TRUE(RunUntilState("Idle", 100));
                EXPECT_EQ(states->Base()[0], "HeadPlay") << "the reaction goes straight from the repeating pose";
                break;
            case Cut::Cover:
                ctrl->NotInMainScreen();
                talk->DisableTalking();
                EXPECT_FALSE(character->GetBool("Repeat"));
                engine.Step();
                ExpectTheRecordingCutInTheFrame();
                engine.RunFrames(24);
                EXPECT_EQ(State(), "Idle");
                ctrl->BackToMainScreen();
                talk->EnableTalking();
                break;
            case Cut::ModeChange:
                ctrl->animators[6] = home;
                ctrl->SetUIMode(UIModes::UIMODE_ANIMALS);
                engine.Step();
                ExpectTheRecordingCutInTheFrame();
                engine.RunFrames(24);
                ctrl->SetUIMode(UIModes::UIMODE_DEFAULT);
                engine.RunFrames(2);
                EXPECT_EQ(State(), "Idle");
                break;
        }
    }

    std::vector<float> heard;  // the last frame's mix
};

TEST_P(APlaybackCutShort, NeverLeavesHimTalkingSilently) {
    ASSERT_TRUE(RunUntilState("Repeat"));
    engine.RunFrames(5);
    states->entries.clear();
    CutThePlayback();
    EXPECT_FALSE(character->GetBool("Repeat"));
    EXPECT_TRUE(TimersPending());
    EXPECT_TRUE(talk->allowListen());

    // No playback plays from here on: an idle that does everything idle does, blinks, fidgets,
    // touches, and never the repeating pose.
    engine.RunFrames(25 * 25);
    const auto base = states->Base();
    EXPECT_EQ(std::find(base.begin(), base.end(), "Repeat"), base.end());
    EXPECT_EQ(std::find(base.begin(), base.end(), "RepeatDone"), base.end());
    EXPECT_NE(std::find(base.begin(), base.end(), "Inactivity"), base.end()) << "the fidget comes";
    EXPECT_GE(states->Times(1, "Blink").size(), 8u);
    ASSERT_TRUE(RunUntilState("Idle", 100));
    taps.clear();
    Tap("Toe");
    EXPECT_THAT(taps, ElementsAre("Toe reached"));
}

std::string CutName(const ::testing::TestParamInfo<Cut>& info) {
    switch (info.param) {
        case Cut::Touch: return "Touch";
        case Cut::Cover: return "Cover";
        case Cut::ModeChange: return "ModeChange";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Cuts, APlaybackCutShort, ::testing::Values(Cut::Touch, Cut::Cover, Cut::ModeChange), CutName);

}  // namespace
}  // namespace tuvik
