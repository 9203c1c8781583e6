#include "app/AppSession.h"

#include <cstdlib>
#include <stdexcept>

#include "SoundManager/SSoundManager.h"
#include "activities/PianoKey.h"
#include "ads/SAdsManager.h"
#include "app/HeadlessEvents.h"
#include "character/AnimationCtrl.h"
#include "localisation/Translation.h"
#include "platform/ads/HouseAdSdk.h"
#include "platform/ads/HouseAdView.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProcessState.h"
#include "platform/device/SystemLocale.h"
#include "platform/input/InputSystem.h"
#include "startup/SPermanetVariables.h"

namespace tuvik {
namespace {

std::optional<Translation::Language> LanguageOfCode(std::string_view code) {
    for (int i = 1; i < Translation::LNG_SIZE; ++i)
        if (Translation::kCodes[i] == code) return static_cast<Translation::Language>(i);
    return std::nullopt;
}

// How a player appears in "sound" events: the sound manager's by their role, others by object.
// Pressed and let go where it is on the screen, as a finger would: whatever covers it takes the
// touch instead.
void Click(InputSystem& input, const std::string& object) {
    input.Press(object);
    input.Release();
}

// Every key and pad of the play screen.
std::vector<Ref<PianoKey>> Keys(Engine& engine) {
    std::vector<Ref<PianoKey>> keys;
    engine.ForEachObject([&](GameObject& object) {
        if (auto* key = object.GetComponent<PianoKey>()) keys.emplace_back(*key);
    });
    return keys;
}

std::string PlayerName(const AudioSource& player) {
    if (auto* manager = SoundManager::SSoundManager::instance.get()) {
        if (&player == manager->musicPlayer()) return "music";
        for (int i = 0; i < SoundManager::SSoundManager::maxAudioSource; ++i)
            if (&player == manager->effectPlayer(i)) return "fx" + std::to_string(i);
    }
    return player.gameObject().name();
}

// The BCP 47 tag of a language code, for the forms of its script that text shaping picks.
std::string LanguageTag(const std::string& code) {
    if (code == "zh") return "zh-Hans";
    if (code == "tk") return "tr";
    if (code == "hi") return "id";
    if (code == "n_es") return "es-419";
    return code;
}

const char* BodyPart(const std::string& argument) {
    if (argument == "head") return "Head";
    if (argument == "toe") return "Toe";
    if (argument == "hand") return "Hand";
    return "Torso";
}

}  // namespace

// The data folder is read from the environment; the run's choice lasts as long as the run.
struct AppSession::DataDir {
    std::optional<std::string> previous;
    bool set = false;
    explicit DataDir(const std::optional<std::filesystem::path>& dir) {
        if (!dir) return;
        if (const char* old = std::getenv("TUVIK_DATA_DIR")) previous = old;
        ::setenv("TUVIK_DATA_DIR", dir->c_str(), 1);
        set = true;
    }
    ~DataDir() {
        if (!set) return;
        if (previous)
            ::setenv("TUVIK_DATA_DIR", previous->c_str(), 1);
        else
            ::unsetenv("TUVIK_DATA_DIR");
    }
};

// A run starts and ends with the process state as a fresh process has it.
struct AppSession::ProcessStateScope {
    ProcessStateScope() { ProcessState::ResetAll(); }
    ~ProcessStateScope() { ProcessState::ResetAll(); }
};

AppSession::AppSession(const SessionOptions& options, std::unique_ptr<CaptureBackend> microphone, std::ostream& out)
    : dataDir_(std::make_unique<DataDir>(options.dataDir)), events_(options.events, out) {
    if (options.fps <= 0 || options.fps > 1000) throw std::invalid_argument("--fps must be 1..1000");
    std::optional<Translation::Language> language;
    if (options.language) {
        language = LanguageOfCode(*options.language);
        if (!language) throw std::invalid_argument("--language: \"" + *options.language + "\" is not a language code");
    }
    processState_ = std::make_unique<ProcessStateScope>();
    SPermanetVariables::isMicrophonePermitted = options.permissionGranted;
    logs_ = std::make_unique<Log::Capture>(options.showLog);
    engine_ = std::make_unique<Engine>(EngineOptions{.fps = options.fps, .seed = options.seed});
    Engine& engine = *engine_;
    engine.application().systemLanguage = SystemLocale::CurrentLanguage();
    audio_ = &AudioSystem::Install(engine, std::move(microphone));
    if (options.scriptedAds)
        scriptedAds_ = &static_cast<ScriptedAdSdk&>(
            AdSdk::Install(engine, std::make_unique<ScriptedAdSdk>(AdScript::WithMode(*options.scriptedAds))));
    else
        houseAds_ = &static_cast<HouseAdSdk&>(AdSdk::Install(engine, std::make_unique<HouseAdSdk>()));

    auto& recorder = engine.persistentScene().CreateObject("HeadlessEvents").AddComponent<HeadlessEvents>(events_);
    // The script comes first in the input slot, so that a touch reaches its target in the frame it
    // is written for.
    engine.AddSystem(std::make_unique<ScriptRunner>(options.script, [this](const ScriptCommand& c) { RunCommand(c); }));
    engine.application().screenSize = glm::ivec2(options.screenSize);
    if (language) Translation::GetInstance().SetSelectedLanguage(*language);
    auto e = recorder.Event("language");
    e["code"] = Translation::GetInstance().getSystemLanguage();
    recorder.Write(e);

    scene_ = BuildMainScene(engine);
    if (houseAds_)
        engine.persistentScene().CreateObject("HouseAds").AddComponent<HouseAdView>(
            {.settings = [this](HouseAdView& view) {
                view.sdk = houseAds_;
                auto& translation = Translation::GetInstance();
                view.adLabel = translation.getString("ad_label");
                view.title = translation.getString("market_title");
                view.download = translation.getString("market_download");
                view.language = LanguageTag(translation.getSystemLanguage());
            }});
    audio_->SetPlayObserver([&recorder](const AudioSource& player) {
        auto sound = recorder.Event("sound");
        sound["player"] = PlayerName(player);
        sound["clip"] = player.clip() ? player.clip()->name() : "";
        sound["volume"] = player.volume;
        recorder.Write(sound);
    });
    recorder.Watch({.animator = scene_.animator,
                    .talk = scene_.talk,
                    .raycaster = scene_.raycaster,
                    .muteProbe = SoundManager::SSoundManager::GetInstance().musicPlayer(),
                    .ads = scriptedAds_,
                    .logs = logs_.get(),
                    .menu = scene_.play.menu,
                    .keys = Keys(engine),
                    .piano = scene_.play.piano,
                    .cards = scene_.play.cards,
                    .gate = scene_.play.gate});
    engine.AddSystem(std::make_unique<HeadlessEventsAtEndOfFrame>(recorder));
}

AppSession::~AppSession() = default;

void AppSession::Finish() {
    engine_.reset();
    logs_.reset();
    processState_.reset();
    events_.Finish();
}

void AppSession::RunCommand(const ScriptCommand& command) {
    Engine& engine = *engine_;
    InputSystem& input = InputSystem::Of(engine);
    switch (command.kind) {
        case ScriptCommand::Kind::Touch: input.Tap(BodyPart(command.argument)); break;
        case ScriptCommand::Kind::Cover:
            // Another screen over the main screen (the main screen controller will route this).
            if (auto* character = scene_.character.get())
                command.argument == "on" ? character->NotInMainScreen() : character->BackToMainScreen();
            break;
        case ScriptCommand::Kind::Interstitial:
            if (auto* manager = SAdsManager::instance.get()) manager->ShowInterstitial();
            break;
        case ScriptCommand::Kind::AdClose:
            if (scriptedAds_) scriptedAds_->Close();
            if (houseAds_) houseAds_->CloseInterstitial();
            break;
        case ScriptCommand::Kind::Focus: engine.SetFocus(command.argument == "on"); break;
        case ScriptCommand::Kind::Pause: engine.SetPaused(command.argument == "on"); break;
        case ScriptCommand::Kind::Down: input.PointerDown(command.point); break;
        case ScriptCommand::Kind::Move: input.PointerMove(command.point); break;
        case ScriptCommand::Kind::Up: input.PointerUp(command.point); break;
        case ScriptCommand::Kind::Key: input.Key(command.argument); break;
        case ScriptCommand::Kind::Press: input.Press(command.argument); break;
        case ScriptCommand::Kind::Slide: input.Slide(command.argument); break;
        case ScriptCommand::Kind::Release: input.Release(); break;
        case ScriptCommand::Kind::Mode: Click(input, "Mode-" + command.argument); break;
        case ScriptCommand::Kind::Song: Click(input, "Song" + command.argument); break;
        case ScriptCommand::Kind::Dance: Click(input, "Dance" + command.argument); break;
        case ScriptCommand::Kind::Card: Click(input, "Card" + command.argument); break;
        case ScriptCommand::Kind::Gate: Click(input, "Gate"); break;
        case ScriptCommand::Kind::Answer: Click(input, "Answer" + command.argument); break;
    }
}

}  // namespace tuvik
