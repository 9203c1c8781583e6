#include "platform/backends/sdl/OpenAlOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

namespace tuvik {
namespace {
constexpr int kRate = AudioSystem::kOutputRate;
constexpr int kCushionFrames = static_cast<int>(OpenAlOutput::kCushionSeconds * kRate);
constexpr int kSlackFrames = static_cast<int>(OpenAlOutput::kSlackSeconds * kRate);
}  // namespace

struct OpenAlOutput::Device {
    struct Queued {
        ALuint buffer;
        int frames;
    };

    ~Device() {
        if (context) {
            alcMakeContextCurrent(context);
            if (source) alDeleteSources(1, &source);  // lets go of its queue
            for (const auto& q : queued) spare.push_back(q.buffer);
            if (!spare.empty()) alDeleteBuffers(static_cast<ALsizei>(spare.size()), spare.data());
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    // Opens the default device with one source on it; the reason when it cannot.
    std::string Open() {
        device = alcOpenDevice(nullptr);
        if (!device) return "cannot open the default sound device";
        const std::string name = alcGetString(device, ALC_DEVICE_SPECIFIER);
        context = alcCreateContext(device, nullptr);
        if (!context || alcMakeContextCurrent(context) != ALC_TRUE)
            return "cannot start OpenAL on \"" + name + "\"";
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            source = 0;
            return "cannot create a sound source on \"" + name + "\"";
        }
        // The mix is already the stereo picture: no panning of its two channels.
        if (alIsExtensionPresent("AL_SOFT_direct_channels")) alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        return {};
    }

    // OpenAL's calls go to the thread's current context, which anyone else using OpenAL may change.
    void Use() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    // False once the device has failed (a sound card unplugged, a write that did not go through).
    bool Connected() const {
        ALCint connected = ALC_TRUE;
        if (alcIsExtensionPresent(device, "ALC_EXT_disconnect"))
            alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
        return connected == ALC_TRUE;
    }

    bool Playing() const {
        ALint state = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    // Takes back the buffers the source has finished (all of them once it has stopped).
    void Reclaim() {
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        if (processed <= 0) return;
        const auto n = static_cast<std::size_t>(processed);
        const std::size_t old = spare.size();
        spare.resize(old + n);
        alSourceUnqueueBuffers(source, processed, spare.data() + old);
        queued.erase(queued.begin(), queued.begin() + static_cast<std::ptrdiff_t>(n));
    }

    // Where the source is in its queue, and the frames queued from there on.
    struct Position {
        int offset;
        int ahead;
    };
    Position Where() const {
        ALint offset = 0;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);  // from the first buffer still queued
        int total = 0;
        for (const auto& q : queued) total += q.frames;
        return {offset, std::max(0, total - offset)};
    }

    // Queues frames of interleaved stereo, or of silence when `stereo` is empty.
    void Queue(std::span<const float> stereo, int frames) {
        pcm.resize(static_cast<std::size_t>(frames) * 2);
        if (stereo.empty()) {
            std::fill(pcm.begin(), pcm.end(), std::int16_t{0});
        } else {
            std::transform(stereo.begin(), stereo.end(), pcm.begin(), [](float s) {
                return static_cast<std::int16_t>(std::lrint(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
            });
        }
        ALuint buffer = 0;
        if (spare.empty()) {
            alGenBuffers(1, &buffer);
        } else {
            buffer = spare.back();
            spare.pop_back();
        }
        alBufferData(buffer, AL_FORMAT_STEREO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), kRate);
        alSourceQueueBuffers(source, 1, &buffer);
        queued.push_back({buffer, frames});
    }

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint source = 0;
    std::vector<Queued> queued;  // the source's queue, oldest first
    std::vector<ALuint> spare;   // buffers ready for reuse
    std::vector<std::int16_t> pcm;
    bool started = false;
};

OpenAlOutput::OpenAlOutput() : device_(std::make_unique<Device>()) {
    if (const std::string reason = device_->Open(); !reason.empty()) {
        Log::Error("audio output: " + reason + "; the app runs silent");
        device_.reset();
    }
}

OpenAlOutput::~OpenAlOutput() {
    if (underruns_ > 0 || droppedFrames_ > 0) {
        Log::Info("audio output: underruns " + std::to_string(underruns_) + ", audio dropped " +
                  std::to_string(droppedFrames_ * 1000 / kRate) + " ms");
    }
}

void OpenAlOutput::Play(std::span<const float> stereo) {
    if (!device_ || stereo.size() < 2) return;
    Device& d = *device_;
    d.Use();
    const int frames = static_cast<int>(stereo.size() / 2);
    // The state before reclaiming: once the source has stopped, every buffer it holds is finished,
    // so none of them can be played twice by the restart.
    const bool playing = d.Playing();
    if (!playing && d.started && !d.Connected()) {
        Log::Error("audio output: the sound device stopped working; the app runs silent");
        device_.reset();
        return;
    }
    d.Reclaim();
    if (!playing) {
        if (d.started) ++underruns_;
        d.Queue({}, kCushionFrames);
    } else if (const auto at = d.Where(); at.ahead > kCushionFrames + kSlackFrames) {
        const int drop = at.ahead - kCushionFrames;
        alSourcei(d.source, AL_SAMPLE_OFFSET, at.offset + drop);
        droppedFrames_ += drop;
    }
    d.Queue(stereo.first(static_cast<std::size_t>(frames) * 2), frames);
    if (!playing) {
        alSourcePlay(d.source);
        d.started = true;
    }
}

double OpenAlOutput::queuedSeconds() const {
    if (!device_) return 0;
    device_->Use();
    if (!device_->Playing()) return 0;
    return static_cast<double>(device_->Where().ahead) / kRate;
}

double OpenAlOutput::droppedSeconds() const { return static_cast<double>(droppedFrames_) / kRate; }

}  // namespace tuvik
