#pragma once
#include <cstdint>
#include <filesystem>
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

namespace tuvik {

class AudioSystem;
class CaptureBackend;
class Engine;
class HeadlessEvents;
class HouseAdSdk;

// What a run of the app is given, window or not.
struct SessionOptions {
    int fps = 25;
    std::uint32_t seed = 5489u;
    bool permissionGranted = true;
    std::optional<std::string> language;  // a language code; none: the device's
    std::optional<std::filesystem::path> dataDir;
    std::optional<AdMode> scriptedAds;    // the scripted SDK answering so; none: the house ads
    std::optional<std::filesystem::path> events;  // "-" for standard output
    std::vector<ScriptCommand> script;
    glm::vec2 screenSize{720.0f, 1280.0f};  // what pointer positions refer to
    bool showLog = false;                   // log lines also on standard error, as well as in the events
};

// The app's main scene in the home mode on a fresh engine, with the event log watching it and the
// script's commands run in their frames. The window and the headless run differ only in what they
// plug in: the microphone here, and around it the clock, the speakers and the pictures.
class AppSession {
public:
    // Bad options throw std::invalid_argument with the line to show.
    AppSession(const SessionOptions& options, std::unique_ptr<CaptureBackend> microphone, std::ostream& out);
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    Engine& engine() { return *engine_; }
    AudioSystem& audio() { return *audio_; }
    const MainScene& scene() const { return scene_; }
    ScriptedAdSdk* scriptedAds() const { return scriptedAds_; }
    HouseAdSdk* houseAds() const { return houseAds_; }

    // Ends the engine and completes the events file.
    void Finish();

private:
    struct DataDir;
    struct ProcessStateScope;
    void RunCommand(const ScriptCommand& command);

    std::unique_ptr<DataDir> dataDir_;
    EventLog events_;
    std::unique_ptr<ProcessStateScope> processState_;
    std::unique_ptr<Log::Capture> logs_;
    std::unique_ptr<Engine> engine_;
    AudioSystem* audio_ = nullptr;
    ScriptedAdSdk* scriptedAds_ = nullptr;
    HouseAdSdk* houseAds_ = nullptr;
    MainScene scene_;
};

}  // namespace tuvik
