#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tuvik {

// One step of a song the keyboard plays by itself.
struct NoteCommand {
    double timeStamp = 0;  // when it fires, in 1/120 s from the start of the song
    bool isOn = false;     // true: press the key (and play its note); false: release it
    int keyNote = 0;       // the key, an index into the keyboard's keys
};

// A song: its commands in the order in which they fire (the player never sorts them).
class SongData {
public:
    std::vector<NoteCommand> KeyCommands;

    // {"KeyCommands": [{"timeStamp": 0, "isOn": true, "keyNote": 0}, ...]}, every key of a command
    // given and no other: at least one command, times finite, not negative and never going back,
    // keys 0 to keyCount - 1. nullopt with `problem` naming the first fault.
    static std::optional<SongData> FromJson(std::string_view text, int keyCount, std::string& problem);

    // The song asset of that name; one that cannot be read or is refused gives one error line and a
    // song without commands, which the player refuses to play.
    static std::shared_ptr<const SongData> Load(std::string_view name, int keyCount);

    // The songs a list asset names ({"songs": ["songs/twinkle", ...]}), in its order, which is the
    // songs' numbering. A song that cannot be loaded keeps its place as a song without commands, so
    // the numbers of the others (and of the controls that choose them) do not shift. A list that
    // cannot be read is one error line and no songs.
    static std::vector<std::shared_ptr<const SongData>> LoadList(std::string_view name, int keyCount);
};

}  // namespace tuvik
