#include "platform/audio/AudioMixer.h"

#include <soxr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/PeakLimiter.h"
#include "platform/core/Log.h"

namespace tuvik {

namespace {

constexpr float kMinPitch = 1.0f / 64.0f;
constexpr float kMaxPitch = 8.0f;
// Gain ramps and fade-outs last 5 ms at 44.1 kHz: long enough that starting inside speech is no
// click, short enough to keep onsets sharp.
constexpr int kRampFrames = 220;
// Clip frames the resampler reads at a time: small, so that it reads little ahead of what it plays.
constexpr std::size_t kInputChunk = 64;
constexpr std::int64_t kNoEnd = std::numeric_limits<std::int64_t>::max();

struct SoxrDelete {
    void operator()(soxr_t soxr) const { soxr_delete(soxr); }
};
using Resampler = std::unique_ptr<std::remove_pointer_t<soxr_t>, SoxrDelete>;

}  // namespace

struct AudioMixer::Impl {
    enum class State { Stopped, Playing, Paused };
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        bool loop = false;
        float gain = 1;
        float pitch = 1;
        State state = State::Stopped;
        double position = 0;  // clip frames, as of the last Render

        // The stream from clip frame `start` on, built by the first Render after a (re)start.
        bool built = false;
        int start = 0;
        std::int64_t read = 0;      // frames read from the clip
        double played = 0;          // frames played, fractional when resampled
        std::int64_t end = kNoEnd;  // frames after `start` where the clip's content ends
        bool resampling = false;
        Resampler resampler;        // kept across restarts while the clip's format stays
        int resamplerRate = 0;
        int resamplerChannels = 0;
        double ratio = 1;           // clip frames per output frame, as set in the resampler
        std::vector<float> input;   // the chunk last handed to the resampler

        // The gain as applied, moving to `gain` over kRampFrames.
        float level = 0;
        float step = 0;
        int rampLeft = 0;
    };

    explicit Impl(int rate) : outputRate(CheckedRate(rate)), limiter(rate) {}

    static int CheckedRate(int rate) {
        if (rate <= 0) throw std::invalid_argument("audio mixer: output rate must be above 0 Hz");
        return rate;
    }

    Voice* Find(VoiceId id) {
        auto it = voices.find(id);
        return it == voices.end() ? nullptr : &it->second;
    }
    const Voice* Find(VoiceId id) const {
        auto it = voices.find(id);
        return it == voices.end() ? nullptr : &it->second;
    }

    bool NeedsResampler(const Voice& voice) const {
        return voice.pitch != 1.0f || voice.clip->frequency() != outputRate;
    }
    double Ratio(const Voice& voice) const {
        return static_cast<double>(voice.clip->frequency()) * voice.pitch / outputRate;
    }

    static void RampTo(Voice& voice, float target) {
        voice.step = (target - voice.level) / kRampFrames;
        voice.rampLeft = kRampFrames;
    }
    // A (re)start from clip frame `start`: heard from the next Render on, rising from silence.
    static void Start(Voice& voice, int start) {
        voice.state = State::Playing;
        voice.built = false;
        voice.start = start;
        voice.position = start;
        voice.level = 0;
        RampTo(voice, voice.gain);
    }
    static void Reset(Voice& voice) {
        voice.state = State::Stopped;
        voice.built = false;
        voice.position = 0;
    }

    void Build(Voice& voice);
    static std::size_t Feed(void* state, soxr_in_t* data, std::size_t requested);
    static void ReadClip(Voice& voice, float* out, std::size_t frames);
    static int Audible(const Voice& voice, int frames);
    static void Pull(Voice& voice, float* out, int frames);
    void Release(Voice& voice);
    void Prepare(Voice& voice);
    void Mix(Voice& voice, int frames, float* out);

    int outputRate;
    PeakLimiter limiter;
    std::map<VoiceId, Voice> voices;
    VoiceId nextId = 1;
    // Fade-outs of stopped sounds, as the next Render's first kRampFrames frames.
    std::array<float, 2 * kRampFrames> releases{};
    bool releasing = false;  // something is in `releases`
    std::vector<float> pulled = std::vector<float>(2 * kRampFrames);  // one voice's frames
    std::vector<float> output;
};

void AudioMixer::Impl::Build(Voice& voice) {
    const AudioClip& clip = *voice.clip;
    voice.read = 0;
    voice.played = 0;
    voice.end = voice.loop ? kNoEnd : clip.samples() - voice.start;
    voice.resampling = NeedsResampler(voice);
    voice.ratio = voice.resampling ? Ratio(voice) : 1.0;
    if (voice.resampling) {
        soxr_error_t error = nullptr;
        if (voice.resampler && voice.resamplerRate == clip.frequency() && voice.resamplerChannels == clip.channels()) {
            error = soxr_clear(voice.resampler.get());
        } else {
            // Variable-rate mode reads 115 dB or more clean on tones and takes a new pitch without a
            // restart; a fixed-ratio converter costs a tenth as much but would have to be rebuilt,
            // with a crossfade, at every pitch change.
            const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
            const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, SOXR_VR);
            const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
            // Variable-rate soxr is made with the highest ratio it will be asked for.
            const double highest = std::max(1.0, static_cast<double>(kMaxPitch) * clip.frequency() / outputRate);
            voice.resampler.reset(soxr_create(highest, 1, static_cast<unsigned>(clip.channels()), &error, &io,
                                              &quality, &runtime));
            voice.resamplerRate = clip.frequency();
            voice.resamplerChannels = clip.channels();
            voice.input.resize(kInputChunk * static_cast<std::size_t>(clip.channels()));
        }
        if (!error) error = soxr_set_io_ratio(voice.resampler.get(), voice.ratio, 0);
        if (!error) error = soxr_set_input_fn(voice.resampler.get(), &Impl::Feed, &voice, kInputChunk);
        if (error) {
            Log::Error("audio mixer: cannot resample \"" + clip.name() + "\" (" + std::to_string(clip.frequency()) +
                       " Hz at pitch " + std::to_string(voice.pitch) + "): " + error);
            voice.resampler.reset();
            Reset(voice);
            return;
        }
    }
    voice.built = true;
}

std::size_t AudioMixer::Impl::Feed(void* state, soxr_in_t* data, std::size_t requested) {
    Voice& voice = *static_cast<Voice*>(state);
    const std::size_t frames = std::min(requested, kInputChunk);
    ReadClip(voice, voice.input.data(), frames);
    *data = voice.input.data();
    return frames;
}

// The stream's next frames of the clip, silence past its content. Values that are not finite read
// as 0, since one would spoil the resampler's state for as long as the stream runs.
void AudioMixer::Impl::ReadClip(Voice& voice, float* out, std::size_t frames) {
    const AudioClip& clip = *voice.clip;
    const auto channels = static_cast<std::size_t>(clip.channels());
    std::size_t copied = 0;
    if (voice.read < voice.end) {
        copied = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(frames), voice.end - voice.read));
        const auto at = static_cast<int>((voice.start + voice.read) % clip.samples());
        clip.GetData(std::span<float>(out, copied * channels), at);
        for (std::size_t i = 0; i < copied * channels; ++i)
            if (!std::isfinite(out[i])) out[i] = 0;
    }
    std::fill(out + copied * channels, out + frames * channels, 0.0f);
    voice.read += static_cast<std::int64_t>(frames);
}

// How many of the next `frames` output frames still play the clip's content.
int AudioMixer::Impl::Audible(const Voice& voice, int frames) {
    if (voice.end == kNoEnd) return frames;
    const double left = (static_cast<double>(voice.end) - voice.played) / voice.ratio;
    return static_cast<int>(std::clamp(std::ceil(left), 0.0, static_cast<double>(frames)));
}

void AudioMixer::Impl::Pull(Voice& voice, float* out, int frames) {
    if (!voice.resampling) {
        ReadClip(voice, out, static_cast<std::size_t>(frames));
        return;
    }
    const std::size_t made = soxr_output(voice.resampler.get(), out, static_cast<std::size_t>(frames));
    const auto channels = static_cast<std::size_t>(voice.clip->channels());
    std::fill(out + made * channels, out + static_cast<std::size_t>(frames) * channels, 0.0f);
}

// Renders the next kRampFrames of a sounding voice, fading to silence, into the releases: the voice
// itself is free to restart or stop at once.
void AudioMixer::Impl::Release(Voice& voice) {
    if (voice.state != State::Playing || !voice.built || voice.level == 0) return;
    const int frames = Audible(voice, kRampFrames);
    Pull(voice, pulled.data(), frames);
    const int channels = voice.clip->channels();
    releasing = true;
    for (int j = 0; j < frames; ++j) {
        const float fade = voice.level * static_cast<float>(kRampFrames - 1 - j) / kRampFrames;
        const float* in = pulled.data() + j * channels;
        releases[static_cast<std::size_t>(2 * j)] += fade * in[0];
        releases[static_cast<std::size_t>(2 * j + 1)] += fade * in[channels - 1];
    }
}

// Before a Render: builds new streams, moves a straight copy that now needs resampling onto the
// resampler (crossfading, as the two cannot join sample-exactly) and hands pitch changes to the
// resampler, which changes its step without a break in the sound.
void AudioMixer::Impl::Prepare(Voice& voice) {
    if (voice.state != State::Playing) return;
    if (!voice.built) {
        Build(voice);
        return;
    }
    if (!voice.resampling) {
        if (!NeedsResampler(voice)) return;
        Release(voice);
        Start(voice, static_cast<int>(voice.position));
        Build(voice);
        return;
    }
    const double ratio = Ratio(voice);
    if (ratio == voice.ratio) return;
    soxr_set_io_ratio(voice.resampler.get(), ratio, 0);
    voice.ratio = ratio;
}

void AudioMixer::Impl::Mix(Voice& voice, int frames, float* out) {
    const int audible = Audible(voice, frames);
    Pull(voice, pulled.data(), audible);
    const int channels = voice.clip->channels();
    const float* in = pulled.data();
    int j = 0;
    for (; j < audible && voice.rampLeft > 0; ++j, in += channels) {
        --voice.rampLeft;
        voice.level = voice.rampLeft == 0 ? voice.gain : voice.level + voice.step;
        out[2 * j] += voice.level * in[0];
        out[2 * j + 1] += voice.level * in[channels - 1];
    }
    const float level = voice.level;
    if (channels == 1) {
        for (; j < audible; ++j, ++in) {
            out[2 * j] += level * in[0];
            out[2 * j + 1] += level * in[0];
        }
    } else {
        for (; j < audible; ++j, in += 2) {
            out[2 * j] += level * in[0];
            out[2 * j + 1] += level * in[1];
        }
    }
    voice.played += frames * voice.ratio;
    if (voice.played >= static_cast<double>(voice.end)) {
        Reset(voice);
        return;
    }
    voice.position = std::fmod(voice.start + voice.played, voice.clip->samples());
}

AudioMixer::AudioMixer(int outputRate) : impl_(std::make_unique<Impl>(outputRate)) {}

AudioMixer::~AudioMixer() = default;

AudioMixer::VoiceId AudioMixer::CreateVoice() {
    const VoiceId id = impl_->nextId++;
    impl_->voices.try_emplace(id);
    return id;
}

void AudioMixer::DestroyVoice(VoiceId id) {
    Impl::Voice* voice = impl_->Find(id);
    if (!voice) return;
    impl_->Release(*voice);
    impl_->voices.erase(id);
}

void AudioMixer::SetClip(VoiceId id, std::shared_ptr<const AudioClip> clip) {
    Impl::Voice* voice = impl_->Find(id);
    if (!voice) return;
    impl_->Release(*voice);
    Impl::Reset(*voice);
    voice->clip = std::move(clip);
}

void AudioMixer::SetLoop(VoiceId id, bool loop) {
    Impl::Voice* voice = impl_->Find(id);
    if (!voice || voice->loop == loop) return;
    voice->loop = loop;
    if (!voice->built) return;  // Build reads the setting
    // Content ends with the pass now playing; what the resampler read beyond it is never heard.
    const std::int64_t length = voice->clip->samples();
    const auto pass = static_cast<std::int64_t>(std::floor((voice->start + voice->played) / static_cast<double>(length)));
    voice->end = loop ? kNoEnd : (pass + 1) * length - voice->start;
}

void AudioMixer::SetGain(VoiceId id, float gain) {
    Impl::Voice* voice = impl_->Find(id);
    if (!voice || std::isnan(gain)) return;
    voice->gain = std::clamp(gain, 0.0f, 1.0f);
    Impl::RampTo(*voice, voice->gain);
}

void AudioMixer::SetPitch(VoiceId id, float pitch) {
    Impl::Voice* voice = impl_->Find(id);
    if (!voice || !(pitch > 0)) return;
    voice->pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
}

void AudioMixer::Play(VoiceId id, double fromSeconds) {
    Impl::Voice* voice = impl_->Find(id);
    if (!voice || !voice->clip) return;
    impl_->Release(*voice);
    Impl::Reset(*voice);
    if (const auto start = StartFrame(*voice->clip, voice->loop, fromSeconds)) Impl::Start(*voice, *start);
}

std::optional<int> AudioMixer::StartFrame(const AudioClip& clip, bool loop, double fromSeconds) {
    double frame = std::floor(fromSeconds * clip.frequency());
    if (!std::isfinite(frame)) frame = 0;
    if (loop) {
        frame = std::fmod(frame, clip.samples());
        if (frame < 0) frame += clip.samples();
    } else if (frame >= clip.samples()) {
        return std::nullopt;
    }
    return static_cast<int>(std::max(0.0, frame));
}

void AudioMixer::Pause(VoiceId id) {
    Impl::Voice* voice = impl_->Find(id);
    if (!voice || voice->state != Impl::State::Playing) return;
    impl_->Release(*voice);
    voice->state = Impl::State::Paused;
    voice->built = false;
}

void AudioMixer::Resume(VoiceId id) {
    Impl::Voice* voice = impl_->Find(id);
    if (!voice || voice->state != Impl::State::Paused) return;
    // A resampled stream pauses between clip frames; it resumes at the nearest one.
    Impl::Start(*voice, static_cast<int>(std::lround(voice->position)) % voice->clip->samples());
}

void AudioMixer::Stop(VoiceId id) {
    Impl::Voice* voice = impl_->Find(id);
    if (!voice || !voice->clip) return;
    impl_->Release(*voice);
    Impl::Reset(*voice);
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
    return voice && voice->clip ? voice->position / voice->clip->frequency() : 0.0;
}

std::span<const float> AudioMixer::Render(int frames) {
    if (frames <= 0) return {};
    const std::size_t count = static_cast<std::size_t>(frames) * 2;
    if (impl_->output.size() < count) impl_->output.resize(count);
    if (impl_->pulled.size() < count) impl_->pulled.resize(count);
    for (auto& [id, voice] : impl_->voices) impl_->Prepare(voice);

    float* out = impl_->output.data();
    std::fill(out, out + count, 0.0f);
    if (impl_->releasing) {
        auto& releases = impl_->releases;
        const auto released = static_cast<std::ptrdiff_t>(std::min(count, releases.size()));
        std::copy_n(releases.begin(), released, out);
        std::copy(releases.begin() + released, releases.end(), releases.begin());
        std::fill(releases.end() - released, releases.end(), 0.0f);
        impl_->releasing = released < static_cast<std::ptrdiff_t>(releases.size());
    }
    for (auto& [id, voice] : impl_->voices)
        if (voice.state == Impl::State::Playing && voice.built) impl_->Mix(voice, frames, out);
    impl_->limiter.Process({out, count});
    return {out, count};
}

int AudioMixer::outputRate() const { return impl_->outputRate; }

int AudioMixer::latencyFrames() const { return impl_->limiter.lookAheadFrames(); }

}  // namespace tuvik
