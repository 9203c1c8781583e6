#include "app/HeadlessEvents.h"

#include <cmath>

#include "activities/Animales.h"
#include "activities/Piano.h"
#include "activities/PianoKey.h"
#include "app/EventLog.h"
#include "mainscreen/CheckParental.h"
#include "ads/SAdsManager.h"
#include "platform/core/GameObject.h"
#include "sprites/SimplePackedAnimation.h"
#include "tweens/TweenComponent.h"
#include "ui/FadingPanel.h"
#include "platform/audio/AudioClip.h"
#include "platform/ui/Text.h"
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
    TweenComponent::Called.RemoveListener(this, &HeadlessEvents::OnTween);
    TweenComponent::Called.AddListener(this, &HeadlessEvents::OnTween);
    SimplePackedAnimation::Shown.RemoveListener(this, &HeadlessEvents::OnFlipBookFrame);
    SimplePackedAnimation::Shown.AddListener(this, &HeadlessEvents::OnFlipBookFrame);
    if (auto* main = watched_.main.get()) main->ModeChanged.AddListener(this, &HeadlessEvents::OnMode);
    for (const auto& key : watched_.keys)
        if (auto* k = key.get()) k->Sounded.AddListener(this, &HeadlessEvents::OnKey);
    if (auto* piano = watched_.piano.get()) piano->CommandFired.AddListener(this, &HeadlessEvents::OnNote);
    if (auto* cards = watched_.cards.get()) cards->CardsDealt.AddListener(this, &HeadlessEvents::OnCards);
    if (auto* gate = watched_.gate.get()) {
        gate->asked.AddListener(this, &HeadlessEvents::OnGateAsked);
        gate->correctAnswer.AddListener(this, &HeadlessEvents::OnGateRight);
        gate->incorrectAnswer.AddListener(this, &HeadlessEvents::OnGateWrong);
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
    note("talk", "enabled", talk_,
         talk ? std::optional<bool>(talk->isActiveAndEnabled() && !talk->disabled() && talk->allowListen()) : std::nullopt);
    const auto* probe = watched_.muteProbe.get();
    note("mute", "on", mute_, probe ? std::optional<bool>(probe->mute) : std::nullopt);
    const auto* ads = SAdsManager::instance.get();
    note("banner", "on", banner_, ads ? std::optional<bool>(ads->bannerShown()) : std::nullopt);
    if (const Main* main = watched_.main.get()) {
        auto screen = [&](const char* name, std::optional<bool>& last, const Ref<FadingPanel>& panel) {
            const std::optional<bool> now =
                panel ? std::optional<bool>(panel->gameObject().activeSelf()) : std::nullopt;
            if (!now || now == last) return;
            last = now;
            auto e = Event("screen");
            e["name"] = name;
            e["on"] = *now;
            Write(e);
        };
        screen("info", info_, main->InfoScreen);
        screen("gate", gateScreen_, main->ParentalControlPopup);
        screen("market", market_, main->MarketScreen);
    }
    if (watched_.logs) {
        for (const auto& line : watched_.logs->Take()) {
            auto e = Event("log");
            e["level"] = line.level == LogLevel::Error ? "error" : "info";
            e["text"] = line.text;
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
    NoteQuit();
    log_.EndOfFrame();
}

void HeadlessEvents::NoteQuit() {
    if (quit_ || !engine().application().quitRequested) return;
    quit_ = true;
    Write(Event("quit"));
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

void HeadlessEvents::OnTween(const TweenCallEvent& call) {
    auto e = Event("tween");
    e["object"] = call.object.name();
    e["call"] = std::string(call.call);
    Write(e);
}

void HeadlessEvents::OnFlipBookFrame(const FlipBookFrameEvent& shown) {
    auto e = Event("sprite");
    e["object"] = shown.object.name();
    e["sprite"] = shown.frame;  // "frame" is the engine's frame, as in every event
    Write(e);
}

void HeadlessEvents::OnMode(Main::UIModes mode) {
    auto e = Event("mode");
    e["value"] = Main::ModeName(mode);
    Write(e);
}

void HeadlessEvents::OnKey(const PianoKeySound& sound) {
    auto e = Event("key");
    e["name"] = sound.key.gameObject().name();
    e["clip"] = sound.clip.name();
    Write(e);
}

void HeadlessEvents::OnNote(const PianoSongCommand& command) {
    auto e = Event("note");
    e["song"] = command.song;
    e["index"] = command.index;
    e["keyNote"] = command.keyNote;
    e["isOn"] = command.isOn;
    Write(e);
}

void HeadlessEvents::OnCards() {
    const auto* cards = watched_.cards.get();
    if (!cards) return;
    auto e = Event("cards");
    auto& shown = e["animals"] = nlohmann::ordered_json::array();
    for (int animal : cards->cardAnimals()) shown.push_back(animal);
    e["right"] = cards->CorrectCardIdx;
    e["animal"] = cards->AnimalIndex;
    Write(e);
}

void HeadlessEvents::OnGateAsked() {
    const auto* gate = watched_.gate.get();
    if (!gate) return;
    auto e = Event("gate");
    e["question"] = gate->textResult ? gate->textResult->text : "";
    auto& answers = e["answers"] = nlohmann::ordered_json::array();
    for (const auto& answer : gate->answers) answers.push_back(answer ? answer->text : "");
    e["right"] = gate->buttonOKIndex;
    Write(e);
}

void HeadlessEvents::OnGateRight() {
    auto e = Event("gate");
    e["answered"] = "right";
    Write(e);
}

void HeadlessEvents::OnGateWrong() {
    auto e = Event("gate");
    e["answered"] = "wrong";
    Write(e);
}
void HeadlessEvents::OnStopSpeaking() { Write(Event("StopSpeaking")); }

}  // namespace tuvik
