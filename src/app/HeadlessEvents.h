#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "mainscreen/Main.h"

namespace tuvik {

class Animales;
class Animator;
struct FlipBookFrameEvent;
class AudioSource;
class CheckParental;
class Piano;
class PianoKey;
class Main;
class EventLog;
class PhysicsRaycaster;
class ScriptedAdSdk;
class TalkListen;
struct AnimatorParameterEvent;
struct AnimatorStateEvent;
struct PianoKeySound;
struct PianoSongCommand;
struct TweenCallEvent;

// Writes what happens in a headless run as events, one compact JSON object a line with "frame",
// "time" and "event". As a component it hears the notifications (the character's animator, the
// listen-and-repeat cycle); at the end of every frame it notes the states that changed during the
// frame (touches, talking, mute), the calls into the ad SDK and the log lines.
class HeadlessEvents : public Component {
public:
    struct Watched {
        Ref<Animator> animator;
        Ref<TalkListen> talk;
        Ref<PhysicsRaycaster> raycaster;
        Ref<AudioSource> muteProbe;      // a player of the sound manager: its mute is the app's
        const ScriptedAdSdk* ads = nullptr;
        Log::Capture* logs = nullptr;  // the run's log lines, taken and written as "log" events
        // The main screen: its mode changes and screens, keys and pads, songs, cards and gate.
        Ref<Main> main;
        std::vector<Ref<PianoKey>> keys;
        Ref<Piano> piano;
        Ref<Animales> cards;
        Ref<CheckParental> gate;
    };

    explicit HeadlessEvents(EventLog& log) : log_(log) {}
    // What to watch from now on; called again when the main scene has been made.
    void Watch(Watched watched);

    // An event of this frame, for callers that write their own ("log", "language", "sound").
    nlohmann::ordered_json Event(const char* name) const;
    void Write(const nlohmann::ordered_json& event);
    // Notes the states that changed since the last call; called at the end of every frame.
    void EndOfFrame();

    void OnParameter(const AnimatorParameterEvent& event);
    void OnState(const AnimatorStateEvent& event);
    void OnStartCalibrating();
    void OnStopCalibrating();
    void OnStartListening();
    void OnStopListening();
    void OnStartSpeaking();
    void OnStopSpeaking();
    void OnTween(const TweenCallEvent& call);
    void OnFlipBookFrame(const FlipBookFrameEvent& shown);
    void OnMode(Main::UIModes mode);
    void OnKey(const PianoKeySound& sound);
    void OnNote(const PianoSongCommand& command);
    void OnCards();
    void OnGateAsked();
    void OnGateRight();
    void OnGateWrong();

private:
    void NoteQuit();

    EventLog& log_;
    Watched watched_;
    std::optional<bool> touches_, talk_, mute_, banner_, info_, gateScreen_, market_;
    bool quit_ = false;
    std::size_t adCalls_ = 0;
    std::optional<nlohmann::ordered_json> speaking_;  // written once the playback position is set
};

// Calls HeadlessEvents::EndOfFrame in the render slot, the last of the frame.
class HeadlessEventsAtEndOfFrame final : public FrameSystem {
public:
    explicit HeadlessEventsAtEndOfFrame(HeadlessEvents& events) : events_(&events) {}
    void Render(const Time&) override {
        if (auto* events = events_.get()) events->EndOfFrame();
    }

private:
    Ref<HeadlessEvents> events_;
};

}  // namespace tuvik
