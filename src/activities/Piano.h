#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"

namespace tuvik {

class PianoKey;
class SongData;

// A command of a song that has just fired.
struct PianoSongCommand {
    int song;     // the song's number
    int index;    // the command's position in the song
    int keyNote;
    bool isOn;
};

// The melodic keyboard: its keys, and the songs it plays by itself, pressing the keys in time.
class Piano : public Component {
public:
    // Settings, set by the scene.
    std::vector<Ref<PianoKey>> pianoKeys;  // a song's keyNote indexes these
    std::vector<std::shared_ptr<const SongData>> songs;  // a song's number indexes these

    Notification<const PianoSongCommand&> CommandFired;

    // Stops the song in progress, if any, and with an index of 0 or more starts that song, which
    // repeats until it is stopped; -1 only stops (the songs panel reports -1 when none is chosen).
    void PlaySong(int index);
    void TestPlay();

private:
    // One step a frame: the song's time runs on, and the next command fires once the time has
    // passed its stamp, at most one a frame. An index outside the songs, a song without commands or
    // a command for a key the keyboard lacks ends it.
    Routine SongRoutine(int index);

    RoutineId song_ = 0;
};

}  // namespace tuvik
