#include "app/HeadlessApp.h"

#include <cstdlib>
#include <stdexcept>

#include "SoundManager/SSoundManager.h"
#include "ads/SAdsManager.h"
#include "character/AnimationCtrl.h"
#include "app/EventLog.h"
#include "app/HeadlessEvents.h"
#include "app/HeadlessScript.h"
#include "localisation/Translation.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RoomCapture.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/device/SystemLocale.h"
#include "platform/input/InputSystem.h"
#include "platform/storage/FileStore.h"
#include "scenes/MainScene.h"
#include "startup/SPermanetVariables.h"

namespace tuvik {
namespace {

constexpr std::uint64_t kMaxScriptBytes = 1 << 20;

std::optional<Translation::Language> LanguageOfCode(std::string_view code) {
    for (int i = 1; i < Translation::LNG_SIZE; ++i)
        if (Translation::kCodes[i] == code) return static_cast<Translation::Language>(i);
    return std::nullopt;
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

const char* BodyPart(const std::string& argument) {
    if (argument == "head") return "Head";
    if (argument == "toe") return "Toe";
    if (argument == "hand") return "Hand";
    return "Torso";
}

void RunCommand(Engine& engine, const MainScene& scene, ScriptedAdSdk& ads, const ScriptCommand& command) {
    switch (command.kind) {
        case ScriptCommand::Kind::Touch: InputSystem::Of(engine).Tap(BodyPart(command.argument)); break;
        case ScriptCommand::Kind::Cover:
            // Another screen over the main screen (the main screen controller will route this).
            if (auto* character = scene.character.get())
                command.argument == "on" ? character->NotInMainScreen() : character->BackToMainScreen();
            break;
        case ScriptCommand::Kind::Interstitial:
            if (auto* manager = SAdsManager::instance.get()) manager->ShowInterstitial();
            break;
        case ScriptCommand::Kind::AdClose: ads.Close(); break;
        case ScriptCommand::Kind::Focus: engine.SetFocus(command.argument == "on"); break;
    }
}

}  // namespace

int RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& errors) {
    try {
        if (options.fps <= 0 || options.fps > 1000) throw std::invalid_argument("--fps must be 1..1000");
        if (!(options.seconds >= 0 && options.seconds <= 24 * 3600))
            throw std::invalid_argument("--seconds must be 0..86400");
        std::optional<Translation::Language> language;
        if (options.language) {
            language = LanguageOfCode(*options.language);
            if (!language) throw std::invalid_argument("--language: \"" + *options.language + "\" is not a language code");
        }
        std::vector<ScriptCommand> commands;
        if (options.script) {
            auto text = FileStore::Read(*options.script, kMaxScriptBytes);
            if (!text) throw std::invalid_argument(text.error());
            auto parsed = ParseScript(text.value(), options.script->string());
            if (!parsed) throw std::invalid_argument(parsed.error());
            commands = std::move(parsed).value();
        }
        std::unique_ptr<RoomCapture> room;
        if (options.noMicrophone)
            room = RoomCapture::NoMicrophone(options.fps);
        else if (options.microphone)
            room = RoomCapture::FromWav(*options.microphone, options.fps);
        // The data folder is read from the environment; the run's choice lasts as long as the run.
        struct DataDirFor {
            std::optional<std::string> previous;
            bool set = false;
            explicit DataDirFor(const std::optional<std::filesystem::path>& dir) {
                if (!dir) return;
                if (const char* old = std::getenv("TUVIK_DATA_DIR")) previous = old;
                ::setenv("TUVIK_DATA_DIR", dir->c_str(), 1);
                set = true;
            }
            ~DataDirFor() {
                if (!set) return;
                if (previous)
                    ::setenv("TUVIK_DATA_DIR", previous->c_str(), 1);
                else
                    ::unsetenv("TUVIK_DATA_DIR");
            }
        } dataDir(options.dataDir);

        EventLog events(options.events, out);
        std::optional<WavWriter> heard;
        if (options.heard) heard.emplace(*options.heard, AudioSystem::kOutputRate, 2, options.heardEncoding);

        ProcessState::ResetAll();
        SPermanetVariables::isMicrophonePermitted = options.permissionGranted;
        {
            Log::Capture logs;
            Engine engine({.fps = options.fps, .seed = options.seed});
            engine.application().systemLanguage = SystemLocale::CurrentLanguage();
            auto& audio = AudioSystem::Install(engine, std::move(room));
            if (heard) audio.SetListener([&](std::span<const float> frame) { heard->Write(frame); });
            auto& ads = static_cast<ScriptedAdSdk&>(
                AdSdk::Install(engine, std::make_unique<ScriptedAdSdk>(AdScript::WithMode(options.ads))));

            auto& recorder = engine.persistentScene().CreateObject("HeadlessEvents").AddComponent<HeadlessEvents>(events);
            MainScene scene;
            // The script comes first in the input slot, so that a touch reaches its target in the
            // frame it is written for.
            engine.AddSystem(std::make_unique<ScriptRunner>(std::move(commands), [&](const ScriptCommand& c) {
                RunCommand(engine, scene, ads, c);
            }));
            InputSystem::Of(engine);
            if (language) Translation::GetInstance().SetSelectedLanguage(*language);
            auto e = recorder.Event("language");
            e["code"] = Translation::GetInstance().getSystemLanguage();
            recorder.Write(e);

            scene = BuildMainScene(engine);
            audio.SetPlayObserver([&](const AudioSource& player) {
                auto sound = recorder.Event("sound");
                sound["player"] = PlayerName(player);
                sound["clip"] = player.clip() ? player.clip()->name() : "";
                sound["volume"] = player.volume;
                recorder.Write(sound);
            });
            recorder.Watch({.animator = scene.animator,
                            .talk = scene.talk,
                            .raycaster = scene.raycaster,
                            .muteProbe = SoundManager::SSoundManager::GetInstance().musicPlayer(),
                            .ads = &ads,
                            .logs = &logs});
            engine.AddSystem(std::make_unique<HeadlessEventsAtEndOfFrame>(recorder));
            engine.RunFrames(static_cast<int>(std::llround(options.seconds * options.fps)));
        }
        ProcessState::ResetAll();
        if (heard) heard->Finish();
        events.Finish();
        return 0;
    } catch (const std::exception& e) {
        errors << e.what() << "\n";
        return 2;
    }
}

}  // namespace tuvik
