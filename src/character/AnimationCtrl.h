#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mainscreen/Main.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"

namespace tuvik {

class Animator;
class AnimatorEndEvent;
struct AnimatorStateEvent;
class PhysicsRaycaster;

// Drives Tuvik: his state machine, the controllers he switches between, his props. In the home
// mode he welcomes the child, blinks and fidgets while left alone, reacts to touches, and takes the
// listening and repeating poses of the listen-and-repeat cycle. In an instrument mode he picks the
// instrument up, blinks and plays a gesture for every note; leaving it he puts the instrument down
// and takes the next mode's controller only when that animation has ended. In the animals mode he
// imitates the card game's animal and reacts to the child's pick; in the dances mode he dances, each
// dance's music starting as his dance does, so that his steps fall on its beat whatever he did before.
//
// Every reaction ends the same way: just before starting it, the controller subscribes a one-shot
// listener to the end event (the first AnimatorEndEvent of the current controller, on the idle
// state), which runs when the character is back to idle and hands control back.
class AnimationCtrl : public Component {
public:
    // x = min, y = max, in seconds.
    struct Vector2 {
        float x = 0;
        float y = 0;
    };

    static Ref<AnimationCtrl> instance;

    // Settings, set by the scene.
    Ref<Animator> TuvikAnimator;
    Vector2 BlinkTime{1.5f, 1.75f};
    Vector2 InactivityTime{15, 20};
    std::vector<Ref<Animator>> Instruments;  // piano, trumpet, cymbals, guitar, drum
    // Home, piano, trumpet, cymbals, guitar, drum, animals, dances.
    std::vector<std::shared_ptr<const AnimatorController>> animators;
    Ref<Animator> Car;  // the car shown during the hand reaction
    Ref<PhysicsRaycaster> raycaster;  // the touch path to the body: disabled, touches reach no one
    Notification<> uiChanged;
    Notification<> AnimalPlayEnded;

    void PlayHeadTouch();
    void PlayToeTouch();
    void PlayHandTouch();
    void PlayChestTouch();
    void PlayInactivity();
    void PlayBlink();
    void PlayDefaultEnded();
    void SetDefaultAnimator();

    // Attached in the scene to TalkListen's StartListening, StopListening, StartSpeaking and
    // StopSpeaking.
    void StartListen();
    void EndListen();
    void StartRepeat();
    void EndRepeat();

    // Another screen covers the main screen, or has gone.
    void NotInMainScreen();
    void BackToMainScreen();

    // The main screen's mode changed: the held instrument is put down first, if any.
    void SetUIMode(UIModes uiMode);
    void ChangeAnimationControler();
    void CogePiano();
    void CogeTrompeta();
    void CogePlatillos();
    void CogeGuitarra();
    void CogeTambor();
    void SueltaPiano();
    void SueltaTrompeta();
    void SueltaPlatillos();
    void SueltaGuitarra();
    void SueltaTambor();
    // A key or pad sounded, or a song played a note: one of the three playing gestures.
    void PlayInstrument();
    // Drops a gesture asked for and not yet begun.
    void StopInstrument();
    void PlayInstrumentBlink();

    void SetAnimalController();
    void SetAnimalIndex(int idx);
    void PlayAnimal();
    void PlayAnimalResult(bool succes);
    void PlayAnimalInactivity();

    void SetDanceController();
    // The dance picked; one picked while he still puts an instrument down is danced once he has.
    void SetDance(int idx);

    // Run-time state, read by observers.
    int lastInstrument() const { return lastInstrument_; }
    UIModes _uiMode() const { return uiMode_; }
    UIModes _lastUIMode() const { return lastUIMode_; }
    bool welcome() const { return welcome_; }
    bool dropping() const { return dropping_; }

protected:
    void Awake() override;
    void Start() override;

private:
    using Listener = void (AnimationCtrl::*)();

    void ListenAnimEnded();
    void RepeatAnimEnded();
    void PlayAnimalEnded();
    void PlayAnimalOrResult(const char* trigger);
    void OnStateEntered(const AnimatorStateEvent& e);

    // Takes animators[index], talking disabled and the home timers cancelled; false (and an error
    // line) when the scene gave none.
    bool TakeModeController(int index, const std::string& what);
    Ref<Animator> Prop(int instrument) const;  // empty when the scene gave none
    void TakeInstrument(int instrument);
    void DropInstrument(int instrument);

    void PlayReaction(const char* trigger, bool withCar);
    // Replaces the character's controller. That cuts short whatever reaction runs, so the car of a
    // hand reaction goes away with it.
    void ChangeController(std::shared_ptr<const AnimatorController> controller);
    AnimatorEndEvent* EndEvent() const;
    // A one-shot listener is added at most once, however many reactions start before the return to
    // idle: otherwise each would run its own chain of idle timers.
    void AddOneShot(Listener listener);
    void RemoveOneShot(Listener listener);
    void SetTrigger(const char* name);
    void SetBool(const char* name, bool value);
    void SetInteger(const char* name, int value);
    void ScheduleIdleTimers();
    void CancelIdleTimers();
    void SetTouches(bool on);
    void PutCarAway();
    static void EnableTalking();
    static void DisableTalking();

    int lastInstrument_ = -1;
    UIModes uiMode_ = UIModes::UIMODE_DEFAULT;
    UIModes lastUIMode_ = UIModes::UIMODE_DEFAULT;
    // An instrument is being put down: the controller changes when that animation ends.
    bool dropping_ = false;
    bool welcome_ = true;
    int dance_ = 0;
};

}  // namespace tuvik
