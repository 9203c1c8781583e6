#include "app/ListenLab.h"

#include "app/EventLog.h"
#include "app/RunFile.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/RoomCapture.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProcessState.h"
#include "startup/SPermanetVariables.h"
#include "voice/TalkListen.h"

namespace tuvik {
namespace {

// Plays the character's side of the cycle.
class ListenLabDriver : public Component {
public:
    // The component and the log are not owned, so both must outlive the driver's use of them.
    ListenLabDriver(TalkListen& talk, EventLog& log, double poseSeconds)
        : talk_(&talk), log_(log), poseSeconds_(static_cast<float>(poseSeconds)) {}

    void OnStartCalibrating() { Note("StartCalibrating"); }
    void OnStopCalibrating() {
        auto e = Event("StopCalibrating");
        e["startSensitivy"] = talk_->startSensitivy();
        e["stopSensitivy"] = talk_->stopSensitivy();
        log_.Write(e);
    }
    void OnStartListening() {
        // The component reads its recording position just after raising this; the driver reads
        // the same position, which cannot move within the call.
        auto e = Event("StartListening");
        e["delay"] = AudioSystem::Of(engine()).microphone().GetPosition("");
        log_.Write(e);
    }
    // The event is written before the pose begins: with no pose time, speaking starts inside this
    // call, and its event has to follow this one in the log.
    void OnStopListening() {
        auto e = Event("StopListening");
        e["stopListeningTime"] = talk_->stopListeningTime();
        log_.Write(e);
        AfterPose("PoseSpeak", &ListenLabDriver::PoseSpeak);
    }
    // Stamped with the current frame and time but not written yet; PoseSpeak adds the position and
    // writes it.
    void OnStartSpeaking() { speakingEvent_ = Event("StartSpeaking"); }
    // Written before the next round is started, which with no pose time happens within this same
    // call.
    void OnStopSpeaking() {
        Note("StopSpeaking");
        AfterPose("PoseEnable", &ListenLabDriver::PoseEnable);
    }

protected:
    // Invoke finds an operation by its name, so these names must match the ones passed to
    // AfterPose.
    void Awake() override {
        RegisterInvokable("PoseSpeak", &ListenLabDriver::PoseSpeak);
        RegisterInvokable("PoseEnable", &ListenLabDriver::PoseEnable);
    }
    // Starts the first round; later ones are started by PoseEnable.
    void Start() override { talk_->EnableTalking(); }

private:
    void PoseSpeak() {
        // The start notification is expected during this call. If none was raised, nothing is
        // stored and no event is written.
        talk_->Speak();
        // StartSpeaking is raised before the playback position is set; report it once it is.
        if (speakingEvent_) {
            auto* source = talk_->audioSource();
            (*speakingEvent_)["position"] = source ? source->time() : 0.0f;
            log_.Write(*speakingEvent_);
            speakingEvent_.reset();
        }
    }
    void PoseEnable() { talk_->EnableTalking(); }
    // With no pose time the call back happens at once, inside the notification.
    void AfterPose(const char* name, void (ListenLabDriver::*operation)()) {
        // Zero calls the operation directly, whereas a pose of 0.5 schedules it by name half a
        // second later. Both the name and the pointer are passed because each path uses only one
        // of them, and they must mean the same operation.
        if (poseSeconds_ <= 0)
            (this->*operation)();
        else
            Invoke(name, poseSeconds_);
    }
    nlohmann::ordered_json Event(const char* name) const {
        nlohmann::ordered_json e;
        e["frame"] = time().frameCount;
        e["time"] = std::round(time().time * 1e6) / 1e6;
        e["event"] = name;
        return e;
    }
    void Note(const char* name) { log_.Write(Event(name)); }

    TalkListen* talk_;
    EventLog& log_;
    float poseSeconds_;
    std::optional<nlohmann::ordered_json> speakingEvent_;
};

}  // namespace

int RunListenLab(const ListenLabOptions& options, std::ostream& out, std::ostream& errors) {
    try {
        if (!options.microphone && !options.noMicrophone) throw std::invalid_argument("--mic is required");
        if (options.fps <= 0 || options.fps > 1000) throw std::invalid_argument("--fps must be 1..1000");
        if (options.seconds && !(*options.seconds >= 0 && *options.seconds <= 24 * 3600))
            throw std::invalid_argument("--seconds must be 0..86400");
        if (!(options.poseSeconds >= 0 && options.poseSeconds <= 3600))
            throw std::invalid_argument("--pose-seconds must be 0..3600");
        std::vector<RunFile> inputs, outputs;
        if (options.microphone) inputs.push_back({"--mic", *options.microphone});
        if (options.events && *options.events != "-") outputs.push_back({"--events", *options.events});
        if (options.heard) outputs.push_back({"--out", *options.heard});
        RequireSeparateOutputs(inputs, outputs);

        // The room is opened once, and checked then, before anything runs or is written; with no
        // microphone it still sets the default length of the run.
        std::unique_ptr<RoomCapture> room;
        if (options.microphone) room = RoomCapture::FromWav(*options.microphone, options.fps);
        const double roomSeconds = room ? room->seconds() : 0.0;
        if (options.noMicrophone) room = RoomCapture::NoMicrophone(options.fps);

        EventLog events(options.events, out);
        std::optional<WavWriter> heard;
        const double seconds = options.seconds.value_or(roomSeconds + 5.0);
        if (options.heard) heard.emplace(OpenHeard(*options.heard, options.heardEncoding, seconds));

        // An output that fails (a full disk) ends the run at once with its first reason: it would
        // fail again every frame.
        auto failure = [&] { return events.failure().empty() && heard ? heard->failure() : events.failure(); };
        ProcessState::ResetAll();
        SPermanetVariables::isMicrophonePermitted = options.permissionGranted;
        {
            Engine engine({.fps = options.fps});
            auto& audio = AudioSystem::Install(engine, std::move(room));
            if (heard)
                audio.SetListener([&](std::span<const float> frame) {
                    if (heard->failure().empty()) heard->Write(frame);
                });
            auto& scene = engine.CreateScene("listen lab");
            auto& tuvik = scene.CreateObject("Tuvik");
            auto& player = tuvik.AddComponent<AudioSource>();
            // With no heard file nothing takes the mix, and no event reads it (the speaking event's
            // position is where the repeat was asked to start): the player stays off, and nothing
            // is resampled or mixed.
            if (!heard) player.SetEnabled(false);
            auto& talk = tuvik.AddComponent<TalkListen>();
            auto& driver = scene.CreateObject("Character").AddComponent<ListenLabDriver>(talk, events, options.poseSeconds);
            talk.StartCalibrating.AddListener(&driver, &ListenLabDriver::OnStartCalibrating);
            talk.StopCalibrating.AddListener(&driver, &ListenLabDriver::OnStopCalibrating);
            talk.StartListening.AddListener(&driver, &ListenLabDriver::OnStartListening);
            talk.StopListening.AddListener(&driver, &ListenLabDriver::OnStopListening);
            talk.StartSpeaking.AddListener(&driver, &ListenLabDriver::OnStartSpeaking);
            talk.StopSpeaking.AddListener(&driver, &ListenLabDriver::OnStopSpeaking);

            const auto frames = std::llround(seconds * options.fps);
            for (long long i = 0; i < frames && failure().empty(); ++i) engine.Step();
        }
        ProcessState::ResetAll();
        if (!failure().empty()) throw std::runtime_error(failure());
        // The heard file first: its last block is written as it finishes, so it is the one more
        // likely to fail now, and the events then do not appear without it.
        if (heard) heard->Finish();
        events.Finish();
        return 0;
    } catch (const std::exception& e) {
        errors << e.what() << "\n";
        return 2;
    }
}

}  // namespace tuvik
