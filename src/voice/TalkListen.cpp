#include "voice/TalkListen.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Microphone.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Time.h"
#include "startup/SPermanetVariables.h"

namespace tuvik {

Ref<TalkListen> TalkListen::instance;

namespace {
ProcessStateReset resetInstance{"TalkListen.instance", ResetStage::SceneInstances, [] { TalkListen::instance.reset(); }};

constexpr const char* kDefaultDevice = "";

template <std::size_t N>
float Mean(const std::array<float, N>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0f) / static_cast<float>(N);
}
}  // namespace

void TalkListen::Awake() {
    instance = Ref<TalkListen>(this);
    RegisterInvokable("StopSpeak", &TalkListen::StopSpeak);
}

void TalkListen::Start() {
    Log::Info("TALKING LISTEN START");
    isCalibrated_ = false;
    allowListen_ = false;
    disabled_ = false;
    audioSource_ = Ref<AudioSource>(gameObject().GetComponent<AudioSource>());
    if (audioSource_)
        audioSource_->pitch = pitch;
    else
        Log::Error("TalkListen: no audio player on \"" + gameObject().name() + "\", the repeat stays silent");
    startValues_.fill(0);
    stopValues_.fill(0);
    calibrateValues_.fill(0);
    startIndex_ = 0;
    stopIndex_ = 0;
    StartRoutine(Calibrate());
    StartRoutine(TalkingLoop());
}

void TalkListen::EnableTalking() {
    allowListen_ = true;
    disabled_ = false;
}

void TalkListen::DisableTalking() {
    allowListen_ = false;
    disabled_ = true;
    CancelInvoke();
    // What cuts the cycle (a touch, a cover, a mode) cuts the playback's sound with it: its end is
    // never told, and the recording would go on playing under whatever comes next.
    if (auto* source = audioSource_.get(); source && source->isPlaying()) source->Stop();
}

void TalkListen::Speak() {
    StartSpeaking.Raise();
    if (auto* source = audioSource_.get()) {
        // Whole seconds only: playback starts at the last whole second at or before the speech.
        source->SetTime(static_cast<float>(delay_ / kMicrophoneRate));
        source->Play();
    }
    Invoke("StopSpeak", stopListeningTime_);
    allowListen_ = false;
    disabled_ = true;
}

void TalkListen::StopSpeak() { StopSpeaking.Raise(); }

bool TalkListen::StartRecording() {
    auto clip = AudioSystem::Of(engine()).microphone().Start(kDefaultDevice, true, kRecordingSeconds, kMicrophoneRate);
    if (auto* source = audioSource_.get()) source->SetClip(clip);
    return clip != nullptr;
}

Routine TalkListen::Calibrate() {
    co_await NextFrame{};
    if (AudioSystem::Of(engine()).microphone().devices().empty() || !SPermanetVariables::isMicrophonePermitted) co_return;

    isCalibrated_ = false;
    StartCalibrating.Raise();
    StartRecording();
    for (;;) {
        // The first reading goes to slot 1; slot 0 stays 0 and still counts in the mean.
        calibrateIndex_ += 1;
        calibrateValues_[static_cast<std::size_t>(calibrateIndex_)] = GetMicrophoneVolume();
        if (calibrateIndex_ >= calibrateSizeValues - 1) break;
        co_await NextFrame{};
    }
    const float background = Mean(calibrateValues_);
    startSensitivy_ = startSensitivyOffset + background;
    stopSensitivy_ = stopSensitivyOffset + background;
    isCalibrated_ = true;
    AudioSystem::Of(engine()).microphone().End(kDefaultDevice);
    StopCalibrating.Raise();
}

Routine TalkListen::TalkingLoop() {
    auto& microphone = AudioSystem::Of(engine()).microphone();
    for (;;) {
        co_await Until{[this] { return isCalibrated_; }};
        if (!firstTimeEnabled) {
            allowListen_ = false;
            disabled_ = false;
            microphone.End(kDefaultDevice);
        }
        firstTimeEnabled = false;

        co_await Until{[this] { return allowListen_; }};
        if (!StartRecording()) {
            co_await NextFrame{};
            continue;
        }

        co_await Until{[this] { return detectStartActivity() == 1 || disabled_; }};
        if (disabled_) continue;
        StartListening.Raise();
        delay_ = microphone.GetPosition(kDefaultDevice);
        startListeningTime_ = static_cast<float>(time().time);
        startedListeningAt_ = time().time;

        co_await Until{[this] { return detectStopActivity() == 0 || disabled_; }};
        if (!disabled_) {
            // From the exact times: after hours of running, a difference of two float times is off
            // by milliseconds, and StopSpeak would land a frame late.
            stopListeningTime_ = static_cast<float>(time().time - startedListeningAt_);
            StopListening.Raise();
        }
    }
}

float TalkListen::GetMicrophoneVolume() {
    lastVolume_ = 0;
    auto& microphone = AudioSystem::Of(engine()).microphone();
    if (!microphone.IsRecording(kDefaultDevice)) return 0;
    const int position = microphone.GetPosition(kDefaultDevice);
    if (position <= kReadingWindow) return 0;
    const AudioSource* source = audioSource_.get();
    const AudioClip* clip = source ? source->clip().get() : nullptr;
    if (!clip || !clip->GetData(window_, position - kReadingWindow - 1)) return 0;
    float peak = 0;
    for (float s : window_) peak = std::max(peak, s * s);
    lastVolume_ = kVolumeScale * std::sqrt(peak);
    return lastVolume_;
}

float TalkListen::loudness() const { return std::clamp((lastVolume_ - stopSensitivy_) / kLoudRange, 0.0f, 1.0f); }

// A decision every N readings, over the last N: 1 above the threshold, 0 at or below it, -1
// between decisions and while uncalibrated. The ring and its index persist across cycles.
template <std::size_t N>
int TalkListen::DetectActivity(std::array<float, N>& ring, int& index, float threshold) {
    if (!(threshold > 0)) return -1;
    index = index == static_cast<int>(N) - 1 ? 0 : index + 1;
    ring[static_cast<std::size_t>(index)] = GetMicrophoneVolume();
    if (index != static_cast<int>(N) - 1) return -1;
    return Mean(ring) > threshold ? 1 : 0;
}

int TalkListen::detectStartActivity() { return DetectActivity(startValues_, startIndex_, startSensitivy_); }
int TalkListen::detectStopActivity() { return DetectActivity(stopValues_, stopIndex_, stopSensitivy_); }

}  // namespace tuvik
