// 100 animators stepping a controller of the character's kind: three layers, a handful of states
// with exit-time and parameter transitions, and behaviours on most states. The figure to read is
// "per_animator_step": the cost of one animator's step, engine frame overhead included.
#include <benchmark/benchmark.h>

#include <vector>

#include "character/CharacterBehaviours.h"
#include "platform/anim/Animator.h"
#include "platform/anim/StateMachineBehaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace {
using namespace tuvik;

class Counter : public StateMachineBehaviour {
public:
    int updates = 0;
    void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override { ++updates; }
};

constexpr const char* kController = R"({
  "parameters": [{"name": "Go", "type": "trigger"}, {"name": "HeadPlay", "type": "int"},
                 {"name": "Listen", "type": "bool"}, {"name": "Energy", "type": "float", "default": 0.5}],
  "layers": [
    {"name": "Base", "defaultState": "Idle", "states": [
      {"name": "Idle", "clip": "idle", "length": 2, "loop": true,
       "behaviours": [{"type": "AnimatorEndEvent"}, {"type": "Counter"}],
       "transitions": [{"to": "Head", "conditions": [{"parameter": "Go", "mode": "If"}]},
                       {"to": "Listen", "conditions": [{"parameter": "Listen", "mode": "If"}]}]},
      {"name": "Head", "clip": "head", "length": 0.4,
       "behaviours": [{"type": "IntParameterRandomSetter", "settings": {"IntParameterName": "HeadPlay", "StateCount": 3}}],
       "transitions": [{"to": "Head1", "conditions": [{"parameter": "HeadPlay", "mode": "Equals", "threshold": 1}]},
                       {"to": "Idle", "exitTime": 1}]},
      {"name": "Head1", "clip": "head1", "length": 0.6, "behaviours": [{"type": "Counter"}],
       "transitions": [{"to": "Idle", "exitTime": 1}]},
      {"name": "Listen", "clip": "listen", "length": 1, "loop": true,
       "transitions": [{"to": "Idle", "conditions": [{"parameter": "Listen", "mode": "IfNot"}]}]}]},
    {"name": "Face", "defaultState": "Open", "states": [
      {"name": "Open", "clip": "open", "length": 0.2, "transitions": [{"to": "Blink", "exitTime": 1}]},
      {"name": "Blink", "clip": "blink", "length": 0.12, "behaviours": [{"type": "Counter"}],
       "transitions": [{"to": "Open", "exitTime": 1}]}]},
    {"name": "Body", "defaultState": "Stand", "states": [
      {"name": "Stand", "clip": "stand", "length": 1, "loop": true, "behaviours": [{"type": "Counter"}],
       "transitions": [{"to": "Sway", "conditions": [{"parameter": "Energy", "mode": "Greater", "threshold": 0.75},
                                                     {"parameter": "Listen", "mode": "IfNot"}]}]},
      {"name": "Sway", "clip": "sway", "length": 1.5, "loop": true,
       "transitions": [{"to": "Stand", "conditions": [{"parameter": "Energy", "mode": "Less", "threshold": 0.25}]}]}]}]})";

void AnimatorsStepping(benchmark::State& state) {
    constexpr int kAnimators = 100;
    RegisterCharacterBehaviours();
    BehaviourRegistry::Register<Counter>("Counter");
    auto controller = AnimatorController::FromJson(kController, "bench").value();
    Engine engine;
    auto& scene = engine.CreateScene("s");
    std::vector<Animator*> animators;
    for (int i = 0; i < kAnimators; ++i) {
        auto& a = scene.CreateObject("a").AddComponent<Animator>();
        a.SetController(controller);
        animators.push_back(&a);
    }
    int frame = 0;
    for (auto _ : state) {
        // Every frame a tenth of them is poked, and the others' parameters drift.
        for (int i = frame % 10; i < kAnimators; i += 10) animators[static_cast<std::size_t>(i)]->SetTrigger("Go");
        Animator& a = *animators[static_cast<std::size_t>(frame % kAnimators)];
        a.SetBool("Listen", frame % 7 == 0);
        a.SetFloat("Energy", static_cast<float>(frame % 5) / 4.0f);
        engine.Step();
        ++frame;
    }
    benchmark::DoNotOptimize(animators[0]->GetBehaviour<Counter>()->updates);
    state.counters["per_animator_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * kAnimators,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(AnimatorsStepping)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
