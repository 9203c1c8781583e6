#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "app/EventLog.h"
#include "app/HeadlessScript.h"
#include "platform/ads/ScriptedAdSdk.h"
#include "platform/core/Log.h"
#include "scenes/MainScene.h"
#include "scenes/StartupScene.h"

namespace tuvik {

class AudioSystem;
class CaptureBackend;
class Engine;
class HeadlessEvents;
class HouseAdSdk;
class Permissions;
class ScriptedPermissions;

// What a run of the app is given, window or not.
struct SessionOptions {
    int fps = 25;
    std::uint32_t seed = 5489u;
    // The microphone permission's answers, scripted ("granted", "denied", "ask-allow", "ask-deny",
    // "never-ask"); none or "dialog": the platform's own dialog, its answers kept in the data folder.
    std::optional<std::string> permission;
    bool resetPermissions = false;          // the dialog's kept answers are forgotten first
    bool startAtMain = false;               // the start-up's work done at once, then the main scene
    bool deterministic = true;              // a headless run: scene loads at fixed frames
    float dpi = 0;                          // the screen's density; 0: unknown
    std::optional<std::string> language;  // a language code; none: the device's
    std::optional<std::filesystem::path> dataDir;
    std::optional<AdMode> scriptedAds;    // the scripted SDK answering so; none: the house ads
    std::optional<std::filesystem::path> events;  // "-" for standard output
    EventLog::File eventsFile = EventLog::File::Complete;  // the window's is written as it runs
    std::vector<ScriptCommand> script;
    glm::vec2 screenSize{720.0f, 1280.0f};  // what pointer positions refer to
    // Log lines from this level up also on standard error, as well as in the events.
    std::optional<LogLevel> showLog;
    // The platform's own permission service in place of the desktop's dialog (the browser's prompt),
    // when no answers are scripted.
    std::function<std::unique_ptr<Permissions>()> platformPermissions;
    // Opens an address outside the app (the desktop's browser); every address is an event too.
    std::function<void(const std::string&)> openUrl;
};

// The app from its start-up scene (or straight at its main scene) on a fresh engine, with the event
// log watching it and the script's commands run in their frames. The window and the headless run
// differ only in what they plug in: the microphone and the permission's answers here, and around
// it the clock, the speakers and the pictures.
class AppSession {
public:
    // Bad options throw std::invalid_argument with the line to show.
    AppSession(const SessionOptions& options, std::unique_ptr<CaptureBackend> microphone, std::ostream& out);
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    Engine& engine() { return *engine_; }
    AudioSystem& audio() { return *audio_; }
    const EventLog& events() const { return events_; }
    // The main scene's parts, once it has been made.
    const MainScene& scene() const { return scene_; }
    const StartupScene& startup() const { return startup_; }
    ScriptedAdSdk* scriptedAds() const { return scriptedAds_; }
    HouseAdSdk* houseAds() const { return houseAds_; }

    // Throws std::invalid_argument unless the frame rate is one a session runs at.
    static void RequireFps(int fps);

    // Ends the engine and completes the events file.
    void Finish();
    // For a process about to end at once (its window's connection broken in the middle of a frame):
    // the app quits, and the events file is completed with it, the engine left as it is.
    void FinishWithoutTeardown();

private:
    struct DataDir;
    struct ProcessStateScope;
    void RunCommand(const ScriptCommand& command);
    void InstallScenes();
    void StartAtMain();

    std::unique_ptr<DataDir> dataDir_;
    EventLog events_;
    std::unique_ptr<ProcessStateScope> processState_;
    std::unique_ptr<Log::Capture> logs_;
    std::unique_ptr<Engine> engine_;
    AudioSystem* audio_ = nullptr;
    ScriptedAdSdk* scriptedAds_ = nullptr;
    HouseAdSdk* houseAds_ = nullptr;
    ScriptedPermissions* scriptedPermissions_ = nullptr;
    HeadlessEvents* recorder_ = nullptr;
    StartupScene startup_;
    MainScene scene_;
};

}  // namespace tuvik
