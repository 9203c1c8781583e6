#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace tuvik {
class AudioClip;
}

namespace tuvik::SoundManager {

// Clips by asset name: "clips/laugh" is <assets folder>/clips/laugh.wav, or, when the assets folder
// has no such file, <generated folder>/clips/laugh.wav (Assets::Locate); read whole into memory on first use and
// shared for as long as anything holds it (once let go, the next use reads it anew). Any thread may
// ask (a scene's preparation warms the store on its worker).
namespace ClipStore {

// Clips are short effects and voice lines; anything holding more samples is refused before it is
// read (about six minutes of 44.1 kHz stereo).
inline constexpr long long kMaxSamples = 1LL << 25;

// The clip of that name, its AudioClip named after the asset. Null when the name is refused, the
// file is absent from both folders or is not a readable mono or stereo WAV file: that gives one error line, the first
// time only, since a table names a clip again on every load.
std::shared_ptr<AudioClip> Get(std::string_view name);

// For tests and tools: from now on `name` resolves to `clip` (null: to none, silently), whatever
// the folder holds. Registrations and loaded clips are process state ("ClipStore").
void Register(std::string name, std::shared_ptr<AudioClip> clip);

}  // namespace ClipStore
}  // namespace tuvik::SoundManager
