#include "app/AppSession.h"

#include <cstdlib>
#include <stdexcept>

#include "SoundManager/SSoundManager.h"
#include "activities/PianoKey.h"
#include "ads/SAdsManager.h"
#include "app/HeadlessEvents.h"
#include "app/MessageText.h"
#include "character/AnimationCtrl.h"
#include "mainscreen/CheckParental.h"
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
#include "localisation/Translation.h"
#include "mainscreen/Main.h"
#include "platform/core/SceneLoading.h"
#include "platform/permissions/Permissions.h"
#include "platform/permissions/ScriptedPermissions.h"
#include "platform/permissions/DesktopPermissions.h"
#include "startup/Intro.h"
#include "startup/SGamePackageSave.h"
#include "startup/SPermanetVariables.h"
#include "startup/SSaveLoad.h"
#include "voice/MicrophonePermission.h"
#include "voice/UIMicrophoneMain.h"

namespace tuvik {
namespace {

// The device language that makes the app choose a language code. The app follows the device's
// language at every start, so a code no device language leads to ("n_es") cannot be asked for.
std::optional<SystemLanguage> DeviceLanguageOfCode(std::string_view code) {
    static constexpr std::pair<std::string_view, SystemLanguage> kDevices[] = {
        {"es", SystemLanguage::Spanish},  {"en", SystemLanguage::English},   {"pt", SystemLanguage::Portuguese},
        {"zh", SystemLanguage::ChineseSimplified}, {"ja", SystemLanguage::Japanese}, {"ko", SystemLanguage::Korean},
        {"fr", SystemLanguage::French},   {"it", SystemLanguage::Italian},   {"de", SystemLanguage::German},
        {"ru", SystemLanguage::Russian},  {"tk", SystemLanguage::Turkish},   {"hi", SystemLanguage::Indonesian}};
    for (const auto& [c, device] : kDevices)
        if (c == code) return device;
    return std::nullopt;
}

// Pressed and let go where it is on the screen, as a finger would: whatever covers it takes the
// touch instead.
void Click(InputSystem& input, const std::string& object) {
    input.Press(object);
    input.Release();
}

// Every key and pad of the main screen.
std::vector<Ref<PianoKey>> Keys(Engine& engine) {
    std::vector<Ref<PianoKey>> keys;
    engine.ForEachObject([&](GameObject& object) {
        if (auto* key = object.GetComponent<PianoKey>()) keys.emplace_back(*key);
    });
    return keys;
}

// How a player appears in "sound" events: the sound manager's by their role, others by object.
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

// A mode by the control a child would press: a menu entry, or an instrument of the bar.
std::string MenuOrBar(const std::string& mode) {
    for (const char* entry : {"home", "instruments", "animals", "dances"})
        if (mode == entry) return "Menu-" + mode;
    return "Instrument-" + mode;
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
    : dataDir_(std::make_unique<DataDir>(options.dataDir)), events_(options.events, out, options.eventsFile) {
    RequireFps(options.fps);
    std::optional<SystemLanguage> language;
    if (options.language) {
        language = DeviceLanguageOfCode(*options.language);
        if (!language)
            throw std::invalid_argument("--language: " + QuoteInput(*options.language) +
                                        " is not the language code of a device's language (es en pt zh ja ko fr it "
                                        "de ru tk hi)");
    }
    std::optional<PermissionMode> permission;
    if (options.permission && *options.permission != "dialog") {
        permission = ParsePermissionMode(*options.permission);
        if (!permission) throw std::invalid_argument("--permission: " + QuoteInput(*options.permission) + " is not a mode");
    }
    if (!(options.dpi >= 0 && options.dpi <= 10000)) throw std::invalid_argument("--dpi must be 0..10000");
    processState_ = std::make_unique<ProcessStateScope>();
    logs_ = std::make_unique<Log::Capture>(options.showLog);
    engine_ = std::make_unique<Engine>(
        EngineOptions{.fps = options.fps, .seed = options.seed, .deterministicLoads = options.deterministic});
    Engine& engine = *engine_;
    Application& application = engine.application();
    application.systemLanguage = language ? *language : SystemLocale::CurrentLanguage();
    application.screenSize = glm::ivec2(options.screenSize);
    application.screenDpi = options.dpi;
    audio_ = &AudioSystem::Install(engine, std::move(microphone));
    if (options.scriptedAds)
        scriptedAds_ = &static_cast<ScriptedAdSdk&>(
            AdSdk::Install(engine, std::make_unique<ScriptedAdSdk>(AdScript::WithMode(*options.scriptedAds))));
    else
        houseAds_ = &static_cast<HouseAdSdk&>(AdSdk::Install(engine, std::make_unique<HouseAdSdk>()));
    if (permission)
        scriptedPermissions_ = &static_cast<ScriptedPermissions&>(
            Permissions::Install(engine, std::make_unique<ScriptedPermissions>(*permission)));
    else if (options.platformPermissions)
        Permissions::Install(engine, options.platformPermissions());
    else {
        if (options.resetPermissions) DesktopPermissions::Forget();
        auto dialog = std::make_unique<DesktopPermissions>();
        // The platform's dialog speaks the device's language, as a phone's does.
        auto& translation = Translation::GetInstance();
        dialog->texts = {.title = translation.getString("permission_title"),
                         .allow = translation.getString("permission_allow"),
                         .deny = translation.getString("permission_deny"),
                         .never = translation.getString("permission_never"),
                         .language = LanguageTag(translation.getSystemLanguage())};
        Permissions::Install(engine, std::move(dialog));
    }

    auto& recorder = engine.persistentScene().CreateObject("HeadlessEvents").AddComponent<HeadlessEvents>(events_);
    recorder_ = &recorder;
    // The script comes first in the input slot, so that a touch reaches its target in the frame it
    // is written for: the input system is installed right after it, not by whatever first asks for it
    // (the script's first touch would be handled a frame late).
    engine.AddSystem(std::make_unique<ScriptRunner>(options.script, [this](const ScriptCommand& c) { RunCommand(c); }));
    InputSystem::Of(engine);
    auto e = recorder.Event("language");
    e["code"] = Translation::GetInstance().getSystemLanguage();
    recorder.Write(e);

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
    Permissions::Of(engine).SetObserver([&recorder](const std::string&, const std::string& what) {
        auto event = recorder.Event("permission");
        if (what == "asked")
            event["asked"] = true;
        else
            event["answer"] = what;
        recorder.Write(event);
    });
    application.urlOpener = [&recorder, open = options.openUrl](const std::string& address) {
        auto event = recorder.Event("url");
        event["address"] = address;
        recorder.Write(event);
        if (open) open(address);
    };
    HeadlessEvents::Watched startup;  // until the main scene is made: the ads and the log
    startup.ads = scriptedAds_;
    startup.logs = logs_.get();
    recorder.Watch(std::move(startup));
    engine.AddSystem(std::make_unique<HeadlessEventsAtEndOfFrame>(recorder));

    InstallScenes();
    if (options.startAtMain)
        StartAtMain();
    else
        engine.sceneManager().LoadScene(0);
}

void AppSession::InstallScenes() {
    Engine& engine = *engine_;
    RegisterMainSceneBehaviours();
    SceneManager& scenes = engine.sceneManager();
    scenes.SetObserver({.stateChanged =
                            [this](int index, SceneLoadState state) {
                                auto event = recorder_->Event("scene");
                                event["index"] = index;
                                event["state"] = state == SceneLoadState::Activated ? "activated" : "loading";
                                recorder_->Write(event);
                            },
                        .progressChanged =
                            [this](int, float progress) {
                                auto event = recorder_->Event("load");
                                event["progress"] = progress;
                                recorder_->Write(event);
                            }});
    SceneRecipe startupScene{.name = "StartUp", .Prepare = {}, .Build = [this](Scene& scene, std::shared_ptr<const void>) {
                                 startup_ = BuildStartupScene(scene);
                             }};
    SceneRecipe mainScene{
        .name = "Main",
        .Prepare = [](const std::function<void(float)>&) -> std::shared_ptr<const void> { return PrepareMainScene(); },
        .Build =
            [this](Scene& scene, std::shared_ptr<const void> prepared) {
                auto assets = std::static_pointer_cast<const MainSceneAssets>(prepared);
                scene_ = BuildMainScene(scene, assets ? *assets : MainSceneAssets{});
                std::vector<Ref<PianoKey>> keys = Keys(scene.engine());
                recorder_->Watch({.animator = scene_.animator,
                                  .talk = scene_.talk,
                                  .raycaster = scene_.raycaster,
                                  .muteProbe = SoundManager::SSoundManager::GetInstance().musicPlayer(),
                                  .ads = scriptedAds_,
                                  .logs = logs_.get(),
                                  .main = scene_.screen.main,
                                  .keys = std::move(keys),
                                  .piano = scene_.screen.piano,
                                  .cards = scene_.screen.cards,
                                  .gate = scene_.screen.gate});
            }};
    scenes.SetBuildScenes({std::move(startupScene), std::move(mainScene)});
}

// What the start-up scene does before the main scene loads, done at once: for runs that test the
// main screen. The microphone's answer is the platform's, asked nothing.
void AppSession::StartAtMain() {
    Engine& engine = *engine_;
    Intro::ApplyFrameSettings(engine.application());
    engine.CreateScene("StartUp").CreateObject("SAdsManager").AddComponent<SAdsManager>();
    SGamePackageSave::GetInstance();
    SSaveLoad::load(false);
    Translation::GetInstance().SetSelectedLanguage(Translation::LNG_NULL);
    SoundManager::SSoundManager::GetInstance();
    SPermanetVariables::isMicrophonePermitted =
        MicrophonePermission::IsPermitted(MicrophonePermission::AndroidPermission::RECORD_AUDIO);
    engine.sceneManager().LoadScene(Intro::kMainScene);
}

AppSession::~AppSession() = default;

void AppSession::RequireFps(int fps) {
    if (fps <= 0 || fps > 1000) throw std::invalid_argument("--fps must be 1..1000");
}

void AppSession::FinishWithoutTeardown() {
    engine_->application().Quit();
    if (recorder_) recorder_->NoteQuit();
    events_.Finish();
}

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
            // Something the app does not draw over the main screen.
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
        case ScriptCommand::Kind::Mode: Click(input, MenuOrBar(command.argument)); break;
        case ScriptCommand::Kind::Song: Click(input, "Song" + command.argument); break;
        case ScriptCommand::Kind::Dance: Click(input, "Dance" + command.argument); break;
        case ScriptCommand::Kind::Card: Click(input, "Card" + command.argument); break;
        case ScriptCommand::Kind::Gate: Click(input, "Gate"); break;
        case ScriptCommand::Kind::Answer: Click(input, "Answer" + command.argument); break;
        case ScriptCommand::Kind::Back: input.Key("escape"); break;
        case ScriptCommand::Kind::Info: Click(input, "Info"); break;
        case ScriptCommand::Kind::Market:
            // The answer a parent would give.
            if (auto* gate = scene_.screen.gate.get()) Click(input, "Answer" + std::to_string(gate->buttonOKIndex));
            break;
        case ScriptCommand::Kind::App: Click(input, "App" + command.argument); break;
        case ScriptCommand::Kind::Permission:
            if (scriptedPermissions_)
                scriptedPermissions_->Answer(command.argument == "allow");
            else if (!Permissions::Of(engine).Decide(command.argument == "allow" ? PermissionAnswer::Allow
                                                                                 : PermissionAnswer::Deny))
                Log::Error("script: permission " + command.argument + ": no permission dialog is open");
            break;
        case ScriptCommand::Kind::Balloon: Click(input, "Balloon"); break;
        case ScriptCommand::Kind::MicButton: Click(input, "Microphone"); break;
    }
}

}  // namespace tuvik
