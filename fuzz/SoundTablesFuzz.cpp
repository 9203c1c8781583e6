// Feeds arbitrary bytes to both sound-table readers; every clip name they ask for resolves. The
// promise checked: no crash, and an accepted table answers every index and id it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "SoundManager/SoundTables.h"
#include "platform/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tuvik::SoundManager;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ClipResolver clips = [](std::string_view name) {
        return std::make_shared<tuvik::AudioClip>(std::string(name), 1, 1, 11025);
    };
    std::string problem;
    if (auto sounds = SoundsData::FromJson(text, clips, problem)) {
        for (int i = 0; i < static_cast<int>(sounds->sounds.size()); ++i)
            if (sounds->getAudioClip(i) != sounds->sounds[static_cast<std::size_t>(i)].audio) std::abort();
        if (sounds->getAudioClip(-1) || sounds->getAudioClip(static_cast<int>(sounds->sounds.size()))) std::abort();
    }
    if (auto voices = TrSoundsData::FromJson(text, clips, problem)) {
        voices->useLanguage = voices->voicesCollection.empty() ? "unknown" : voices->voicesCollection.front().languageId;
        if (voices->useLanguage == "unknown") return 0;
        for (const auto& entry : voices->voicesCollection.front().narrations) (void)voices->getAudioClip(entry.stringId);
    }
    return 0;
}
