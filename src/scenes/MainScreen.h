#pragma once
#include <functional>
#include <string>

#include "platform/core/Ref.h"

namespace tuvik {

class Animales;
class CheckParental;
class GameObject;
class Main;
class Piano;
class Scene;
class UIMicrophoneMain;
class UIVoiceLevel;

// The main screen's interface over Tuvik, composed in code as a scene editor would hold it: the
// main menu of four toggles, the info button, the microphone button and the padlock along the top;
// the panels each mode slides in (the instrument bar, the keyboard with its song list, the
// percussion pads, the animal cards, the dance list); and over everything the information screen,
// the parental gate and the market screen, each modal.
struct MainScreen {
    Ref<Main> main;
    Ref<Piano> piano;
    Ref<Animales> cards;
    Ref<CheckParental> gate;
    Ref<UIMicrophoneMain> microphone;
    Ref<UIVoiceLevel> voiceLevel;  // its listener is Tuvik's, which the main scene adds
};

// Objects a script names: "Menu-home", "Menu-instruments", "Menu-animals", "Menu-dances",
// "Instrument-piano" ... "Instrument-drum", "Key0" ... "Key7", "Pad0" ... "Pad3", "Song0" ...
// "Song3", "Dance0" ... "Dance3", "Card0" ... "Card2", "Replay", "Gate", "Info", "Microphone",
// "Answer0" ... "Answer2", "GateRetry", "GateClose", "InfoClose", "App1", "App2", "MarketClose", and the
// lists' arrows "SongsPrev", "SongsNext", "DancesPrev", "DancesNext" (shown only when a list has pages).
MainScreen BuildMainScreen(Scene& scene);

// A list as the main screen builds its songs and its dances: `count` items `pitch` units apart
// through the middle of `parent`, down it or along it, `across` units wide, showing `fit` of them and
// paging them one at a time with two arrows just beyond its ends, NAME"Prev" and NAME"Next", shown
// only when it holds more. The strip steps 150 units an item, so its view (NAME"View", over the strip
// NAME"Content") is laid out in those units and scaled to the pitch; `make` puts item i into its
// cell, whose units are `unit` of the parent's.
void SnapList(GameObject& parent, const std::string& name, bool vertical, int count, int fit, float pitch, float across,
              const std::function<void(GameObject& cell, int i, float unit)>& make);

}  // namespace tuvik
