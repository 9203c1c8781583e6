// Animators posing a 20-joint figure each: every step samples the current state's clip (a rotation
// and a translation per joint, 30 keys a second) and writes it onto the joints; with the argument 1,
// the states change every half second with a quarter-second crossfade, so half the steps blend two
// clips. The figure to read is "per_animator_step", engine frame overhead included.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace {
using namespace tuvik;

constexpr int kJoints = 20;
constexpr int kKeys = 31;  // a second at 30 keys a second

AnimationClip Swing(const std::string& name, float amplitude) {
    AnimationClip clip{name, {}, {}};
    for (int j = 0; j < kJoints; ++j) {
        AnimationChannel turn{"joint" + std::to_string(j), AnimationPath::Rotation, AnimationInterpolation::Linear, 4, {}, {}};
        AnimationChannel move{turn.target, AnimationPath::Translation, AnimationInterpolation::Linear, 3, {}, {}};
        for (int k = 0; k < kKeys; ++k) {
            const float t = static_cast<float>(k) / (kKeys - 1);
            const float half = amplitude * std::sin(6.2831853f * t + static_cast<float>(j)) / 2;
            turn.times.push_back(t);
            move.times.push_back(t);
            turn.values.insert(turn.values.end(), {0, 0, std::sin(half), std::cos(half)});
            move.values.insert(move.values.end(), {0, 0.1f + 0.01f * half, 0});
        }
        clip.channels.push_back(std::move(turn));
        clip.channels.push_back(std::move(move));
    }
    return clip;
}

void AnimatorsPosing(benchmark::State& state) {
    constexpr int kAnimators = 20;
    const bool crossfading = state.range(0) != 0;
    auto clips = std::make_shared<ClipSet>();
    clips->clips = {Swing("sway", 0.3f), Swing("wave", 0.8f)};
    const std::string controllerJson = std::string(R"({"layers": [{"name": "Base", "defaultState": "Sway", "states": [
      {"name": "Sway", "clip": "sway", "length": 1, "loop": true,
       "transitions": [{"to": "Wave", "exitTime": )") + (crossfading ? "0.5" : "1e9") + R"(, "duration": 0.25}]},
      {"name": "Wave", "clip": "wave", "length": 1, "loop": true,
       "transitions": [{"to": "Sway", "exitTime": 0.5, "duration": 0.25}]}]}]})";
    auto controller = AnimatorController::FromJson(controllerJson, "bench").value();

    Engine engine;
    Scene& scene = engine.CreateScene("s");
    for (int a = 0; a < kAnimators; ++a) {
        GameObject& root = scene.CreateObject("figure");
        GameObject* parent = &root;
        for (int j = 0; j < kJoints; ++j) parent = &scene.CreateObject("joint" + std::to_string(j), parent);
        Animator& animator = root.AddComponent<Animator>();
        animator.SetController(controller);
        animator.SetClips(clips);
    }
    engine.Step();  // binds the clips
    for (auto _ : state) engine.Step();
    benchmark::DoNotOptimize(scene.Find("joint19")->transform().localRotation);
    state.counters["per_animator_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * kAnimators,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(AnimatorsPosing)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
