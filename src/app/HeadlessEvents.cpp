#include "app/HeadlessEvents.h"

#include <cmath>

#include "app/EventLog.h"
#include "platform/ads/ScriptedAdSdk.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/PointerTarget.h"
#include "voice/TalkListen.h"

namespace tuvik {

void HeadlessEvents::Watch(Watched watched) {
    watched_ = std::move(watched);
    if (auto* animator = watched_.animator.get()) {
        animator->ParameterSet.AddListener(this, &HeadlessEvents::OnParameter);
        animator->StateEntered.AddListener(this, &HeadlessEvents::OnState);
    }
    if (auto* talk = watched_.talk.get()) {
        talk->StartCalibrating.AddListener(this, &HeadlessEvents::OnStartCalibrating);
        talk->StopCalibrating.AddListener(this, &HeadlessEvents::OnStopCalibrating);
        talk->StartListening.AddListener(this, &HeadlessEvents::OnStartListening);
        talk->StopListening.AddListener(this, &HeadlessEvents::OnStopListening);
        talk->StartSpeaking.AddListener(this, &HeadlessEvents::OnStartSpeaking);
        talk->StopSpeaking.AddListener(this, &HeadlessEvents::OnStopSpeaking);
    }
}

nlohmann::ordered_json HeadlessEvents::Event(const char* name) const {
    nlohmann::ordered_json e;
    e["frame"] = time().frameCount;
    e["time"] = std::round(time().time * 1e6) / 1e6;
    e["event"] = name;
    return e;
}

void HeadlessEvents::Write(const nlohmann::ordered_json& event) { log_.Write(event); }

void HeadlessEvents::EndOfFrame() {
    if (speaking_) {
        auto* talk = watched_.talk.get();
        auto* source = talk ? talk->audioSource() : nullptr;
        (*speaking_)["position"] = source ? source->time() : 0.0f;
        Write(*speaking_);
        speaking_.reset();
    }
    auto note = [&](const char* name, const char* key, std::optional<bool>& last, std::optional<bool> now) {
        if (!now || now == last) return;
        last = now;
        auto e = Event(name);
        e[key] = *now;
        Write(e);
    };
    const auto* raycaster = watched_.raycaster.get();
    note("touches", "on", touches_, raycaster ? std::optional<bool>(raycaster->isActiveAndEnabled()) : std::nullopt);
    const auto* talk = watched_.talk.get();
    note("talk", "enabled", talk_, talk ? std::optional<bool>(!talk->disabled() && talk->allowListen()) : std::nullopt);
    const auto* probe = watched_.muteProbe.get();
    note("mute", "on", mute_, probe ? std::optional<bool>(probe->mute) : std::nullopt);
    if (watched_.logs) {
        const auto& lines = watched_.logs->lines();
        for (; logLines_ < lines.size(); ++logLines_) {
            auto e = Event("log");
            e["level"] = lines[logLines_].level == LogLevel::Error ? "error" : "info";
            e["text"] = lines[logLines_].text;
            Write(e);
        }
    }
    if (watched_.ads) {
        const auto& calls = watched_.ads->calls();
        for (; adCalls_ < calls.size(); ++adCalls_) {
            auto e = Event("ad");
            e["call"] = calls[adCalls_];
            Write(e);
        }
    }
}

void HeadlessEvents::OnParameter(const AnimatorParameterEvent& event) {
    auto e = Event("param");
    e["name"] = std::string(event.name);
    std::visit([&](const auto& value) { e["value"] = value; }, event.value);
    Write(e);
}

void HeadlessEvents::OnState(const AnimatorStateEvent& event) {
    auto e = Event("state");
    e["layer"] = event.layer;
    e["name"] = std::string(event.state);
    Write(e);
}

void HeadlessEvents::OnStartCalibrating() { Write(Event("StartCalibrating")); }

void HeadlessEvents::OnStopCalibrating() {
    auto e = Event("StopCalibrating");
    if (auto* talk = watched_.talk.get()) {
        e["startSensitivy"] = talk->startSensitivy();
        e["stopSensitivy"] = talk->stopSensitivy();
    }
    Write(e);
}

void HeadlessEvents::OnStartListening() {
    auto e = Event("StartListening");
    e["delay"] = AudioSystem::Of(engine()).microphone().GetPosition("");
    Write(e);
}

void HeadlessEvents::OnStopListening() {
    auto e = Event("StopListening");
    if (auto* talk = watched_.talk.get()) e["stopListeningTime"] = talk->stopListeningTime();
    Write(e);
}

void HeadlessEvents::OnStartSpeaking() { speaking_ = Event("StartSpeaking"); }
void HeadlessEvents::OnStopSpeaking() { Write(Event("StopSpeaking")); }

}  // namespace tuvik
