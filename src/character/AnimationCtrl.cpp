#include "character/AnimationCtrl.h"

#include "SoundManager/SoundBank.h"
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
// The reference is static and so is not tied to one scene; this reset empties it at the
// SceneInstances stage.
ProcessStateReset resetInstance{"AnimationCtrl.instance", ResetStage::SceneInstances,
                                [] { AnimationCtrl::instance.reset(); }};

float RandomIn(const AnimationCtrl::Vector2& range) { return Random::Range(range.x, range.y); }
}  // namespace

// The strings must match those given to Invoke and CancelInvoke elsewhere in the class, so a timer
// method is renamed in all these places together.
void AnimationCtrl::Awake() {
    instance = Ref<AnimationCtrl>(this);
    RegisterInvokable("PlayBlink", &AnimationCtrl::PlayBlink);
    RegisterInvokable("PlayInactivity", &AnimationCtrl::PlayInactivity);
    RegisterInvokable("PlayInstrumentBlink", &AnimationCtrl::PlayInstrumentBlink);
    RegisterInvokable("PlayAnimalInactivity", &AnimationCtrl::PlayAnimalInactivity);
}

void AnimationCtrl::Start() {
    for (const auto& instrument : Instruments)
        if (Animator* prop = instrument.get()) prop->gameObject().SetActive(false);
    if (Animator* car = Car.get()) car->gameObject().SetActive(false);
    if (Animator* character = TuvikAnimator.get())
        character->StateEntered.AddListener(this, &AnimationCtrl::OnStateEntered);
    else
        Log::Error("AnimationCtrl on \"" + gameObject().name() + "\": no character animator, he stays still");
    SetDefaultAnimator();
}

// Serves both the start and each return to the home mode. The first successful call plays the
// welcome; later ones go straight to idle with talking and timers on. Without a home controller it
// returns before welcome_ is cleared, so the welcome is still due.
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
        // This has to follow ChangeController, because AddOneShot finds the end event in the
        // controller the character has at that moment. Touches stay on during the welcome, and a
        // reaction begun then shares this same listener.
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
    // A touch cuts a playback short and its end never comes (talking is disabled below): the
    // repeating pose goes with it, or every later return to idle would take it again.
    SetBool("Repeat", false);
    if (withCar) {
        // The car's state machine follows the character's hand states.
        InstrumentAnimationEvent::otherAninator = Car;
        if (Animator* car = Car.get()) car->gameObject().SetActive(true);
    }
    DisableTalking();
    CancelIdleTimers();
    SetTouches(false);
}

// Undoes what PlayReaction switched off, and also ends the welcome. It unsubscribes first:
// otherwise later returns to idle, such as the one after listening, would run it again.
void AnimationCtrl::PlayDefaultEnded() {
    RemoveOneShot(&AnimationCtrl::PlayDefaultEnded);
    PutCarAway();
    EnableTalking();
    SetTouches(true);
    ScheduleIdleTimers();
}

// Each blink schedules the next, so one call starts a chain that lasts until CancelInvoke removes
// the pending link. With the default range the gap is 1.5 to 1.75 seconds.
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
    // A cover may have ended the pose already: he is in idle, and the next return to idle (a
    // reaction's, much later) would replay an old recording and hand control back a second time.
    if (AnimatorEndEvent* end = EndEvent(); end && end->inState()) {
        SetBool("Listen", false);
        ListenAnimEnded();
        return;
    }
    AddOneShot(&AnimationCtrl::ListenAnimEnded);
    SetBool("Listen", false);
}

// The idle timers that StartListen cancelled stay cancelled here; RepeatAnimEnded starts them
// again after the playback.
void AnimationCtrl::ListenAnimEnded() {
    RemoveOneShot(&AnimationCtrl::ListenAnimEnded);
    // Speak raises StartSpeaking at once, so StartRepeat switches touches off before they come on
    // here: touches are on while the recording plays.
    if (TalkListen* talk = TalkListen::instance.get()) talk->Speak();
    SetTouches(true);
}

void AnimationCtrl::StartRepeat() {
    SetBool("Repeat", true);
    // The playback's end starts the idle timers: any running now (a cover's return during the
    // listen) would be a second chain.
    CancelIdleTimers();
    SetTouches(false);
}

void AnimationCtrl::EndRepeat() {
    // A playback of a frame or less ends before the state machine has seen "Repeat": he never left
    // idle, so no return to idle would come and he would stay with talking disabled and no timers.
    if (AnimatorEndEvent* end = EndEvent(); end && end->inState()) {
        // Lowered before the recovery, so that the state machine does not take the pose after the
        // playback is already over.
        SetBool("Repeat", false);
        RepeatAnimEnded();
        return;
    }
    // The usual case: he is out of idle, so lowering "Repeat" brings him back to it, and the
    // listener then finishes the cycle.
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
    // The cover disables talking, so the end of a listening pose or of a playback in progress never
    // comes: end them here, or "Listen" would stay true and touches off until the child spoke again,
    // and "Repeat" would send every return to idle into the repeating pose.
    if (Animator* character = TuvikAnimator.get(); character && character->GetBool("Listen")) {
        SetBool("Listen", false);
        SetTouches(true);
    }
    SetBool("Repeat", false);
}

void AnimationCtrl::BackToMainScreen() {
    if (uiMode_ != UIModes::UIMODE_DEFAULT) return;
    ScheduleIdleTimers();
}

// ---- modes --------------------------------------------------------------------------------

namespace {
// The instrument held in a mode, -1 for the modes without one.
int InstrumentOf(UIModes mode) {
    // The index is the enum value less one: UIMODE_GUITARRA is 4 and gives 3, the fourth entry of
    // Instruments.
    switch (mode) {
        case UIModes::UIMODE_PIANO:
        case UIModes::UIMODE_TROMPETA:
        case UIModes::UIMODE_PLATILLOS:
        case UIModes::UIMODE_GUITARRA:
        case UIModes::UIMODE_TAMBOR: return static_cast<int>(mode) - 1;
        default: return -1;
    }
}

SoundManager::SoundBank* Bank() {
    SoundManager::SoundBank* bank = SoundManager::SoundBank::instance.get();
    if (!bank) Log::Error("AnimationCtrl: there is no sound bank, his lines and the dances' music are not heard");
    return bank;
}
}  // namespace

void AnimationCtrl::SetUIMode(UIModes uiMode) {
    if (uiMode == lastUIMode_) return;
    // While an instrument is being put down only the destination changes: putting down the next
    // one, never taken, would hide it instead of the one in his hands, which would stay there.
    if (!dropping_) {
        lastInstrument_ = InstrumentOf(lastUIMode_);
        if (lastInstrument_ >= 0) DropInstrument(lastInstrument_);
    }
    uiMode_ = uiMode;
    lastUIMode_ = uiMode;
    if (uiMode == UIModes::UIMODE_BAILE) dance_ = 0;  // the dance list opens on the first dance
    if (lastInstrument_ == -1) ChangeAnimationControler();
}

// Only starts the putting down, on the character and the prop together. The prop stays visible
// until ChangeAnimationControler hides it.
void AnimationCtrl::DropInstrument(int instrument) {
    dropping_ = true;
    SetTrigger("Exit");
    if (Animator* prop = Prop(instrument).get()) prop->SetTrigger("Exit");
    if (SoundManager::SoundBank* bank = Bank()) bank->PlayExitInstrument(instrument);
}

// Runs either as the ExitAnimationEnded listener or directly from SetUIMode. It unsubscribes while
// the old controller is still in place, since EndEvent looks in the current one.
void AnimationCtrl::ChangeAnimationControler() {
    if (AnimatorEndEvent* end = EndEvent())
        end->ExitAnimationEnded.RemoveListener(this, &AnimationCtrl::ChangeAnimationControler);
    dropping_ = false;
    // Clearing otherAninator keeps the states of the next controller from driving the prop just
    // hidden. uiChanged is raised before that controller is taken, and only when an instrument was
    // put down.
    if (lastInstrument_ >= 0) {
        if (Animator* prop = Prop(lastInstrument_).get()) prop->gameObject().SetActive(false);
        InstrumentAnimationEvent::otherAninator.reset();
        CancelInvoke("PlayInstrumentBlink");
        uiChanged.Raise();
    }
    CancelInvoke("PlayAnimalInactivity");
    // Touches go off for whichever mode comes next; SetDefaultAnimator turns them on again for
    // home.
    SetTouches(false);
    switch (uiMode_) {
        case UIModes::UIMODE_DEFAULT: SetDefaultAnimator(); break;
        case UIModes::UIMODE_PIANO: CogePiano(); break;
        case UIModes::UIMODE_TROMPETA: CogeTrompeta(); break;
        case UIModes::UIMODE_PLATILLOS: CogePlatillos(); break;
        case UIModes::UIMODE_GUITARRA: CogeGuitarra(); break;
        case UIModes::UIMODE_TAMBOR: CogeTambor(); break;
        case UIModes::UIMODE_ANIMALS: SetAnimalController(); break;
        case UIModes::UIMODE_BAILE: SetDanceController(); break;
        default: break;
    }
}

void AnimationCtrl::CogePiano() { TakeInstrument(0); }
void AnimationCtrl::CogeTrompeta() { TakeInstrument(1); }
void AnimationCtrl::CogePlatillos() { TakeInstrument(2); }
void AnimationCtrl::CogeGuitarra() { TakeInstrument(3); }
void AnimationCtrl::CogeTambor() { TakeInstrument(4); }
void AnimationCtrl::SueltaPiano() { DropInstrument(0); }
void AnimationCtrl::SueltaTrompeta() { DropInstrument(1); }
void AnimationCtrl::SueltaPlatillos() { DropInstrument(2); }
void AnimationCtrl::SueltaGuitarra() { DropInstrument(3); }
void AnimationCtrl::SueltaTambor() { DropInstrument(4); }

bool AnimationCtrl::TakeModeController(int index, const std::string& what) {
    // With six controllers, index 6 fails the size test before the element is read. On failure he
    // keeps the controller he has, and talking and timers are not changed.
    const auto at = static_cast<std::size_t>(index);
    if (animators.size() <= at || !animators[at]) {
        Log::Error("AnimationCtrl on \"" + gameObject().name() + "\": no " + what + " controller");
        return false;
    }
    ChangeController(animators[at]);
    DisableTalking();
    CancelIdleTimers();
    return true;
}

// Slot 0 of animators is home, so instrument n uses slot n + 1: instrument 4 takes animators[5].
void AnimationCtrl::TakeInstrument(int instrument) {
    if (!TakeModeController(instrument + 1, "instrument " + std::to_string(instrument))) return;
    Ref<Animator> prop = Prop(instrument);
    if (prop) prop->gameObject().SetActive(true);
    if (AnimatorEndEvent* end = EndEvent()) {
        // Removing before adding leaves one subscription even if this instrument is taken twice,
        // so one exit causes one controller change.
        end->ExitAnimationEnded.RemoveListener(this, &AnimationCtrl::ChangeAnimationControler);
        end->ExitAnimationEnded.AddListener(this, &AnimationCtrl::ChangeAnimationControler);
    } else {
        Log::Error("AnimationCtrl: the controller of instrument " + std::to_string(instrument) +
                   " has no end event, so he can never put it down");
    }
    // Must come after TakeModeController: its ChangeController call goes through PutCarAway, which
    // empties otherAninator.
    InstrumentAnimationEvent::otherAninator = prop;
    if (SoundManager::SoundBank* bank = Bank()) bank->PlayEnterInstrument(instrument);
    CancelInvoke("PlayInstrumentBlink");
    Invoke("PlayInstrumentBlink", RandomIn(BlinkTime));
}

Ref<Animator> AnimationCtrl::Prop(int instrument) const {
    // The negative test comes first because the cast would turn -1 into a huge index. The empty
    // result lets callers skip a missing prop.
    if (instrument < 0 || static_cast<std::size_t>(instrument) >= Instruments.size()) return {};
    return Instruments[static_cast<std::size_t>(instrument)];
}

// A chain like PlayBlink, under its own name, so that CancelIdleTimers does not stop it;
// ChangeAnimationControler does when the instrument is gone.
void AnimationCtrl::PlayInstrumentBlink() {
    SetTrigger("Blink");
    Invoke("PlayInstrumentBlink", RandomIn(BlinkTime));
}

void AnimationCtrl::PlayInstrument() {
    // The upper bound is excluded, so the gesture is 0, 1 or 2. It is set before the trigger so
    // that the transition sees the new number.
    SetInteger("Play", Random::Range(0, 3));
    SetTrigger("launchPlay");
}

void AnimationCtrl::StopInstrument() {
    if (Animator* character = TuvikAnimator.get()) character->ResetTrigger("launchPlay");
}

// This mode has a fidget timer of its own; TakeModeController has already cancelled the home one.
void AnimationCtrl::SetAnimalController() {
    if (!TakeModeController(6, "animals")) return;
    CancelInvoke("PlayAnimalInactivity");
    Invoke("PlayAnimalInactivity", RandomIn(InactivityTime));
}

void AnimationCtrl::PlayAnimalInactivity() {
    SetTrigger("inactivityPlay");
    Invoke("PlayAnimalInactivity", RandomIn(InactivityTime));
}

void AnimationCtrl::SetAnimalIndex(int idx) { SetInteger("AnimalIdx", idx); }

void AnimationCtrl::PlayAnimal() { PlayAnimalOrResult("PlayAnimal"); }

void AnimationCtrl::PlayAnimalResult(bool succes) { PlayAnimalOrResult(succes ? "Yes" : "No"); }

// The fidget is cancelled until PlayAnimalEnded, so it cannot interrupt the imitation or the
// answer. Touches and talking are left as the mode set them.
void AnimationCtrl::PlayAnimalOrResult(const char* trigger) {
    AddOneShot(&AnimationCtrl::PlayAnimalEnded);
    SetTrigger(trigger);
    CancelInvoke("PlayAnimalInactivity");
}

void AnimationCtrl::PlayAnimalEnded() {
    RemoveOneShot(&AnimationCtrl::PlayAnimalEnded);
    AnimalPlayEnded.Raise();
    // Cancelling after the notification leaves one fidget pending, even if a listener has caused
    // one to be scheduled.
    CancelInvoke("PlayAnimalInactivity");
    Invoke("PlayAnimalInactivity", RandomIn(InactivityTime));
}

// No timer runs while he dances.
void AnimationCtrl::SetDanceController() {
    if (TakeModeController(7, "dances")) SetInteger("Dance", dance_);
}

void AnimationCtrl::SetDance(int idx) {
    dance_ = idx;
    SetInteger("Dance", idx);
}

// The music starts in the step his dance does, so its first beat is his first step: started with the
// mode, it would run ahead by the put-down of an instrument and the controller's entry.
void AnimationCtrl::OnStateEntered(const AnimatorStateEvent& e) {
    if (uiMode_ != UIModes::UIMODE_BAILE || e.layer != 0 || e.state != "Dance" + std::to_string(dance_))
        return;
    if (SoundManager::SoundBank* bank = Bank()) bank->DancePlayLoop(dance_);
}

void AnimationCtrl::ChangeController(std::shared_ptr<const AnimatorController> controller) {
    PutCarAway();
    if (Animator* character = TuvikAnimator.get()) character->SetController(std::move(controller));
}

// Looked up on each call instead of being stored, because the end event belongs to the current
// controller and changes with it.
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

void AnimationCtrl::SetInteger(const char* name, int value) {
    if (Animator* character = TuvikAnimator.get()) character->SetInteger(name, value);
}

// Starts both chains. When the fidget fires, PlayReaction cancels the pending blink, and
// PlayDefaultEnded comes back here for fresh delays.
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

// Empties otherAninator whatever it points to, an instrument's prop included, so a new binding is
// made after this call.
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
