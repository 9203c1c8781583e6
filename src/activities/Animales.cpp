#include "activities/Animales.h"

#include <string>

#include <glm/gtc/quaternion.hpp>

#include "SoundManager/SoundBank.h"
#include "character/AnimationCtrl.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "sprites/FlipBookBurst.h"
#include "tweens/UIRotationTween.h"

namespace tuvik {

namespace {
constexpr std::size_t kCards = 3;

AnimationCtrl* Character() {
    AnimationCtrl* character = AnimationCtrl::instance.get();
    if (!character) Log::Error("Animales: there is no character controller");
    return character;
}

SoundManager::SoundBank* Bank() {
    SoundManager::SoundBank* bank = SoundManager::SoundBank::instance.get();
    if (!bank) Log::Error("Animales: there is no sound bank, the animal is not heard");
    return bank;
}

}  // namespace

bool Animales::Configured() const {
    const std::string at = "Animales on \"" + gameObject().name() + "\": ";
    if (AnimalsImg.size() < 3) {
        Log::Error(at + std::to_string(AnimalsImg.size()) + " animals, the game needs at least 3");
        return false;
    }
    if (AnimalsCards.size() != kCards || Buttons.size() != kCards || BackSideCardTween.size() != kCards ||
        FaceSideCard.size() != kCards) {
        Log::Error(at + "the game needs 3 cards, each with a button, a face and a back (has " +
                   std::to_string(AnimalsCards.size()) + " cards, " + std::to_string(Buttons.size()) + " buttons, " +
                   std::to_string(FaceSideCard.size()) + " faces, " + std::to_string(BackSideCardTween.size()) +
                   " backs)");
        return false;
    }
    return true;
}

void Animales::NewGame() {
    StopAwaiting(&Animales::NewGame);
    if (!inMode_ || !Configured()) return;
    AnimalIndex = Random::Range(0, static_cast<int>(AnimalsImg.size()));
    SetButtonsInteractable(false);
    if (AnimationCtrl* character = Character()) character->SetAnimalIndex(AnimalIndex);
    ShowAnimal();
}

void Animales::Replay() {
    // Only an open question is asked again: during the imitation it is being asked, and during the
    // cheering the next game is on its way, whose deal would come at once.
    if (phase_ != Phase::Answering) return;
    ShowAnimal();
}

void Animales::ShowAnimal() {
    phase_ = Phase::ShowingAnimal;
    SetButtonsInteractable(false);
    // Cards still turning (just dealt) would go on and open again over the reset.
    TweenSystem& tweens = TweenSystem::Of(engine());
    for (const auto& back : BackSideCardTween)
        if (UIRotationTween* tween = back.get()) {
            tweens.Stop(tween->gameObject());
            tween->gameObject().transform().localRotation = EulerRotation(BackCardResetRotation);
        }
    for (const auto& face : FaceSideCard)
        if (GameObject* side = face.get()) {
            tweens.Stop(*side);
            side->transform().localRotation = EulerRotation(FaceCardResetRotation);
        }
    if (AnimationCtrl* character = Character()) character->PlayAnimal();
    Await(&Animales::SetGameReady);
    if (SoundManager::SoundBank* bank = Bank()) bank->AnimalPlay(AnimalIndex);
}

void Animales::SetGameReady() {
    StopAwaiting(&Animales::SetGameReady);
    if (!Configured() || AnimalIndex < 0) return;
    const int n = static_cast<int>(AnimalsImg.size());
    CorrectCardIdx = Random::Range(0, 3);
    const int a = Random::Range(1, n - 1), b = Random::Range(1, n - 1);
    const int w1 = (AnimalIndex + a) % n;
    int w2 = (AnimalIndex + b) % n;
    if (w2 == w1) w2 = (AnimalIndex + 1) % n != w1 ? (AnimalIndex + 1) % n : (AnimalIndex + 2) % n;
    cardAnimals_[static_cast<std::size_t>(CorrectCardIdx)] = AnimalIndex;
    cardAnimals_[static_cast<std::size_t>((CorrectCardIdx + 1) % 3)] = w1;
    cardAnimals_[static_cast<std::size_t>((CorrectCardIdx + 2) % 3)] = w2;
    for (std::size_t card = 0; card < kCards; ++card)
        if (Image* face = AnimalsCards[card].get())
            face->SetSprite(AnimalsImg[static_cast<std::size_t>(cardAnimals_[card])]);
    for (const auto& back : BackSideCardTween)
        if (UIRotationTween* tween = back.get()) tween->PlayTween(true);
    SetButtonsInteractable(true);
    phase_ = Phase::Answering;
    CardsDealt.Raise();
}

void Animales::CardClicked(int cardIndex) {
    // Only an open question takes an answer: a second tap on the right card during the cheering
    // would otherwise start a second game beside the first.
    if (phase_ != Phase::Answering) return;
    const bool right = cardIndex == CorrectCardIdx;
    SoundManager::SoundBank* bank = Bank();
    if (right) {
        if (bank) bank->AnimalSuccess();
        Celebrate(cardIndex);
        Await(&Animales::NewGame);
        phase_ = Phase::Cheering;
        Won.Raise();
    } else if (bank) {
        bank->AnimalFail();
    }
    if (AnimationCtrl* character = Character()) character->PlayAnimalResult(right);
}

void Animales::Celebrate(int cardIndex) {
    FlipBookBurst* sparkles = Sparkles.get();
    if (!sparkles) return;
    const Button* card = Buttons[static_cast<std::size_t>(cardIndex)].get();
    const RectTransform* over = card ? card->gameObject().GetComponent<RectTransform>() : nullptr;
    if (auto* rect = sparkles->gameObject().GetComponent<RectTransform>(); rect && over)
        rect->SetCanvasPivot(over->canvasRect().center());
    sparkles->Play();
}

void Animales::ModeChanged(UIModes mode) {
    inMode_ = mode == UIModes::UIMODE_ANIMALS;
    if (!inMode_) DropTheGame();
}

void Animales::OnDisable() { DropTheGame(); }

void Animales::DropTheGame() {
    StopAwaiting(&Animales::SetGameReady);
    StopAwaiting(&Animales::NewGame);
    phase_ = Phase::Idle;
}

void Animales::SetButtonsInteractable(bool on) {
    for (const auto& button : Buttons)
        if (Button* b = button.get()) b->interactable = on;
}

void Animales::Await(void (Animales::*listener)()) {
    if (AnimationCtrl* character = AnimationCtrl::instance.get()) {
        character->AnimalPlayEnded.RemoveListener(this, listener);
        character->AnimalPlayEnded.AddListener(this, listener);
    }
}

void Animales::StopAwaiting(void (Animales::*listener)()) {
    if (AnimationCtrl* character = AnimationCtrl::instance.get()) character->AnimalPlayEnded.RemoveListener(this, listener);
}

}  // namespace tuvik
