#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tuvik {
class AudioClip;
}

namespace tuvik::SoundManager {

// Finds a clip by its asset name; null when there is none.
using ClipResolver = std::function<std::shared_ptr<AudioClip>(std::string_view name)>;

// A numbered list of clips that are the same in every language.
struct SoundsData {
    struct soundInfo {
        std::string name;  // a label for whoever edits the list
        std::shared_ptr<AudioClip> audio;
    };
    std::vector<soundInfo> sounds;
    // Set in a table of long clips (the dances' music, megabytes each) that are found by their names
    // each time one is asked for instead of being held from the load on: one is in memory only while
    // it plays. Its entries' `audio` stay null; `onPlayNames` are their clips' names.
    ClipResolver findOnPlay;
    std::vector<std::string> onPlayNames;

    std::shared_ptr<AudioClip> getAudioClip(int index) const;

    // {"sounds": [{"name": "...", "audio": "clip name"}, ...]}, and "findOnPlay": true for a table
    // whose clips `clips` finds when they are asked for; a clip that cannot be found
    // leaves its slot empty (silent), since the numbering must not shift.
    static std::optional<SoundsData> FromJson(std::string_view json, const ClipResolver& clips, std::string& problem);
};

// Voice lines by string id, recorded once per language.
struct TrSoundsData {
    static constexpr std::string_view no_language = "unknown";

    struct AudioEntry {
        std::string stringId;
        std::shared_ptr<AudioClip> voice;
    };
    struct Narration {
        std::string languageId;
        std::vector<AudioEntry> narrations;
    };

    std::string useLanguage;  // empty: the app's language; a code: always that one; "unknown": none
    std::vector<Narration> voicesCollection;

    std::shared_ptr<AudioClip> getAudioClip(std::string_view id) const;

    // {"useLanguage": "", "voicesCollection": [{"languageId": "en", "narrations":
    //  [{"stringId": "...", "voice": "clip name"}]}]}
    static std::optional<TrSoundsData> FromJson(std::string_view json, const ClipResolver& clips, std::string& problem);
};

}  // namespace tuvik::SoundManager
