#pragma once
#include <array>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "mainscreen/Main.h"
#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"

namespace tuvik {

class Button;
class FlipBookBurst;
class GameObject;
class Image;
class UIRotationTween;
struct Sprite;

// The animal-card game: Tuvik imitates an animal while its call sounds, then three cards turn
// over and the child touches the one with that animal. A right answer is cheered, sparkles burst
// over its card and, once the cheering has ended, a new game starts; a wrong one is consoled and the
// cards stay open.
class Animales : public Component {
public:
    std::vector<std::shared_ptr<const Sprite>> AnimalsImg;  // an animal's number is its place here
    std::vector<Ref<Button>> Buttons;                       // card n calls CardClicked(n)
    std::vector<Ref<Image>> AnimalsCards;                   // each card's face picture
    std::vector<Ref<UIRotationTween>> BackSideCardTween;
    std::vector<Ref<GameObject>> FaceSideCard;
    Ref<FlipBookBurst> Sparkles;  // played over the card of a right answer
    int AnimalIndex = -1;
    int CorrectCardIdx = -1;
    glm::vec3 FaceCardResetRotation{0.0f, 90.0f, 0.0f};  // Euler degrees: edge-on
    glm::vec3 BackCardResetRotation{0.0f, 0.0f, 0.0f};

    // Raised when the cards are dealt; cardAnimals() then says which animal each card shows.
    Notification<> CardsDealt;
    // Raised when the child picks the right card.
    Notification<> Won;

    // Starts a game, in the animals mode only: the cards' slide may end after the mode was left.
    void NewGame();
    void Replay();
    void SetGameReady();
    void CardClicked(int cardIndex);
    // The main screen's mode: leaving the animals mode drops whatever the game was waiting for.
    void ModeChanged(UIModes mode);

    enum class Phase { Idle, ShowingAnimal, Answering, Cheering };
    Phase phase() const { return phase_; }
    const std::array<int, 3>& cardAnimals() const { return cardAnimals_; }

protected:
    // Hidden, it leaves no game waiting for the character: the next visit starts afresh with NewGame.
    void OnDisable() override;

private:
    void DropTheGame();
    // Closes the cards and has the character imitate the animal, its call sounding.
    void ShowAnimal();
    // The game needs at least three animals and exactly three cards, each with its button, face
    // and back; anything else is a configuration error, logged once a call, and no game.
    bool Configured() const;
    void SetButtonsInteractable(bool on);
    // The sparkles burst over the card picked.
    void Celebrate(int cardIndex);
    // One-shot listeners of the character's AnimalPlayEnded, each added at most once.
    void Await(void (Animales::*listener)());
    void StopAwaiting(void (Animales::*listener)());

    Phase phase_ = Phase::Idle;
    bool inMode_ = false;
    std::array<int, 3> cardAnimals_{-1, -1, -1};
};

}  // namespace tuvik
