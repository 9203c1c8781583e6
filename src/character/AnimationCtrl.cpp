#include "character/AnimationCtrl.h"

#include "character/AnimatorEndEvent.h"
#include "character/InstrumentAnimationEvent.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Random.h"
#include "platform/input/PointerTarget.h"
#include "voice/TalkListen.h"

namespace tuvik {

Ref<AnimationCtrl> AnimationCtrl::instance;

namespace {
ProcessStateReset resetInstance{"AnimationCtrl.instance", ResetStage::SceneInstances,
                                [] { AnimationCtrl::instance.reset(); }};

float RandomIn(const AnimationCtrl::Vector2& range) { return Random::Range(range.x, range.y); }
}  // namespace

void AnimationCtrl::Awake() {
    instance = Ref<AnimationCtrl>(this);
    RegisterInvokable("PlayBlink", &AnimationCtrl::PlayBlink);
    RegisterInvokable("PlayInactivity", &AnimationCtrl::PlayInactivity);
}

void AnimationCtrl::Start() {
    for (const auto& instrument : Instruments)
        if (Animator* prop = instrument.get()) prop->gameObject().SetActive(false);
    if (Animator* car = Car.get()) car->gameObject().SetActive(false);
    if (!TuvikAnimator) Log::Error("AnimationCtrl on \"" + gameObject().name() + "\": no character animator, he stays still");
    SetDefaultAnimator();
}

void AnimationCtrl::SetDefaultAnimator() {
    if (animators.empty() || !animators[0]) {
        Log::Error("AnimationCtrl on \"" + gameObject().name() + "\": no home controller");
        return;
    }
    ChangeController(animators[0]);
    SetTouches(true);
    if (welcome_) {
        // No timer runs during the welcome: its return to idle starts them.
        welcome_ = false;
        AddOneShot(&AnimationCtrl::PlayDefaultEnded);
        SetTrigger("Welcome");
        DisableTalking();
        return;
    }
    EnableTalking();
    ScheduleIdleTimers();
}

void AnimationCtrl::PlayHeadTouch() { PlayReaction("LaunchHeadPlay", false); }
void AnimationCtrl::PlayToeTouch() { PlayReaction("LaunchToePlay", false); }
void AnimationCtrl::PlayHandTouch() { PlayReaction("LaunchHandPlay", true); }
void AnimationCtrl::PlayChestTouch() { PlayReaction("LaunchTorsoPlay", false); }
// The fidget is not rescheduled here: the timers start again when it has ended.
void AnimationCtrl::PlayInactivity() { PlayReaction("LaunchInactivity", false); }

void AnimationCtrl::PlayReaction(const char* trigger, bool withCar) {
    AddOneShot(&AnimationCtrl::PlayDefaultEnded);
    SetTrigger(trigger);
    if (withCar) {
        // The car's state machine follows the character's hand states.
        InstrumentAnimationEvent::otherAninator = Car;
        if (Animator* car = Car.get()) car->gameObject().SetActive(true);
    }
    DisableTalking();
    CancelIdleTimers();
    SetTouches(false);
}

void AnimationCtrl::PlayDefaultEnded() {
    RemoveOneShot(&AnimationCtrl::PlayDefaultEnded);
    PutCarAway();
    EnableTalking();
    SetTouches(true);
    ScheduleIdleTimers();
}

void AnimationCtrl::PlayBlink() {
    SetTrigger("Blink");
    Invoke("PlayBlink", RandomIn(BlinkTime));
}

void AnimationCtrl::StartListen() {
    SetBool("Listen", true);
    CancelIdleTimers();
    SetTouches(false);
}

void AnimationCtrl::EndListen() {
    AddOneShot(&AnimationCtrl::ListenAnimEnded);
    SetBool("Listen", false);
}

void AnimationCtrl::ListenAnimEnded() {
    RemoveOneShot(&AnimationCtrl::ListenAnimEnded);
    // Speak raises StartSpeaking at once, so StartRepeat switches touches off before they come on
    // here: touches are on while the recording plays.
    if (TalkListen* talk = TalkListen::instance.get()) talk->Speak();
    SetTouches(true);
}

void AnimationCtrl::StartRepeat() {
    SetBool("Repeat", true);
    SetTouches(false);
}

void AnimationCtrl::EndRepeat() {
    // A playback of a frame or less ends before the state machine has seen "Repeat": he never left
    // idle, so no return to idle would come and he would stay with talking disabled and no timers.
    if (AnimatorEndEvent* end = EndEvent(); end && end->inState()) {
        SetBool("Repeat", false);
        RepeatAnimEnded();
        return;
    }
    AddOneShot(&AnimationCtrl::RepeatAnimEnded);
    SetBool("Repeat", false);
}

void AnimationCtrl::RepeatAnimEnded() {
    RemoveOneShot(&AnimationCtrl::RepeatAnimEnded);
    EnableTalking();
    ScheduleIdleTimers();
    SetTouches(true);
}

void AnimationCtrl::NotInMainScreen() {
    if (uiMode_ != UIModes::UIMODE_DEFAULT) return;
    CancelIdleTimers();
    // The cover disables talking, so the end of a listening pose in progress never comes: end it
    // here, or "Listen" would stay true and touches off until the child spoke again.
    if (Animator* character = TuvikAnimator.get(); character && character->GetBool("Listen")) {
        SetBool("Listen", false);
        SetTouches(true);
    }
}

void AnimationCtrl::BackToMainScreen() {
    if (uiMode_ != UIModes::UIMODE_DEFAULT) return;
    ScheduleIdleTimers();
}

void AnimationCtrl::ChangeController(std::shared_ptr<const AnimatorController> controller) {
    PutCarAway();
    if (Animator* character = TuvikAnimator.get()) character->SetController(std::move(controller));
}

AnimatorEndEvent* AnimationCtrl::EndEvent() const {
    Animator* character = TuvikAnimator.get();
    return character ? character->GetBehaviour<AnimatorEndEvent>() : nullptr;
}

void AnimationCtrl::AddOneShot(Listener listener) {
    if (AnimatorEndEvent* end = EndEvent()) {
        end->EnterAnimation.RemoveListener(this, listener);
        end->EnterAnimation.AddListener(this, listener);
    }
}

void AnimationCtrl::RemoveOneShot(Listener listener) {
    if (AnimatorEndEvent* end = EndEvent()) end->EnterAnimation.RemoveListener(this, listener);
}

void AnimationCtrl::SetTrigger(const char* name) {
    if (Animator* character = TuvikAnimator.get()) character->SetTrigger(name);
}

void AnimationCtrl::SetBool(const char* name, bool value) {
    if (Animator* character = TuvikAnimator.get()) character->SetBool(name, value);
}

void AnimationCtrl::ScheduleIdleTimers() {
    Invoke("PlayBlink", RandomIn(BlinkTime));
    Invoke("PlayInactivity", RandomIn(InactivityTime));
}

void AnimationCtrl::CancelIdleTimers() {
    CancelInvoke("PlayBlink");
    CancelInvoke("PlayInactivity");
}

void AnimationCtrl::SetTouches(bool on) {
    if (PhysicsRaycaster* touches = raycaster.get()) touches->SetEnabled(on);
}

void AnimationCtrl::PutCarAway() {
    InstrumentAnimationEvent::otherAninator.reset();
    if (Animator* car = Car.get()) car->gameObject().SetActive(false);
}

void AnimationCtrl::EnableTalking() {
    if (TalkListen* talk = TalkListen::instance.get()) talk->EnableTalking();
}

void AnimationCtrl::DisableTalking() {
    if (TalkListen* talk = TalkListen::instance.get()) talk->DisableTalking();
}

}  // namespace tuvik
