#pragma once
#include <array>

#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"

namespace tuvik {

class AudioSource;

// Lets Tuvik repeat the child: calibrates against the room once, then, each time talking is
// enabled, records, detects the start and the end of speech, and on Speak plays the recording back
// from the last whole second before the speech began, at a higher pitch. It knows nothing of
// animation; the scene joins its six notifications to the character.
class TalkListen : public Component {
public:
    static constexpr int startSizeValues = 3;
    static constexpr int stopSizeValues = 30;
    static constexpr int calibrateSizeValues = 20;
    static constexpr int kMicrophoneRate = 11025;
    static constexpr int kRecordingSeconds = 60;
    static constexpr int kReadingWindow = 128;
    static constexpr float kVolumeScale = 100;

    // Settings.
    float pitch = 1.4f;
    bool firstTimeEnabled = true;
    float startSensitivyOffset = 35;
    float stopSensitivyOffset = 20;
    Notification<> StartCalibrating;
    Notification<> StopCalibrating;
    Notification<> StartListening;
    Notification<> StopListening;
    Notification<> StartSpeaking;
    Notification<> StopSpeaking;

    static Ref<TalkListen> instance;

    void EnableTalking();
    // Stops the cycle where it is, a playback under way with its sound.
    void DisableTalking();
    void Speak();
    void StopSpeak();

    // Run-time state, read by observers.
    float startSensitivy() const { return startSensitivy_; }
    float stopSensitivy() const { return stopSensitivy_; }
    bool isCalibrated() const { return isCalibrated_; }
    bool allowListen() const { return allowListen_; }
    bool disabled() const { return disabled_; }
    int delay() const { return delay_; }
    float startListeningTime() const { return startListeningTime_; }
    float stopListeningTime() const { return stopListeningTime_; }
    AudioSource* audioSource() const { return audioSource_.get(); }
    // The last reading of the capture from 0, at the level below which he stops listening, to 1,
    // kLoudRange above it and louder.
    float loudness() const;
    static constexpr float kLoudRange = 40;

protected:
    void Awake() override;
    void Start() override;

private:
    Routine Calibrate();
    Routine TalkingLoop();
    bool StartRecording();
    float GetMicrophoneVolume();
    int detectStartActivity();
    int detectStopActivity();
    template <std::size_t N>
    int DetectActivity(std::array<float, N>& ring, int& index, float threshold);

    float startSensitivy_ = 0;
    float stopSensitivy_ = 0;
    Ref<AudioSource> audioSource_;
    bool isCalibrated_ = false;
    bool allowListen_ = false;
    bool disabled_ = false;
    std::array<float, startSizeValues> startValues_{};
    std::array<float, stopSizeValues> stopValues_{};
    std::array<float, calibrateSizeValues> calibrateValues_{};
    int startIndex_ = 0;
    int stopIndex_ = 0;
    int calibrateIndex_ = 0;
    float startListeningTime_ = 0;
    double startedListeningAt_ = 0;
    float stopListeningTime_ = 0;
    int delay_ = 0;
    float lastVolume_ = 0;
    std::array<float, kReadingWindow> window_{};  // reused by every reading: no allocation per frame
};

}  // namespace tuvik
