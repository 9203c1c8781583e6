#include "platform/audio/QueuedMixer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace tuvik {
namespace {
void RunHere(const std::function<void()>& body) { body(); }
}  // namespace

QueuedMixer::QueuedMixer(int outputRate) : outputRate_(outputRate), mixer_(outputRate), exclusive_(RunHere) {
    // Sizes the mixer's and the limiter's buffers for the longest block, so that the renderer never
    // has to: one block of a voice loud enough to be limited, then silence until the limiter is back
    // at rest, from where it plays exactly as a new one would.
    const VoiceId loud = mixer_.CreateVoice();
    auto clip = std::make_shared<AudioClip>("warm-up", kMaxBlockFrames, 1, outputRate);
    clip->SetData(std::vector<float>(kMaxBlockFrames, 2.0f), 0);
    mixer_.SetClip(loud, clip);
    mixer_.Play(loud, 0);
    mixer_.Render(kMaxBlockFrames);
    mixer_.DestroyVoice(loud);
    for (int rest = 0; rest < outputRate / 4; rest += kMaxBlockFrames) mixer_.Render(kMaxBlockFrames);
}

QueuedMixer::~QueuedMixer() = default;

QueuedMixer::Voice* QueuedMixer::Find(VoiceId id) {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

const QueuedMixer::Voice* QueuedMixer::Find(VoiceId id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

QueuedMixer::Seen QueuedMixer::Current(const Voice& voice) const {
    if (voice.commanded > applied_.load(std::memory_order_acquire)) return {voice.state, voice.position};
    return {voice.published->state.load(std::memory_order_relaxed),
            voice.published->position.load(std::memory_order_relaxed)};
}

void QueuedMixer::Send(Command command) {
    command.sequence = ++sent_;
    if (!overflow_.empty() || !queue_.Push(std::move(command))) overflow_.push_back(std::move(command));
}

void QueuedMixer::Commanded(Voice& voice, State state, double position) {
    voice.state = state;
    voice.position = position;
    voice.commanded = sent_;
}

QueuedMixer::VoiceId QueuedMixer::CreateVoice() {
    VoiceId id = 0;
    exclusive_([&] {
        Drain();
        id = mixer_.CreateVoice();
        publishing_.emplace_back(id, voices_[id].published.get());
        Publish();
    });
    return id;
}

void QueuedMixer::DestroyVoice(VoiceId id) {
    if (!Find(id)) return;
    exclusive_([&] {
        Drain();
        mixer_.DestroyVoice(id);
        std::erase_if(publishing_, [&](const auto& p) { return p.first == id; });
        Publish();
    });
    voices_.erase(id);
    Collect();
}

void QueuedMixer::SetClip(VoiceId id, std::shared_ptr<const AudioClip> clip) {
    Voice* voice = Find(id);
    if (!voice) return;
    Send({.kind = Command::Kind::SetClip, .voice = id, .clip = clip});
    if (voice->clip) retired_.emplace_back(sent_, std::move(voice->clip));
    voice->clip = std::move(clip);
    Commanded(*voice, State::Stopped, 0);
}

void QueuedMixer::SetLoop(VoiceId id, bool loop) {
    Voice* voice = Find(id);
    if (!voice) return;
    voice->loop = loop;
    Send({.kind = Command::Kind::SetLoop, .voice = id, .value = loop ? 1.0f : 0.0f});
}

void QueuedMixer::SetGain(VoiceId id, float gain) {
    if (Find(id)) Send({.kind = Command::Kind::SetGain, .voice = id, .value = gain});
}

void QueuedMixer::SetPitch(VoiceId id, float pitch) {
    if (Find(id)) Send({.kind = Command::Kind::SetPitch, .voice = id, .value = pitch});
}

void QueuedMixer::Play(VoiceId id, double fromSeconds) {
    Voice* voice = Find(id);
    if (!voice || !voice->clip) return;
    Send({.kind = Command::Kind::Play, .voice = id, .seconds = fromSeconds});
    const auto start = AudioMixer::StartFrame(*voice->clip, voice->loop, fromSeconds);
    if (start) Commanded(*voice, State::Playing, static_cast<double>(*start) / voice->clip->frequency());
    else Commanded(*voice, State::Stopped, 0);
}

void QueuedMixer::Pause(VoiceId id) {
    Voice* voice = Find(id);
    if (!voice) return;
    const Seen now = Current(*voice);
    if (now.state != State::Playing) return;
    Send({.kind = Command::Kind::Pause, .voice = id});
    Commanded(*voice, State::Paused, now.position);
}

void QueuedMixer::Resume(VoiceId id) {
    Voice* voice = Find(id);
    if (!voice) return;
    const Seen now = Current(*voice);
    if (now.state != State::Paused) return;
    Send({.kind = Command::Kind::Resume, .voice = id});
    const AudioClip& clip = *voice->clip;
    const long frame = std::lround(now.position * clip.frequency()) % clip.samples();
    Commanded(*voice, State::Playing, static_cast<double>(frame) / clip.frequency());
}

void QueuedMixer::Stop(VoiceId id) {
    Voice* voice = Find(id);
    if (!voice || !voice->clip) return;
    Send({.kind = Command::Kind::Stop, .voice = id});
    Commanded(*voice, State::Stopped, 0);
}

bool QueuedMixer::IsPlaying(VoiceId id) const {
    const Voice* voice = Find(id);
    return voice && Current(*voice).state == State::Playing;
}

bool QueuedMixer::IsPaused(VoiceId id) const {
    const Voice* voice = Find(id);
    return voice && Current(*voice).state == State::Paused;
}

double QueuedMixer::Position(VoiceId id) const {
    const Voice* voice = Find(id);
    return voice && voice->clip ? Current(*voice).position : 0.0;
}

void QueuedMixer::Collect() {
    const std::uint64_t applied = applied_.load(std::memory_order_acquire);
    while (!retired_.empty() && retired_.front().first <= applied) retired_.pop_front();
    while (!overflow_.empty() && queue_.Push(std::move(overflow_.front()))) overflow_.pop_front();
}

void QueuedMixer::SetRenderer(std::function<void(const std::function<void()>&)> exclusive) {
    pulled_ = static_cast<bool>(exclusive);
    exclusive_ = pulled_ ? std::move(exclusive) : RunHere;
}

void QueuedMixer::Apply(Command& command) {
    switch (command.kind) {
        case Command::Kind::SetClip: mixer_.SetClip(command.voice, std::move(command.clip)); break;
        case Command::Kind::SetLoop: mixer_.SetLoop(command.voice, command.value != 0); break;
        case Command::Kind::SetGain: mixer_.SetGain(command.voice, command.value); break;
        case Command::Kind::SetPitch: mixer_.SetPitch(command.voice, command.value); break;
        case Command::Kind::Play: mixer_.Play(command.voice, command.seconds); break;
        case Command::Kind::Pause: mixer_.Pause(command.voice); break;
        case Command::Kind::Resume: mixer_.Resume(command.voice); break;
        case Command::Kind::Stop: mixer_.Stop(command.voice); break;
    }
}

void QueuedMixer::ApplyQueued() {
    while (queue_.Pop(popped_)) {
        Apply(popped_);
        applying_ = popped_.sequence;
    }
}

// On the main thread, with the renderer kept out: the commands waiting outside the queue follow the
// queue's, which are older.
void QueuedMixer::Drain() {
    ApplyQueued();
    for (; !overflow_.empty(); overflow_.pop_front()) {
        Apply(overflow_.front());
        applying_ = overflow_.front().sequence;
    }
}

void QueuedMixer::Render(std::span<float> out) {
    ApplyQueued();
    for (std::size_t done = 0; done < out.size();) {
        const auto frames = static_cast<int>(std::min<std::size_t>((out.size() - done) / 2, kMaxBlockFrames));
        if (frames == 0) break;
        const auto mixed = mixer_.Render(frames);
        std::copy(mixed.begin(), mixed.end(), out.begin() + static_cast<std::ptrdiff_t>(done));
        done += mixed.size();
    }
    Publish();
}

std::span<const float> QueuedMixer::Render(int frames) {
    Drain();
    const auto mixed = mixer_.Render(frames);
    Publish();
    return mixed;
}

void QueuedMixer::Publish() {
    for (const auto& [id, published] : publishing_) {
        const State state = mixer_.IsPlaying(id) ? State::Playing : mixer_.IsPaused(id) ? State::Paused : State::Stopped;
        published->state.store(state, std::memory_order_relaxed);
        published->position.store(mixer_.Position(id), std::memory_order_relaxed);
    }
    applied_.store(applying_, std::memory_order_release);
}

}  // namespace tuvik
