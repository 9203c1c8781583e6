// The engine's bookkeeping at scale: delayed calls, destruction and listeners must each cost
// O(n) (or n log n) for n of them, so the figures below should grow linearly with the argument
// (the "BigO" rows give the fitted complexity).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Notification.h"

namespace {
using namespace tuvik;

class Ticker : public Component {
public:
    int calls = 0;
    void Tick() { ++calls; }

protected:
    void Awake() override { RegisterInvokable("Tick", &Ticker::Tick); }
};

// n calls, spread over 100 components, that all fall due in the same frame.
void DelayedCallsDueInOneFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Engine engine;
        auto& scene = engine.CreateScene("s");
        std::vector<Ticker*> tickers;
        for (int i = 0; i < 100; ++i) tickers.push_back(&scene.CreateObject("t").AddComponent<Ticker>());
        for (int i = 0; i < n; ++i) tickers[static_cast<std::size_t>(i % 100)]->Invoke("Tick", 0.04f);
        state.ResumeTiming();
        engine.Step();
        benchmark::DoNotOptimize(tickers[0]->calls);
    }
    state.SetComplexityN(n);
}
BENCHMARK(DelayedCallsDueInOneFrame)->Arg(5000)->Arg(10000)->Arg(20000)->Complexity()->Unit(benchmark::kMillisecond);

// n repeating calls on 100 components, staggered so that 100 fall due in each frame: the cost of
// one frame should depend on the 100, hardly on n.
void RepeatingCallsPerFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int frames = n / 100;
    Engine engine;
    auto& scene = engine.CreateScene("s");
    std::vector<Ticker*> tickers;
    for (int i = 0; i < 100; ++i) tickers.push_back(&scene.CreateObject("t").AddComponent<Ticker>());
    const float period = static_cast<float>(frames) / static_cast<float>(engine.fps());
    for (int i = 0; i < n; ++i)
        tickers[static_cast<std::size_t>(i % 100)]->InvokeRepeating(
            "Tick", static_cast<float>(i / 100 + 1) / static_cast<float>(engine.fps()), period);
    for (auto _ : state) engine.Step();
    state.SetComplexityN(n);
}
BENCHMARK(RepeatingCallsPerFrame)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity()->Unit(benchmark::kMicrosecond);

// n objects, each with a component, destroyed in one frame; half of them children of one parent.
void DestroyObjectsInOneFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        auto& scene = engine->CreateScene("s");
        auto& parent = scene.CreateObject("parent");
        std::vector<GameObject*> objects;
        for (int i = 0; i < n; ++i) {
            auto& o = scene.CreateObject("o", i % 2 ? &parent : nullptr);
            o.AddComponent<Ticker>().Invoke("Tick", 10.0f);
            objects.push_back(&o);
        }
        engine->Step();
        for (GameObject* o : objects) engine->Destroy(*o);
        state.ResumeTiming();
        engine->Step();
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(DestroyObjectsInOneFrame)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Complexity()->Unit(benchmark::kMillisecond);

class Listener : public Component {
public:
    void Heard() {}
};

// n listeners added to one list, then one raise.
void AddListenersToOneList(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    auto& listener = engine.CreateScene("s").CreateObject("l").AddComponent<Listener>();
    for (auto _ : state) {
        Notification<> list;
        for (int i = 0; i < n; ++i) list.AddListener(&listener, &Listener::Heard);
        list.Raise();
        benchmark::DoNotOptimize(list.ListenerCount());
    }
    state.SetComplexityN(n);
}
BENCHMARK(AddListenersToOneList)->Arg(5000)->Arg(10000)->Arg(20000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
