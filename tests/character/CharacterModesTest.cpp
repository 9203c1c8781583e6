#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SoundManager/SoundBank.h"
#include "SoundManager/SoundStateMachine.h"
#include "SoundManager/UISound.h"
#include "character/AnimationCtrl.h"
#include "character/AnimatorEndEvent.h"
#include "character/CharacterBehaviours.h"
#include "character/InstrumentAnimationEvent.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorTesting.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PointerTarget.h"
#include "support/EngineFixture.h"
#include "voice/TalkListen.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using SoundManager::SoundBank;
using SoundManager::UISound;

// An instrument controller of the shape the play modes need: picked up, held, a gesture per
// "launchPlay" chosen by "Play", "Exit" to the put-down whose end event hands control back, and a
// blink layer. The props have the same states, entered when his are.
std::string InstrumentController(bool prop) {
    const std::string mirror = prop ? "" : R"(, "behaviours": [{"type": "InstrumentAnimationEvent", "settings": {"AnimationClip": "STATE"}}])";
    auto state = [&](const std::string& name, const std::string& rest) {
        std::string m = mirror;
        if (auto at = m.find("STATE"); at != std::string::npos) m.replace(at, 5, name);
        return R"({"name": ")" + name + R"(", "clip": ")" + name + "\"" + m + ", " + rest + "}";
    };
    const std::string exit = R"({"to": "PutDown", "conditions": [{"parameter": "Exit", "mode": "If"}], "duration": 0})";
    std::string plays;
    for (int i = 0; i < 3 && !prop; ++i)
        plays += R"({"to": "Play)" + std::to_string(i) +
                 R"(", "conditions": [{"parameter": "launchPlay", "mode": "If"}, {"parameter": "Play", "mode": "Equals", "threshold": )" +
                 std::to_string(i) + R"(}], "duration": 0}, )";
    std::string states = state("Take", R"("length": 1.0, "transitions": [)" + exit + R"(, {"to": "Hold", "exitTime": 1, "duration": 0}])") +
                         ", " + state("Hold", R"("length": 2.0, "loop": true, "transitions": [)" + plays + exit + "]");
    for (int i = 0; i < 3; ++i)
        states += ", " + state("Play" + std::to_string(i),
                               R"("length": 0.5, "transitions": [)" + exit + R"(, {"to": "Hold", "exitTime": 1, "duration": 0}])");
    const std::string end = prop ? "" : R"({"type": "AnimatorEndEvent"})";
    states += R"(, {"name": "PutDown", "clip": "PutDown", "length": 1.0, "behaviours": [)" + end +
              (prop ? "" : R"(, {"type": "InstrumentAnimationEvent", "settings": {"AnimationClip": "PutDown"}})") +
              R"(], "transitions": [{"to": "Down", "exitTime": 1, "duration": 0}]}, {"name": "Down", "clip": "Down", "length": 1.0, "loop": true})";
    const std::string params = prop ? R"({"name": "Exit", "type": "trigger"})"
                                    : R"({"name": "Exit", "type": "trigger"}, {"name": "Blink", "type": "trigger"},
                                         {"name": "Play", "type": "int", "default": 0}, {"name": "launchPlay", "type": "trigger"})";
    const std::string eyes = prop ? "" : R"(, {"name": "Eyes", "defaultState": "Open", "states": [
        {"name": "Open", "clip": "open", "length": 1.0, "loop": true,
         "transitions": [{"to": "Blink", "conditions": [{"parameter": "Blink", "mode": "If"}], "duration": 0}]},
        {"name": "Blink", "clip": "blink", "length": 0.2, "transitions": [{"to": "Open", "exitTime": 1, "duration": 0}]}]})";
    return R"({"parameters": [)" + params + R"(], "layers": [{"name": "Base", "defaultState": "Take", "states": [)" + states +
           "]}" + eyes + "]}";
}

// Idle carries the end event; each of the imitation, the two reactions and the fidget lasts 1 s.
constexpr const char* kAnimals = R"({
  "parameters": [{"name": "AnimalIdx", "type": "int", "default": 0}, {"name": "PlayAnimal", "type": "trigger"},
                 {"name": "Yes", "type": "trigger"}, {"name": "No", "type": "trigger"},
                 {"name": "inactivityPlay", "type": "trigger"}],
  "layers": [{"name": "Base", "defaultState": "Entry", "states": [
    {"name": "Entry", "clip": "idle", "length": 1.0, "transitions": [{"to": "Idle", "exitTime": 0, "duration": 0}]},
    {"name": "Idle", "clip": "idle", "length": 2.0, "loop": true, "behaviours": [{"type": "AnimatorEndEvent"}],
     "transitions": [
       {"to": "Animal", "conditions": [{"parameter": "PlayAnimal", "mode": "If"}], "duration": 0},
       {"to": "Yes", "conditions": [{"parameter": "Yes", "mode": "If"}], "duration": 0},
       {"to": "No", "conditions": [{"parameter": "No", "mode": "If"}], "duration": 0},
       {"to": "Fidget", "conditions": [{"parameter": "inactivityPlay", "mode": "If"}], "duration": 0}]},
    {"name": "Animal", "clip": "animal", "length": 1.0, "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0}]},
    {"name": "Yes", "clip": "yes", "length": 1.0, "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0}]},
    {"name": "No", "clip": "no", "length": 1.0, "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0}]},
    {"name": "Fidget", "clip": "fidget", "length": 1.0, "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0}]}]}]
})";

constexpr const char* kDances = R"({
  "parameters": [{"name": "Dance", "type": "int", "default": 0}],
  "layers": [{"name": "Base", "defaultState": "Dance0", "states": [
    {"name": "Dance0", "clip": "dance0", "length": 2.0, "loop": true,
     "transitions": [{"to": "Dance1", "conditions": [{"parameter": "Dance", "mode": "Equals", "threshold": 1}], "duration": 0}]},
    {"name": "Dance1", "clip": "dance1", "length": 2.0, "loop": true,
     "transitions": [{"to": "Dance0", "conditions": [{"parameter": "Dance", "mode": "Equals", "threshold": 0}], "duration": 0}]}]}]
})";

// The main scene's character with his five props, the sound bank's pick-up and put-down lines,
// and every mode's controller.
class CharacterModesTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterCharacterBehaviours();
        SoundManager::RegisterSoundBehaviours();
        const auto instrument = test::LoadController(InstrumentController(false), "instrument");
        const auto prop = test::LoadController(InstrumentController(true), "instrument-prop");
        animals = test::LoadController(kAnimals, "animals");
        dances = test::LoadController(kDances, "dances");
        ASSERT_TRUE(instrument && prop && animals && dances);

        auto& bankObject = scene.CreateObject("SoundBank");
        auto lines = [&](const char* name) {
            auto& sound = scene.CreateObject(name, &bankObject).AddComponent<UISound>();
            for (int i = 0; i < 5; ++i) {
                const std::string clip = std::string(name) + "-" + std::to_string(i);
                sound.soundData.sounds.push_back({clip, std::make_shared<AudioClip>(clip, 4410, 1, 44100)});
                sound.soundIndex.push_back(i);
            }
            return Ref<UISound>(sound);
        };
        Ref<UISound> enter = lines("enter"), exit = lines("exit");
        bankObject.AddComponent<SoundBank>({.settings = [&](SoundBank& b) {
            b.instruments = enter;
            b.instrumentsExit = exit;
        }});
        AudioSystem::Of(engine).SetPlayObserver([this](const AudioSource& s) { played.push_back(s.clip()->name()); });

        raycaster = &scene.CreateObject("Camera").AddComponent<PhysicsRaycaster>();
        character = &scene.CreateObject("Tuvik").AddComponent<Animator>();
        for (const char* name : {"Piano", "Trumpet", "Cymbals", "Guitar", "Drum"}) {
            props.push_back(&scene.CreateObject(name).AddComponent<Animator>());
            props.back()->SetController(prop);
        }
        auto& voice = scene.CreateObject("Voice");
        voice.AddComponent<AudioSource>();
        talk = &voice.AddComponent<TalkListen>();
        const auto homeController = test::LoadControllerAsset("home");
        ctrl = &scene.CreateObject("Character").AddComponent<AnimationCtrl>({.settings = [&](AnimationCtrl& c) {
            c.TuvikAnimator = character;
            c.raycaster = raycaster;
            for (Animator* p : props) c.Instruments.push_back(p);
            c.animators = {homeController, instrument, instrument, instrument, instrument, instrument, animals, dances};
        }});
        ctrl->uiChanged.AddListener(this->Observer(), &Counter::Count);
        ASSERT_TRUE(RunUntil([&] { return State() == "Idle"; }));  // past the welcome
        played.clear();
    }

    // Counts the raises of a notification.
    class Counter : public Component {
    public:
        int count = 0;
        void Count() { ++count; }
    };
    Counter* Observer() {
        if (!counter) counter = &scene.CreateObject("Counter").AddComponent<Counter>();
        return counter;
    }

    std::string State(int layer = 0) const { return character->GetCurrentAnimatorStateInfo(layer).name; }
    std::vector<std::string> ShownProps() const {
        std::vector<std::string> shown;
        for (Animator* p : props)
            if (p->gameObject().activeSelf()) shown.push_back(p->gameObject().name());
        return shown;
    }
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine.Step();
        }
        return done();
    }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 25 + 0.5); ++i) engine.Step();
    }

    std::shared_ptr<const AnimatorController> animals, dances;
    PhysicsRaycaster* raycaster = nullptr;
    Animator* character = nullptr;
    std::vector<Animator*> props;
    TalkListen* talk = nullptr;
    AnimationCtrl* ctrl = nullptr;
    Counter* counter = nullptr;
    std::vector<std::string> played;
};

TEST_F(CharacterModesTest, FromHomeThePianoComesAtOnceWithItsLineAndTheBlinksOfTheMode) {
    ASSERT_TRUE(ctrl->IsInvoking("PlayBlink"));
    ctrl->SetUIMode(UIModes::UIMODE_PIANO);
    EXPECT_EQ(character->controller(), ctrl->animators[1]);
    EXPECT_THAT(ShownProps(), ElementsAre("Piano"));
    EXPECT_EQ(InstrumentAnimationEvent::otherAninator.get(), props[0]);
    EXPECT_THAT(played, ElementsAre("enter-0"));
    EXPECT_FALSE(ctrl->IsInvoking("PlayBlink"));
    EXPECT_FALSE(ctrl->IsInvoking("PlayInactivity"));
    EXPECT_TRUE(ctrl->IsInvoking("PlayInstrumentBlink"));
    EXPECT_FALSE(raycaster->enabled());
    EXPECT_TRUE(talk->disabled());

    // The prop follows his states; he blinks every 1.5 to 1.75 s.
    engine.Step();
    EXPECT_EQ(props[0]->GetCurrentAnimatorStateInfo(0).name, "Take");
    ASSERT_TRUE(RunUntil([&] { return State(1) == "Blink"; }, 25 * 2));
    EXPECT_EQ(State(), "Hold");
    EXPECT_EQ(props[0]->GetCurrentAnimatorStateInfo(0).name, "Hold");
}

TEST_F(CharacterModesTest, TheNextInstrumentWaitsForThePutDownToEnd) {
    ctrl->SetUIMode(UIModes::UIMODE_PIANO);
    Run(1.2);
    played.clear();
    const double droppedAt = engine.time().time;
    ctrl->SetUIMode(UIModes::UIMODE_TROMPETA);
    EXPECT_THAT(played, ElementsAre("exit-0"));
    EXPECT_EQ(ctrl->lastInstrument(), 0);
    engine.Step();
    EXPECT_EQ(State(), "PutDown");
    EXPECT_EQ(props[0]->GetCurrentAnimatorStateInfo(0).name, "PutDown");
    EXPECT_EQ(character->controller(), ctrl->animators[1]) << "still the piano's";
    EXPECT_THAT(ShownProps(), ElementsAre("Piano"));
    EXPECT_EQ(counter->count, 0);

    ASSERT_TRUE(RunUntil([&] { return counter->count > 0; }, 40));
    EXPECT_NEAR(engine.time().time - droppedAt, 1.04, 0.041) << "the put-down lasts 1 s";
    EXPECT_EQ(counter->count, 1);
    EXPECT_THAT(ShownProps(), ElementsAre("Trumpet"));
    EXPECT_EQ(InstrumentAnimationEvent::otherAninator.get(), props[1]);
    EXPECT_THAT(played, ElementsAre("exit-0", "enter-1"));
    EXPECT_TRUE(ctrl->IsInvoking("PlayInstrumentBlink"));
}

TEST_F(CharacterModesTest, QuickPicksDuringAPutDownLeaveOnePropInHisHands) {
    ctrl->SetUIMode(UIModes::UIMODE_PIANO);
    Run(1.2);
    played.clear();
    ctrl->SetUIMode(UIModes::UIMODE_TROMPETA);
    Run(0.2);
    ctrl->SetUIMode(UIModes::UIMODE_GUITARRA);
    EXPECT_THAT(played, ElementsAre("exit-0")) << "the trumpet was never taken: nothing to put down";
    Run(2);
    EXPECT_THAT(ShownProps(), ElementsAre("Guitar"));
    EXPECT_EQ(counter->count, 1);
    EXPECT_THAT(played, ElementsAre("exit-0", "enter-3"));
    EXPECT_EQ(State(), "Hold");

    // And back home during a put-down: home it is, touches and talking on, the home timers.
    ctrl->SetUIMode(UIModes::UIMODE_PIANO);
    ctrl->SetUIMode(UIModes::UIMODE_DEFAULT);
    Run(1.5);
    EXPECT_THAT(ShownProps(), ElementsAre());
    EXPECT_EQ(character->controller(), ctrl->animators[0]);
    EXPECT_TRUE(raycaster->enabled());
    EXPECT_TRUE(talk->allowListen());
    EXPECT_TRUE(ctrl->IsInvoking("PlayBlink") && ctrl->IsInvoking("PlayInactivity"));
    EXPECT_FALSE(ctrl->IsInvoking("PlayInstrumentBlink"));
    EXPECT_FALSE(ctrl->welcome());
}

TEST_F(CharacterModesTest, EachNoteAsksForOneOfThreeGesturesAndAStopDropsOneNotBegun) {
    ctrl->SetUIMode(UIModes::UIMODE_PIANO);
    Run(1.2);
    std::set<int> gestures;
    for (int i = 0; i < 60; ++i) {
        ctrl->PlayInstrument();
        gestures.insert(character->GetInteger("Play"));
    }
    EXPECT_EQ(gestures, (std::set<int>{0, 1, 2}));
    ctrl->StopInstrument();
    engine.Step();
    EXPECT_EQ(State(), "Hold") << "the stop came before the state machine saw the trigger";
    ctrl->PlayInstrument();
    engine.Step();
    EXPECT_EQ(State(), "Play" + std::to_string(character->GetInteger("Play")));
}

TEST_F(CharacterModesTest, TheAnimalsModeImitatesReactsAndIdlesBetween) {
    Counter& ended = scene.CreateObject("Ended").AddComponent<Counter>();
    ctrl->AnimalPlayEnded.AddListener(&ended, &Counter::Count);
    ctrl->SetUIMode(UIModes::UIMODE_ANIMALS);
    EXPECT_EQ(character->controller(), animals);
    EXPECT_EQ(counter->count, 0) << "no instrument was put down";
    EXPECT_TRUE(ctrl->IsInvoking("PlayAnimalInactivity"));
    EXPECT_FALSE(ctrl->IsInvoking("PlayBlink"));

    // Left alone, a fidget every 15 to 20 s.
    ASSERT_TRUE(RunUntil([&] { return State() == "Fidget"; }, 25 * 21));
    EXPECT_EQ(ended.count, 0) << "a fidget is not an imitation";

    ASSERT_TRUE(RunUntil([&] { return State() == "Idle"; }));
    ctrl->SetAnimalIndex(5);
    EXPECT_EQ(character->GetInteger("AnimalIdx"), 5);
    ctrl->PlayAnimal();
    ctrl->PlayAnimal();  // a double tap: still one end, one timer chain
    EXPECT_FALSE(ctrl->IsInvoking("PlayAnimalInactivity"));
    ASSERT_TRUE(RunUntil([&] { return ended.count > 0; }, 50));
    EXPECT_EQ(ended.count, 1);
    EXPECT_TRUE(ctrl->IsInvoking("PlayAnimalInactivity"));

    ctrl->PlayAnimalResult(true);
    engine.Step();
    EXPECT_EQ(State(), "Yes");
    Run(2);
    ctrl->PlayAnimalResult(false);
    engine.Step();
    EXPECT_EQ(State(), "No");
    Run(2);
    EXPECT_EQ(ended.count, 3);
}

TEST_F(CharacterModesTest, FromAnimalsToDancesAtOnceWithNoTimerLeft) {
    ctrl->SetUIMode(UIModes::UIMODE_ANIMALS);
    Run(0.5);
    ctrl->PlayAnimal();
    ctrl->SetUIMode(UIModes::UIMODE_BAILE);
    EXPECT_EQ(character->controller(), dances);
    EXPECT_FALSE(ctrl->IsInvoking("PlayAnimalInactivity"));
    EXPECT_FALSE(ctrl->IsInvoking("PlayBlink"));
    EXPECT_EQ(counter->count, 0);
    EXPECT_FALSE(raycaster->enabled());
    engine.Step();
    EXPECT_EQ(State(), "Dance0") << "the default dance until one is picked";
    ctrl->SetDance(1);
    engine.Step();
    EXPECT_EQ(State(), "Dance1");
}

TEST_F(CharacterModesTest, TheSameModeAgainChangesNothing) {
    ctrl->SetUIMode(UIModes::UIMODE_PIANO);
    played.clear();
    ctrl->SetUIMode(UIModes::UIMODE_PIANO);
    EXPECT_THAT(played, ElementsAre());
    EXPECT_FALSE(ctrl->dropping());
}

}  // namespace
}  // namespace tuvik
