#include "scenes/PlayMenu.h"

#include "SoundManager/SoundBank.h"
#include "SoundManager/UISound.h"
#include "activities/PianoKey.h"
#include "mainscreen/CheckParental.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Controls.h"
#include "tweens/UIPositionTween.h"

namespace tuvik {

namespace {
bool Keyboard(UIModes mode) {
    return mode == UIModes::UIMODE_PIANO || mode == UIModes::UIMODE_TROMPETA || mode == UIModes::UIMODE_GUITARRA;
}
bool Percussion(UIModes mode) { return mode == UIModes::UIMODE_PLATILLOS || mode == UIModes::UIMODE_TAMBOR; }
}  // namespace

const char* PlayMenu::ModeName(UIModes mode) {
    static constexpr const char* kNames[] = {"home", "piano", "trumpet", "cymbals", "guitar", "drum", "animals", "dances"};
    const int at = static_cast<int>(mode);
    return at >= 0 && at < 8 ? kNames[at] : "none";
}

void PlayMenu::Start() {
    if (CheckParental* g = gate.get()) g->gameObject().SetActive(false);
    SetUIMode(UIModes::UIMODE_DEFAULT);
}

void PlayMenu::SetUIMode(UIModes uiMode) {
    if (uiMode == lastUIMode_) return;
    if (auto* bank = SoundManager::SoundBank::instance.get()) bank->StopAllSounds();
    if (AnimationCtrl* character = AnimationCtrl::instance.get())
        character->SetUIMode(uiMode);
    else
        Log::Error("PlayMenu: there is no character controller");

    if (Keyboard(lastUIMode_))
        LeaveKeyboard(uiMode);
    else if (Percussion(lastUIMode_))
        LeavePercussion(uiMode);
    else if (lastUIMode_ == UIModes::UIMODE_ANIMALS)
        HideAnimals();
    else if (lastUIMode_ == UIModes::UIMODE_BAILE)
        HideDances();

    // A song that plays by itself stops with the mode it was chosen in.
    if (ToggleGroup* songs = songList.get()) songs->SetAllTogglesOff(true);

    switch (uiMode) {
        case UIModes::UIMODE_DEFAULT: HideAll(); break;
        case UIModes::UIMODE_PIANO:
        case UIModes::UIMODE_TROMPETA:
        case UIModes::UIMODE_GUITARRA:
            PianoKey::Instrument = uiMode == UIModes::UIMODE_PIANO      ? PianoKey::KEY_PIANO
                                   : uiMode == UIModes::UIMODE_TROMPETA ? PianoKey::KEY_TROMPETA
                                                                        : PianoKey::KEY_GUITARRA;
            if (!Keyboard(lastUIMode_)) {
                Show(Piano);
                Show(Canciones);
                Show(Instrumentos);
            }
            break;
        case UIModes::UIMODE_PLATILLOS:
        case UIModes::UIMODE_TAMBOR:
            PianoKey::Instrument =
                uiMode == UIModes::UIMODE_PLATILLOS ? PianoKey::KEY_PLATILLOS : PianoKey::KEY_TAMBOR;
            if (!Percussion(lastUIMode_)) {
                Show(Percusion);
                Show(Instrumentos);
            }
            break;
        case UIModes::UIMODE_ANIMALS:
            // The cards come once the instrument in his hands has been put down.
            if (Keyboard(lastUIMode_) || Percussion(lastUIMode_)) {
                if (AnimationCtrl* character = AnimationCtrl::instance.get()) {
                    character->uiChanged.RemoveListener(this, &PlayMenu::ShowAnimals);
                    character->uiChanged.AddListener(this, &PlayMenu::ShowAnimals);
                }
            } else {
                ShowAnimals();
            }
            break;
        case UIModes::UIMODE_BAILE: ShowDances(); break;
        default: break;
    }
    lastUIMode_ = uiMode;
    ModeChanged.Raise(uiMode);
}

void PlayMenu::GotoParentalControl() {
    if (CheckParental* g = gate.get()) g->show();
}

void PlayMenu::CloseParentalControl() {
    if (CheckParental* g = gate.get()) g->gameObject().SetActive(false);
}

void PlayMenu::LeaveKeyboard(UIModes next) {
    if (Keyboard(next)) return;
    Hide(Piano);
    Hide(Canciones);
    if (!Percussion(next)) Hide(Instrumentos);
}

void PlayMenu::LeavePercussion(UIModes next) {
    if (Percussion(next)) return;
    Hide(Percusion);
    if (!Keyboard(next)) Hide(Instrumentos);
}

void PlayMenu::HideAll() {
    HideAnimals();
    Hide(Instrumentos);
    Hide(Canciones);
    Hide(Piano);
    Hide(Percusion);
    HideDances();
}

void PlayMenu::ShowAnimals() {
    if (AnimationCtrl* character = AnimationCtrl::instance.get())
        character->uiChanged.RemoveListener(this, &PlayMenu::ShowAnimals);
    Show(Animales);
}

void PlayMenu::HideAnimals() {
    // A pick made before the instrument was down no longer brings the cards.
    if (AnimationCtrl* character = AnimationCtrl::instance.get())
        character->uiChanged.RemoveListener(this, &PlayMenu::ShowAnimals);
    Hide(Animales);
}

void PlayMenu::ShowDances() {
    if (auto* bank = SoundManager::SoundBank::instance.get()) bank->DancePlayLoop(0);
    Show(Bailes);
}

void PlayMenu::HideDances() {
    if (SoundManager::UISound* music = danceLoop.get()) music->StopAll();
    Hide(Bailes);
}

void PlayMenu::Show(const Ref<UIPositionTween>& panel) {
    if (UIPositionTween* tween = panel.get()) tween->PlayTween(false);
}

void PlayMenu::Hide(const Ref<UIPositionTween>& panel) {
    if (UIPositionTween* tween = panel.get()) tween->ReverseTween(false);
}

}  // namespace tuvik
