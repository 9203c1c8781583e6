#include "platform/audio/AudioMixer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace tuvik {

namespace {

// Frames per streamed buffer. Smaller means fresher data when a clip is written while it plays;
// larger means fewer OpenAL calls (1.19 allocates a list node for every queued buffer).
constexpr int kChunkFrames = 256;
// Frames queued beyond what a Render consumes: OpenAL 1.19 resamplers read up to 24 frames ahead.
constexpr int kLookAheadFrames = 64;
constexpr float kMinPitch = 1.0f / 64.0f;
constexpr float kMaxPitch = 8.0f;

// Resamplers are named like "Linear" or "23rd order Sinc"; the best is the sinc of highest order.
int SincOrder(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name.find("sinc") == std::string::npos) return -1;
    int order = std::atoi(name.c_str());
    // Newer releases add cheaper "fast" variants of the same order.
    return name.find("fast") == std::string::npos ? 2 * order + 1 : 2 * order;
}

}  // namespace

struct AudioMixer::Impl {
    struct Queued {
        ALuint buffer;
        int clipStart;  // clip frame of the buffer's first frame
        int frames;
    };
    enum class State { Stopped, Playing, Paused };
    struct Voice {
        ALuint source = 0;
        std::shared_ptr<const AudioClip> clip;
        bool loop = false;
        float pitch = 1;
        State state = State::Stopped;
        bool sourceStarted = false;  // alSourcePlay happens in Render, once something is queued
        int cursor = 0;              // next clip frame to queue; the clip's length once all is queued
        std::vector<Queued> queue;   // mirrors the source's queue, oldest first
        double position = 0;         // seconds
    };

    // Makes the mixer's context current on this thread for one call and puts back whatever was.
    class Scope {
    public:
        explicit Scope(const Impl& mixer) : mixer_(mixer), previous_(mixer.getThreadContext()) {
            if (previous_ != mixer_.context) mixer_.setThreadContext(mixer_.context);
        }
        ~Scope() {
            if (previous_ != mixer_.context) mixer_.setThreadContext(previous_);
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const Impl& mixer_;
        ALCcontext* previous_;
    };

    explicit Impl(int rate);
    ~Impl();

    Voice* Find(VoiceId id) {
        auto it = voices.find(id);
        return it == voices.end() ? nullptr : &it->second;
    }
    const Voice* Find(VoiceId id) const {
        auto it = voices.find(id);
        return it == voices.end() ? nullptr : &it->second;
    }

    void Reset(Voice& voice);
    void Feed(Voice& voice, int outputFrames);
    void Settle(Voice& voice);
    ALuint TakeBuffer();

    int outputRate;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    PFNALCSETTHREADCONTEXTPROC setThreadContext = nullptr;
    PFNALCGETTHREADCONTEXTPROC getThreadContext = nullptr;
    LPALGETSOURCEDSOFT getSourced = nullptr;
    ALint resampler = -1;
    std::string resamplerName = "default";

    std::map<VoiceId, Voice> voices;
    VoiceId nextId = 1;
    std::vector<ALuint> freeBuffers;
    std::vector<ALuint> allBuffers;
    std::vector<float> chunk = std::vector<float>(2 * kChunkFrames);
    std::vector<float> output;
};

AudioMixer::Impl::Impl(int rate) : outputRate(rate) {
    if (rate <= 0) throw std::invalid_argument("audio mixer: output rate must be above 0 Hz");
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        throw std::runtime_error("audio mixer: OpenAL has no loopback device (ALC_SOFT_loopback)");
    if (!alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context"))
        throw std::runtime_error("audio mixer: OpenAL has no thread-local contexts (ALC_EXT_thread_local_context)");
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    setThreadContext = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
    getThreadContext = reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
    if (!openLoopback || !formatSupported || !renderSamples || !setThreadContext || !getThreadContext)
        throw std::runtime_error("audio mixer: OpenAL lists ALC_SOFT_loopback but lacks its functions");

    device = openLoopback(nullptr);
    if (!device) throw std::runtime_error("audio mixer: OpenAL could not open a loopback device");
    if (!formatSupported(device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        throw std::runtime_error("audio mixer: the OpenAL loopback device cannot render stereo float at " +
                                 std::to_string(rate) + " Hz");
    }
    // No HRTF and no limiter: a voice's gain must come out as exactly its gain.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                                 0};
    context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        throw std::runtime_error("audio mixer: OpenAL could not create a context on the loopback device");
    }
    ALCint hrtf = ALC_FALSE;
    alcGetIntegerv(device, ALC_HRTF_SOFT, 1, &hrtf);
    if (hrtf) Log::Error("audio mixer: the OpenAL configuration turns HRTF on; every voice is filtered");

    Scope scope(*this);
    std::string missing;
    for (const char* extension : {"AL_EXT_FLOAT32", "AL_SOFT_source_latency", "AL_SOFT_direct_channels"})
        if (!alIsExtensionPresent(extension)) missing += std::string(missing.empty() ? "" : ", ") + extension;
    getSourced = reinterpret_cast<LPALGETSOURCEDSOFT>(alGetProcAddress("alGetSourcedSOFT"));
    if (!missing.empty() || !getSourced) {
        setThreadContext(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        throw std::runtime_error("audio mixer: OpenAL lacks " + (missing.empty() ? "alGetSourcedSOFT" : missing));
    }
    alDistanceModel(AL_NONE);

    if (alIsExtensionPresent("AL_SOFT_source_resampler")) {
        auto nameOf = reinterpret_cast<LPALGETSTRINGISOFT>(alGetProcAddress("alGetStringiSOFT"));
        ALint count = nameOf ? alGetInteger(AL_NUM_RESAMPLERS_SOFT) : 0;
        int best = -1;
        for (ALint i = 0; i < count; ++i) {
            const ALchar* name = nameOf(AL_RESAMPLER_NAME_SOFT, i);
            int order = name ? SincOrder(name) : -1;
            if (order > best) {
                best = order;
                resampler = i;
                resamplerName = name;
            }
        }
    }
    if (resampler < 0)
        Log::Error("audio mixer: OpenAL offers no sinc resampler (AL_SOFT_source_resampler); "
                   "pitched sounds will have audible images");
}

AudioMixer::Impl::~Impl() {
    {
        Scope scope(*this);
        for (auto& [id, voice] : voices) {
            alSourceStop(voice.source);
            alSourcei(voice.source, AL_BUFFER, 0);
            alDeleteSources(1, &voice.source);
        }
        if (!allBuffers.empty()) alDeleteBuffers(static_cast<ALsizei>(allBuffers.size()), allBuffers.data());
    }
    alcDestroyContext(context);
    alcCloseDevice(device);
}

ALuint AudioMixer::Impl::TakeBuffer() {
    if (!freeBuffers.empty()) {
        ALuint buffer = freeBuffers.back();
        freeBuffers.pop_back();
        return buffer;
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    allBuffers.push_back(buffer);
    freeBuffers.reserve(allBuffers.size());
    return buffer;
}

void AudioMixer::Impl::Reset(Voice& voice) {
    alSourceStop(voice.source);
    alSourcei(voice.source, AL_BUFFER, 0);  // empties the queue of a stopped source
    for (const Queued& queued : voice.queue) freeBuffers.push_back(queued.buffer);
    voice.queue.clear();
    voice.state = State::Stopped;
    voice.sourceStarted = false;
    voice.cursor = 0;
    voice.position = 0;
}

void AudioMixer::Impl::Feed(Voice& voice, int outputFrames) {
    const AudioClip& clip = *voice.clip;
    const int length = clip.samples();
    const int channels = clip.channels();
    double queuedAhead = 0;
    for (const Queued& queued : voice.queue) queuedAhead += queued.frames;
    if (voice.sourceStarted) {
        double offset = 0;
        getSourced(voice.source, AL_SAMPLE_OFFSET, &offset);
        queuedAhead -= offset;
    }
    const double needed = static_cast<double>(outputFrames) * voice.pitch * clip.frequency() / outputRate +
                          kLookAheadFrames;
    while (queuedAhead < needed) {
        if (voice.loop && voice.cursor >= length) voice.cursor = 0;
        const int frames = voice.loop ? kChunkFrames : std::min(kChunkFrames, length - voice.cursor);
        if (frames <= 0) break;  // the whole clip is queued; the source plays out what it has
        clip.GetData(std::span<float>(chunk.data(), static_cast<std::size_t>(frames * channels)), voice.cursor);
        // Mono goes out as two equal channels: OpenAL would pan it to the centre at -4.5 dB a side.
        if (channels == 1)
            for (int i = frames - 1; i >= 0; --i) chunk[2 * i] = chunk[2 * i + 1] = chunk[i];
        ALuint buffer = TakeBuffer();
        alBufferData(buffer, AL_FORMAT_STEREO_FLOAT32, chunk.data(), frames * 2 * static_cast<ALsizei>(sizeof(float)),
                     clip.frequency());
        alSourceQueueBuffers(voice.source, 1, &buffer);
        voice.queue.push_back({buffer, voice.cursor, frames});
        voice.cursor = voice.loop ? (voice.cursor + frames) % length : voice.cursor + frames;
        queuedAhead += frames;
    }
}

void AudioMixer::Impl::Settle(Voice& voice) {
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) {  // played out
        Reset(voice);
        return;
    }
    ALint processed = 0;
    alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed && !voice.queue.empty(); ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(voice.source, 1, &buffer);
        freeBuffers.push_back(buffer);
        voice.queue.erase(voice.queue.begin());
    }
    double offset = 0;  // frames into the first queued buffer, with the resampler's fraction
    getSourced(voice.source, AL_SAMPLE_OFFSET, &offset);
    const double head = voice.queue.empty() ? voice.cursor : voice.queue.front().clipStart;
    const double length = voice.clip->samples();
    voice.position = std::fmod(head + offset, length) / voice.clip->frequency();
}

AudioMixer::AudioMixer(int outputRate) : impl_(std::make_unique<Impl>(outputRate)) {}

AudioMixer::~AudioMixer() = default;

AudioMixer::VoiceId AudioMixer::CreateVoice() {
    Impl::Scope scope(*impl_);
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        Log::Error("audio mixer: OpenAL has no source left for another voice");
        return 0;
    }
    // Relative at the origin with no distance model: no panning by position and no attenuation.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    // Every buffer is stereo (mono is fed doubled): its channels go straight to left and right.
    alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    if (impl_->resampler >= 0) alSourcei(source, AL_SOURCE_RESAMPLER_SOFT, impl_->resampler);
    VoiceId id = impl_->nextId++;
    Impl::Voice voice;
    voice.source = source;
    impl_->voices.emplace(id, std::move(voice));
    return id;
}

void AudioMixer::DestroyVoice(VoiceId id) {
    Impl::Voice* voice = impl_->Find(id);
    if (!voice) return;
    Impl::Scope scope(*impl_);
    if (voice->clip) impl_->Reset(*voice);
    alDeleteSources(1, &voice->source);
    impl_->voices.erase(id);
}

void AudioMixer::SetClip(VoiceId id, std::shared_ptr<const AudioClip> clip) {
    Impl::Voice* voice = impl_->Find(id);
    if (!voice) return;
    Impl::Scope scope(*impl_);
    if (voice->clip) impl_->Reset(*voice);
    voice->clip = std::move(clip);
}

void AudioMixer::SetLoop(VoiceId id, bool loop) {
    Impl::Voice* voice = impl_->Find(id);
    if (!voice || voice->loop == loop) return;
    voice->loop = loop;
    // When the queue already runs past the clip's end, the cursor is behind the position: finish the
    // feeding there rather than play another whole pass.
    if (!loop && voice->clip && voice->cursor < voice->position * voice->clip->frequency())
        voice->cursor = voice->clip->samples();
}

void AudioMixer::SetGain(VoiceId id, float gain) {
    Impl::Voice* voice = impl_->Find(id);
    if (!voice || std::isnan(gain)) return;
    Impl::Scope scope(*impl_);
    alSourcef(voice->source, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
}

void AudioMixer::SetPitch(VoiceId id, float pitch) {
    Impl::Voice* voice = impl_->Find(id);
    if (!voice || !(pitch > 0)) return;
    Impl::Scope scope(*impl_);
    voice->pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    alSourcef(voice->source, AL_PITCH, voice->pitch);
}

void AudioMixer::Play(VoiceId id, double fromSeconds) {
    Impl::Voice* voice = impl_->Find(id);
    if (!voice || !voice->clip) return;
    Impl::Scope scope(*impl_);
    impl_->Reset(*voice);
    const AudioClip& clip = *voice->clip;
    double frame = std::floor(fromSeconds * clip.frequency());
    if (!std::isfinite(frame)) frame = 0;
    if (voice->loop) {
        frame = std::fmod(frame, clip.samples());
        if (frame < 0) frame += clip.samples();
    } else if (frame >= clip.samples()) {
        return;
    }
    voice->cursor = static_cast<int>(std::max(0.0, frame));
    voice->position = static_cast<double>(voice->cursor) / clip.frequency();
    voice->state = Impl::State::Playing;
}

void AudioMixer::Pause(VoiceId id) {
    Impl::Voice* voice = impl_->Find(id);
    if (!voice || voice->state != Impl::State::Playing) return;
    Impl::Scope scope(*impl_);
    if (voice->sourceStarted) alSourcePause(voice->source);
    voice->state = Impl::State::Paused;
}

void AudioMixer::Resume(VoiceId id) {
    Impl::Voice* voice = impl_->Find(id);
    if (!voice || voice->state != Impl::State::Paused) return;
    Impl::Scope scope(*impl_);
    if (voice->sourceStarted) alSourcePlay(voice->source);
    voice->state = Impl::State::Playing;
}

void AudioMixer::Stop(VoiceId id) {
    Impl::Voice* voice = impl_->Find(id);
    if (!voice || !voice->clip) return;
    Impl::Scope scope(*impl_);
    impl_->Reset(*voice);
}

bool AudioMixer::IsPlaying(VoiceId id) const {
    const Impl::Voice* voice = impl_->Find(id);
    return voice && voice->state == Impl::State::Playing;
}

bool AudioMixer::IsPaused(VoiceId id) const {
    const Impl::Voice* voice = impl_->Find(id);
    return voice && voice->state == Impl::State::Paused;
}

double AudioMixer::Position(VoiceId id) const {
    const Impl::Voice* voice = impl_->Find(id);
    return voice ? voice->position : 0.0;
}

std::span<const float> AudioMixer::Render(int frames) {
    if (frames <= 0) return {};
    Impl::Scope scope(*impl_);
    for (auto& [id, voice] : impl_->voices) {
        if (voice.state != Impl::State::Playing) continue;
        impl_->Feed(voice, frames);
        if (!voice.sourceStarted) {
            alSourcePlay(voice.source);
            voice.sourceStarted = true;
        }
    }
    const std::size_t count = static_cast<std::size_t>(frames) * 2;
    if (impl_->output.size() < count) impl_->output.resize(count);
    impl_->renderSamples(impl_->device, impl_->output.data(), frames);
    for (auto& [id, voice] : impl_->voices)
        if (voice.state == Impl::State::Playing) impl_->Settle(voice);
    return {impl_->output.data(), count};
}

int AudioMixer::outputRate() const { return impl_->outputRate; }

std::string_view AudioMixer::resamplerName() const { return impl_->resamplerName; }

}  // namespace tuvik
