// 10,000 tweens running in the tween library, each with start, update and completion callbacks to
// a component that writes the value it is handed, as the tween components do: looping and
// ping-pong passes of different lengths and delays, so that pass ends come every frame. There is
// one benchmark per curve ("TweensUpdating/easeOutBack", ...), and one with every curve in turn
// ("TweensUpdating/everyCurve", the worst case: a different curve at every step defeats the branch
// predictor). The figures to read are "per_tween_frame" (the cost of one tween's step in the tween
// slot) and "allocations_per_frame" (operator-new calls during the slot: none are wanted).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/tween/TweenSystem.h"
#include "support/AllocationCounter.h"
#include "tweens/TweenNames.h"

namespace {
using namespace tuvik;

class Written : public Component {
public:
    glm::vec4 value{0.0f};
    int passes = 0;
};

constexpr int kEveryCurve = -1;

// `curve` is an EaseType, or kEveryCurve for tween i on curve i % 32.
void TweensUpdating(benchmark::State& state, int curve) {
    constexpr int kTweens = 10000, kObjects = 1000;
    Engine engine;
    auto& scene = engine.CreateScene("s");
    TweenSystem& tweens = TweenSystem::Of(engine);
    std::vector<Written*> owners;
    for (int i = 0; i < kObjects; ++i) owners.push_back(&scene.CreateObject("o").AddComponent<Written>());
    for (int i = 0; i < kTweens; ++i) {
        Written* owner = owners[static_cast<std::size_t>(i % kObjects)];
        TweenSettings s;
        s.width = 1 + i % 4;
        s.from = glm::vec4(0.0f);
        s.to = glm::vec4(static_cast<float>(i));
        s.duration = 0.2f + 0.01f * static_cast<float>(i % 50);
        s.delay = i % 3 == 0 ? 0.04f : 0.0f;
        s.ease = TweenNames::Ease(curve == kEveryCurve ? i % 32 : curve);
        s.loop = TweenNames::Loop(1 + i % 2);
        s.onStart = [owner] { ++owner->passes; };
        s.onUpdate = [owner](const glm::vec4& v) { owner->value = v; };
        s.onComplete = [owner] { ++owner->passes; };
        tweens.Start(owner->gameObject(), *owner, std::move(s));
    }
    Time time;
    time.deltaTime = time.unscaledDeltaTime = 0.04f;
    tweens.Tween(time);  // their first steps

    std::size_t allocations = 0;
    for (auto _ : state) {
        ++time.frameCount;
        test::AllocationCounter counter;
        tweens.Tween(time);
        allocations += counter.count();
    }
    benchmark::DoNotOptimize(owners[0]->value);
    if (tweens.Count(owners[0]->gameObject()) != kTweens / kObjects) state.SkipWithError("tweens ended");
    state.counters["per_tween_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

}  // namespace

// The benchmarks are named after the curves, which are known only once static initialisation is done.
int main(int argc, char** argv) {
    for (int curve = 0; curve < static_cast<int>(TweenNames::easeTypes.size()); ++curve)
        benchmark::RegisterBenchmark(("TweensUpdating/" + TweenNames::easeTypes[curve]).c_str(), TweensUpdating, curve)
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TweensUpdating/everyCurve", TweensUpdating, kEveryCurve)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
