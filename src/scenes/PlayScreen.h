#pragma once
#include "platform/core/Ref.h"

namespace tuvik {

class Animales;
class CheckParental;
class Piano;
class PlayMenu;
class Scene;
namespace SoundManager {
class UISound;
}

// The play screen's interface over Tuvik, composed in code as a scene editor would hold it: the
// menu of modes along the top, the parental gate's padlock, and the panels that slide in for each
// mode (the instrument bar, the keyboard with its song list, the percussion pads, the animal
// cards, the dance list), with the gate's popup over everything.
struct PlayScreen {
    Ref<PlayMenu> menu;
    Ref<Piano> piano;
    Ref<Animales> cards;
    Ref<CheckParental> gate;
};

// Objects a script names: "Mode-home" ... "Mode-dances", "Instrument-piano" ... "Instrument-drum",
// "Key0" ... "Key7", "Pad0" ... "Pad3", "Song0" ... "Song3", "Dance0" ... "Dance3", "Card0" ...
// "Card2", "Replay", "Gate", "Answer0" ... "Answer2", "GateClose". `danceLoop` is the sound bank's dance
// music.
PlayScreen BuildPlayScreen(Scene& scene, const Ref<SoundManager::UISound>& danceLoop);

}  // namespace tuvik
