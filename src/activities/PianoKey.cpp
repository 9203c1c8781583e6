#include "activities/PianoKey.h"

#include "SoundManager/ClipStore.h"
#include "character/AnimationCtrl.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProcessState.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PointerTarget.h"
#include "platform/ui/Image.h"
#include "ui/UITransform.h"
#include "tweens/UIColorTween.h"

namespace tuvik {

bool PianoKey::KeyPressing = false;
int PianoKey::Instrument = PianoKey::KEY_PIANO;

namespace {
ProcessStateReset resetStatics{"PianoKey", ResetStage::Records, [] {
                                   PianoKey::KeyPressing = false;
                                   PianoKey::Instrument = PianoKey::KEY_PIANO;
                               }};
}  // namespace

void PianoKey::Awake() {
    if (!target) target = Ref<Image>(gameObject().GetComponent<Image>());
    auto* pointer = gameObject().GetComponent<PointerTarget>();
    if (!pointer) pointer = &gameObject().AddComponent<PointerTarget>();
    pointer->layer = PointerTarget::Layer::UI;
    pointer->PointerDown.AddListener(this, &PianoKey::OnPointerDown);
    pointer->PointerEnter.AddListener(this, &PianoKey::OnPointerEnter);
    pointer->PointerExit.AddListener(this, &PianoKey::OnPointerExit);
    pointer->PointerUp.AddListener(this, &PianoKey::OnPointerUp);
    RegisterInvokable("StopInstrument", &PianoKey::StopInstrument);
}

void PianoKey::Start() {
    // Both effects armed once: from then on Show only puts them on and takes them off.
    if (auto* d = dip.get()) {
        d->DoPosition();
        d->DoScale();
    }
    Show(false);
}

void PianoKey::Update() { Note(); }

const std::shared_ptr<AudioClip>& PianoKey::Note() {
    if (noteInstrument_ == Instrument) return note_;
    note_.reset();  // the last instrument's samples go before the next one's are read
    if (Instrument >= 0 && Instrument < static_cast<int>(Sounds.size()))
        note_ = SoundManager::ClipStore::Get(Sounds[static_cast<std::size_t>(Instrument)]);
    noteInstrument_ = Instrument;
    return note_;
}

void PianoKey::OnApplicationFocus(bool focused) {
    if (focused) return;
    KeyPressing = false;
    Show(false);
}

void PianoKey::OnPointerDown() {
    KeyPressing = true;
    Press();
}

void PianoKey::OnPointerEnter() {
    if (KeyPressing) Press();
}

void PianoKey::OnPointerExit() { Show(false); }

void PianoKey::OnPointerUp() {
    KeyPressing = false;
    Show(false);
    // The finger may have been lifted on another key than the one it went down on.
    auto& input = InputSystem::Of(engine());
    if (PointerTarget* under = input.TargetAt(input.pointerPosition()))
        for (GameObject* object = &under->gameObject(); object; object = object->parent())
            if (auto* key = object->GetComponent<PianoKey>()) key->Show(false);
}

void PianoKey::Press() {
    Show(true);
    Flash();
    if (auto* character = AnimationCtrl::instance.get()) character->PlayInstrument();
    Play();
}

void PianoKey::AutoPlay() {
    Show(true);
    Flash();
    Play();
}

void PianoKey::AutoStop() { Show(false); }

void PianoKey::Show(bool down) {
    if (auto* image = target.get()) image->SetSprite(down ? PressedSprite : UnpressedSprite);
    if (auto* d = dip.get()) down ? d->Enter() : d->Exit();
}

void PianoKey::Flash() {
    if (auto* tween = flash.get()) tween->PlayTween();
}

void PianoKey::Play() {
    AudioSource* player = audioTarget.get();
    if (!player) return;
    // A copy: a listener may change the instrument.
    const std::shared_ptr<AudioClip> clip = Note();
    if (!clip) {
        player->Stop();
        return;
    }
    // A touch and the song both playing the key in one frame start its note once: a restart would lay
    // a second attack over the first one's fade.
    const bool startedThisFrame =
        startedFrame_ == time().frameCount && player->clip() == clip && player->isPlaying();
    if (!startedThisFrame) {
        player->Stop();
        player->SetClip(clip);
        player->Play();
        startedFrame_ = time().frameCount;
    }
    // Only the last note of a key ends the playing pose.
    CancelInvoke();
    Invoke("StopInstrument", clip->length());
    Sounded.Raise({*this, *clip});
}

void PianoKey::StopInstrument() {
    if (auto* character = AnimationCtrl::instance.get()) character->StopInstrument();
}

}  // namespace tuvik
