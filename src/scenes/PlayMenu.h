#pragma once
#include "character/AnimationCtrl.h"
#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"

namespace tuvik {

class CheckParental;
class ToggleGroup;
class UIPositionTween;
namespace SoundManager {
class UISound;
}

// The play screen's menu until the main screen has its own controller: a button per mode, and the
// panels each mode needs slid in and the others out with their tweens. A mode change silences his
// lines, hands the mode to the character, stops a song that plays by itself and sets the keys'
// instrument; the animal cards wait for an instrument to be put down before they slide in.
class PlayMenu : public Component {
public:
    // The panels' slides.
    Ref<UIPositionTween> Instrumentos, Bailes, Canciones, Piano, Percusion, Animales;
    Ref<ToggleGroup> songList;
    Ref<SoundManager::UISound> danceLoop;  // the dance music, stopped when the dance list goes
    Ref<CheckParental> gate;

    // Raised with each new mode.
    Notification<UIModes> ModeChanged;

    void SetUIMode(UIModes uiMode);
    // The parental gate: a new question each time.
    void GotoParentalControl();
    void CloseParentalControl();

    UIModes LastUIMode() const { return lastUIMode_; }
    // "home", "piano", "trumpet", "cymbals", "guitar", "drum", "animals", "dances"; "none" for any
    // other value.
    static const char* ModeName(UIModes mode);

protected:
    void Start() override;

private:
    void LeaveKeyboard(UIModes next);
    void LeavePercussion(UIModes next);
    void HideAll();
    void ShowAnimals();
    void HideAnimals();
    void ShowDances();
    void HideDances();
    static void Show(const Ref<UIPositionTween>& panel);
    static void Hide(const Ref<UIPositionTween>& panel);

    UIModes lastUIMode_ = UIModes::UIMODE_NULL;
};

}  // namespace tuvik
