// One frame of the home scene, headless: every component, the animators, the sound manager and
// the ad manager, with no room to hear and nothing playing (goal: at most 0.2 ms a frame).
#include <benchmark/benchmark.h>

#include "platform/ads/ScriptedAdSdk.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RoomCapture.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "ads/SAdsManager.h"
#include "scenes/MainScene.h"
#include "startup/SPermanetVariables.h"

namespace {
using namespace tuvik;

void HomeSceneFrame(benchmark::State& state) {
    ProcessState::ResetAll();
    Log::Capture quiet;  // the scene's start-up lines
    SPermanetVariables::isMicrophonePermitted = true;
    {
        Engine engine;
        AudioSystem::Install(engine, RoomCapture::Silence(engine.fps()));
        AdSdk::Install(engine, std::make_unique<ScriptedAdSdk>());
        engine.CreateScene("StartUp").CreateObject("SAdsManager").AddComponent<SAdsManager>();
        RegisterMainSceneBehaviours();
        BuildMainScene(engine.CreateScene("Main"), *PrepareMainScene());
        engine.RunFrames(100);  // past the welcome
        for (auto _ : state) engine.Step();
    }
    ProcessState::ResetAll();
}
BENCHMARK(HomeSceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
