#include "activities/Piano.h"

#include "activities/PianoKey.h"
#include "activities/SongData.h"
#include "character/AnimationCtrl.h"
#include "platform/core/Time.h"

namespace tuvik {

void Piano::PlaySong(int index) {
    for (const auto& key : pianoKeys)
        if (auto* k = key.get()) k->AutoStop();
    if (song_) StopRoutine(song_);
    song_ = 0;
    if (auto* character = AnimationCtrl::instance.get()) character->StopInstrument();
    if (index >= 0) song_ = StartRoutine(SongRoutine(index));
}

void Piano::TestPlay() { PlaySong(0); }

Routine Piano::SongRoutine(int index) {
    if (index >= static_cast<int>(songs.size()) || !songs[static_cast<std::size_t>(index)]) co_return;
    // Held here: the scene may change the list while the song plays.
    const std::shared_ptr<const SongData> song = songs[static_cast<std::size_t>(index)];
    const auto& commands = song->KeyCommands;
    double songTime = 0;
    std::size_t next = 0;
    while (next < commands.size()) {
        songTime += time().deltaTime;
        const NoteCommand& command = commands[next];
        if (songTime > command.timeStamp / 120.0) {
            const bool known = command.keyNote >= 0 && command.keyNote < static_cast<int>(pianoKeys.size());
            PianoKey* key = known ? pianoKeys[static_cast<std::size_t>(command.keyNote)].get() : nullptr;
            if (!key) co_return;
            if (command.isOn) {
                key->AutoPlay();
                if (auto* character = AnimationCtrl::instance.get()) character->PlayInstrument();
            } else {
                key->AutoStop();
            }
            CommandFired.Raise({index, static_cast<int>(next), command.keyNote, command.isOn});
            if (++next == commands.size()) {
                next = 0;
                songTime = 0;
            }
        }
        co_await NextFrame{};
    }
}

}  // namespace tuvik
