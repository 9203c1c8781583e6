#include "SoundManager/ClipStore.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>
#include <optional>
#include <vector>

#include "platform/assets/Assets.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/core/SharedCache.h"

namespace tuvik::SoundManager::ClipStore {
namespace {

// What the store knows of a name: a registered clip, or one read from its file, or that it cannot be
// had (so that a clip missing from a table is reported once however often the table is loaded, by
// whichever thread asks first). A clip read from a file is shared only while something holds it:
// the tables hold theirs for good, and a long one played straight from a table's name (the dances'
// music) goes once its player lets it go, to be read anew when it is played again.
struct Known {
    std::shared_ptr<AudioClip> registered;  // or null: registered as none, or missing
    std::weak_ptr<AudioClip> read;
    bool fromFile = false;
};

SharedCache<Known>& Store() {
    static SharedCache<Known> known;
    return known;
}

ProcessStateReset resetKnown{"ClipStore", ResetStage::Records, [] { Store().Clear(); }};

// The file in the assets folder, or the generated one when only that folder has it; absent from
// both, the error names both. The name has been checked.
std::filesystem::path Locate(const std::string& name) {
    if (auto file = Assets::Locate(name, ".wav"); file && file.value()) return *file.value();
    const std::string own = (Assets::Folder() / (name + ".wav")).string();
    const std::string generated = (Assets::GeneratedFolder() / (name + ".wav")).string();
    throw WavError("cannot open " + own + " nor " + generated + ": there is no such file");
}

template <class Sample>
std::shared_ptr<AudioClip> ReadSamples(WavReader& reader, const std::string& name, const std::function<void()>& tooLong) {
    const int channels = reader.format().channels;
    std::vector<Sample> samples;
    samples.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(reader.format().frames * channels, 0, kMaxSamples)));
    std::vector<float> block(std::size_t{4096} * static_cast<std::size_t>(channels));
    while (const std::size_t frames = reader.Read(block)) {
        const std::size_t count = frames * static_cast<std::size_t>(channels);
        if (samples.size() + count > static_cast<std::size_t>(kMaxSamples)) tooLong();
        for (std::size_t i = 0; i < count; ++i) {
            if constexpr (std::is_same_v<Sample, float>)
                samples.push_back(block[i]);
            else
                samples.push_back(static_cast<std::int16_t>(std::lround(block[i] * 32768.0f)));
        }
    }
    if (samples.empty()) throw WavError(reader.name() + ": it holds no samples");
    return std::make_shared<AudioClip>(name, channels, reader.format().sampleRate, std::move(samples));
}

// The clip, or a WavError naming the file and the problem.
std::shared_ptr<AudioClip> Read(const std::string& name) {
    WavReader reader = WavReader::Open(Locate(name));
    const WavFormat& format = reader.format();
    const auto fail = [&](const std::string& problem) { throw WavError(reader.name() + ": " + problem); };
    if (format.channels > 2) fail("it has " + std::to_string(format.channels) + " channels; a clip is mono or stereo");
    const auto tooLong = [&] { fail("it holds more than " + std::to_string(kMaxSamples) + " samples"); };
    if (format.frames * format.channels > kMaxSamples) tooLong();

    // A file of 16 bits or fewer is kept in 16 bits, which give back exactly the floats its reader
    // makes of it, in half the memory.
    return !format.isFloat && format.bitsPerSample <= 16 ? ReadSamples<std::int16_t>(reader, name, tooLong)
                                                         : ReadSamples<float>(reader, name, tooLong);
}

}  // namespace

std::shared_ptr<AudioClip> Get(std::string_view name) {
    std::shared_ptr<AudioClip> made;  // kept alive here until it is returned
    const auto make = [&]() -> Known {
        // Clip names come from tables, which are data: one that could reach outside the assets
        // folder is refused, by the rules asset names follow.
        if (auto named = Assets::CheckName(name); !named) {
            Log::Error(named.error());
            return {};
        }
        try {
            made = Read(std::string(name));
        } catch (const WavError& e) {
            Log::Error("cannot load clip \"" + std::string(name) + "\": " + e.what());
            return {};
        }
        return {.registered = nullptr, .read = made, .fromFile = true};
    };
    for (;;) {
        const Known known = Store().Get(name, make);
        if (!known.fromFile) return known.registered;
        if (auto clip = known.read.lock()) return clip;
        // Let go since it was read: read it anew (a clip this call reads is held by `made`, so the
        // next round ends).
        Store().Forget(name);
    }
}

void Register(std::string name, std::shared_ptr<AudioClip> clip) {
    Store().Set(std::move(name), {.registered = std::move(clip), .read = {}, .fromFile = false});
}

}  // namespace tuvik::SoundManager::ClipStore
