// What the app's animated interface costs a frame. 1,000 flip-books ticking, each a packed image placed
// anew at every one of its frames (12 a second in a 25 fps engine): the cost per flip-book of a whole
// engine frame, the ticks and the layout's look at their elements included. And 10,000 tween components
// of each new family looping without end ("NewTweens/UIAlphaTween", ...), every one on its own object
// with the target it writes, played by itself (an end-value tween, which has none, by a call): the cost
// per tween of the tween slot, where their values are written, as the tween library's own benchmark
// measures it. "allocations_per_frame" counts operator-new calls
// during what is measured: none are wanted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Controls.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "sprites/SimplePackedAnimation.h"
#include "support/AllocationCounter.h"
#include "tweens/AudioVolumenTween.h"
#include "platform/ui/Text.h"
#include "tweens/PositionAxisTween.h"
#include "tweens/RotationAxisTween.h"
#include "tweens/ScaleAxisTween.h"
#include "tweens/UIAlphaTween.h"
#include "tweens/UIColorTween.h"
#include "tweens/UINumberTween.h"
#include "tweens/UISliderToTween.h"
#include "tweens/UISliderTween.h"
#include "tweens/UISpriteTween.h"
#include "tweens/UIUVPositionTween.h"

namespace {
using namespace tuvik;

// The time per thing and the allocations per frame, `count` things sharing each frame.
void Count(benchmark::State& state, std::size_t allocations, int count, const char* per) {
    state.counters[per] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void FlipBooksTicking(benchmark::State& state) {
    constexpr int kBooks = 1000;
    Engine engine;
    auto& scene = engine.CreateScene("books");
    auto& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    const auto frames = std::make_shared<TexturePackerFrame>(TexturePackerFrame{{{"*", {10, -10, 80, 80}, {100, 100}}}});
    std::vector<std::shared_ptr<const Sprite>> sprites;
    for (const char* name : {"spark-0", "spark-1", "spark-2", "spark-3", "spark-4", "spark-5", "spark-6", "spark-7"})
        sprites.push_back(std::make_shared<Sprite>(Sprite{name}));
    for (int i = 0; i < kBooks; ++i) {
        auto& holder = scene.CreateObject("Book", &canvas);
        holder.AddComponent<RectTransform>().sizeDelta = {64, 64};
        auto& frame = scene.CreateObject("Frame", &holder);
        frame.AddComponent<RectTransform>();
        auto& image = frame.AddComponent<PacketImage>({.settings = [&](PacketImage& p) { p.frameData = frames; }});
        holder.AddComponent<SimplePackedAnimation>({.settings = [&](SimplePackedAnimation& b) {
            b.Sprites = sprites;
            b.animations = {{"spark", 0, 7, 0}};
            b.image = Ref<PacketImage>(image);
        }});
    }
    engine.RunFrames(25);
    std::size_t allocations = 0;
    for (auto _ : state) {
        test::AllocationCounter counter;
        engine.Step();
        allocations += counter.count();
    }
    Count(state, allocations, kBooks, "per_flipbook_frame");
}
BENCHMARK(FlipBooksTicking)->Unit(benchmark::kMicrosecond);

// 10,000 of T on objects made by `make`, each set by `set`, playing for ever: by itself, or for an
// end-value tween from a call to 100.
template <class T>
void NewTweens(benchmark::State& state, const std::function<void(GameObject&)>& make, const std::function<void(T&, int)>& set) {
    constexpr int kTweens = 10000;
    Engine engine;
    auto& scene = engine.CreateScene("tweens");
    auto& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    for (int i = 0; i < kTweens; ++i) {
        auto& object = scene.CreateObject("o", &canvas);
        make(object);
        auto& tween = object.AddComponent<T>({.settings = [&](T& t) {
            if constexpr (requires { t.AutoStart; }) t.AutoStart = true;
            set(t, i);
        }});
        if constexpr (!requires { tween.AutoStart; }) tween.PlayTween(100);
    }
    engine.RunFrames(25);  // started by themselves, and a second of passes
    TweenSystem& tweens = TweenSystem::Of(engine);
    Time time = engine.time();
    std::size_t allocations = 0;
    for (auto _ : state) {
        ++time.frameCount;
        time.time += time.deltaTime;
        time.unscaledTime += time.unscaledDeltaTime;
        test::AllocationCounter counter;
        tweens.Tween(time);
        allocations += counter.count();
    }
    Count(state, allocations, kTweens, "per_tween_frame");
}

float Length(int i) { return 0.3f + 0.01f * static_cast<float>(i % 50); }
LoopType Looping(int i) { return i % 2 ? LoopType::Loop : LoopType::PingPong; }

void Alpha(benchmark::State& state) {
    NewTweens<UIAlphaTween>(state, [](GameObject& o) { o.AddComponent<CanvasGroup>(); },
                            [](UIAlphaTween& t, int i) {
                                t.From = 0;
                                t.To = 1;
                                t.Duration = Length(i);
                                t.Loop = Looping(i);
                            });
}
void Color(benchmark::State& state) {
    NewTweens<UIColorTween>(state, [](GameObject& o) { o.AddComponent<RectTransform>(); o.AddComponent<Image>(); },
                            [](UIColorTween& t, int i) {
                                t.From = {1, 1, 1, 1};
                                t.To = {1, 0.5f, 0, 1};
                                t.Duration = Length(i);
                                t.Loop = Looping(i);
                            });
}
void SpriteFlip(benchmark::State& state) {
    std::vector<std::shared_ptr<const Sprite>> sprites;
    for (const char* name : {"s0", "s1", "s2", "s3", "s4", "s5"}) sprites.push_back(std::make_shared<Sprite>(Sprite{name}));
    NewTweens<UISpriteTween>(state, [](GameObject& o) { o.AddComponent<RectTransform>(); o.AddComponent<Image>(); },
                             [&](UISpriteTween& t, int i) {
                                 t.ImageSpriteList = sprites;
                                 t.Duration = Length(i);
                                 t.Loop = LoopType::Loop;
                             });
}
void UvScroll(benchmark::State& state) {
    NewTweens<UIUVPositionTween>(state, [](GameObject& o) { o.AddComponent<RectTransform>(); o.AddComponent<RawImage>(); },
                                 [](UIUVPositionTween& t, int i) {
                                     t.ToXY = {1, 0};
                                     t.Duration = Length(i) * 10;
                                     t.Loop = LoopType::Loop;
                                 });
}
void Volume(benchmark::State& state) {
    NewTweens<AudioVolumenTween>(state, [](GameObject& o) { o.AddComponent<AudioSource>(); },
                                 [](AudioVolumenTween& t, int i) {
                                     t.Duration = Length(i);
                                     t.Loop = Looping(i);
                                 });
}
// One axis in use, X, of an axis tween (PositionAxisTween, RotationAxisTween or ScaleAxisTween).
template <class T>
void AxisX(benchmark::State& state) {
    NewTweens<T>(state, [](GameObject&) {},
                 [](T& t, int i) {
                     t.To = t.From + glm::vec3(100, 0, 0);
                     t.UseYAxis = t.UseZAxis = false;
                     t.XDuration = Length(i);
                     t.XLoop = Looping(i);
                 });
}
// An end-value tween (UINumberTween, UISliderTween or UISliderToTween) looping on its way to 100.
template <class T>
void ToEnd(benchmark::State& state, const std::function<void(GameObject&)>& make) {
    NewTweens<T>(state, make, [](T& t, int i) {
        t.Duration = Length(i);
        t.Loop = Looping(i);
    });
}
void Number(benchmark::State& state) {
    ToEnd<UINumberTween>(state, [](GameObject& o) { o.AddComponent<RectTransform>(); o.AddComponent<Text>(); });
}
void Slide(benchmark::State& state) {
    ToEnd<UISliderTween>(state, [](GameObject& o) { o.AddComponent<Slider>().maxValue = 100; });
}
void SlideTo(benchmark::State& state) {
    ToEnd<UISliderToTween>(state, [](GameObject& o) { o.AddComponent<Slider>().maxValue = 100; });
}
BENCHMARK(Alpha)->Name("NewTweens/UIAlphaTween")->Unit(benchmark::kMicrosecond);
BENCHMARK(Color)->Name("NewTweens/UIColorTween")->Unit(benchmark::kMicrosecond);
BENCHMARK(SpriteFlip)->Name("NewTweens/UISpriteTween")->Unit(benchmark::kMicrosecond);
BENCHMARK(UvScroll)->Name("NewTweens/UIUVPositionTween")->Unit(benchmark::kMicrosecond);
BENCHMARK(Volume)->Name("NewTweens/AudioVolumenTween")->Unit(benchmark::kMicrosecond);
BENCHMARK(AxisX<PositionAxisTween>)->Name("NewTweens/PositionAxisTween")->Unit(benchmark::kMicrosecond);
BENCHMARK(AxisX<RotationAxisTween>)->Name("NewTweens/RotationAxisTween")->Unit(benchmark::kMicrosecond);
BENCHMARK(AxisX<ScaleAxisTween>)->Name("NewTweens/ScaleAxisTween")->Unit(benchmark::kMicrosecond);
BENCHMARK(Number)->Name("NewTweens/UINumberTween")->Unit(benchmark::kMicrosecond);
BENCHMARK(Slide)->Name("NewTweens/UISliderTween")->Unit(benchmark::kMicrosecond);
BENCHMARK(SlideTo)->Name("NewTweens/UISliderToTween")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
