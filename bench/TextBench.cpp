// Laying out a paragraph of the app's kind (mixed Latin, Chinese and an emoji, wrapped and
// centred in a box). "Relayout" is the steady cost of a text on screen whose glyphs are already in
// the atlas; "ColdAtlas" adds drawing every glyph into a fresh atlas, as on the first frame or a
// change of language; "BestFit" shrinks the paragraph into a box too small for its largest size.
#include <benchmark/benchmark.h>

#include "platform/render/text/TextLayout.h"

namespace {
using namespace tuvik;

constexpr const char* kParagraph =
    "Hi, I'm Tuvik! Let me use the microphone so I can hear you and say it all back! "
    "你好，我是图维克！让我用麦克风听你说话，然后我再说一遍。 Какое я животное? 🐶";

FontSet& Fonts() {
    static FontSet fonts;
    return fonts;
}

TextStyle Centred(int fontSize, bool bestFit) {
    TextStyle style;
    style.fontSize = fontSize;
    style.horizontal = HorizontalAlign::Centre;
    style.vertical = VerticalAlign::Middle;
    style.bestFit = bestFit;
    return style;
}

void Relayout(benchmark::State& state) {
    GlyphAtlas atlas;
    TextLayout layout(Fonts(), atlas);
    const TextStyle style = Centred(32, false);
    layout.Lay(kParagraph, {20, 20}, {600, 400}, style);
    for (auto _ : state) benchmark::DoNotOptimize(layout.Lay(kParagraph, {20, 20}, {600, 400}, style));
}
BENCHMARK(Relayout)->Unit(benchmark::kMicrosecond);

void ColdAtlas(benchmark::State& state) {
    GlyphAtlas atlas;
    TextLayout layout(Fonts(), atlas);
    const TextStyle style = Centred(32, false);
    for (auto _ : state) {
        atlas.Reset();
        benchmark::DoNotOptimize(layout.Lay(kParagraph, {20, 20}, {600, 400}, style));
    }
}
BENCHMARK(ColdAtlas)->Unit(benchmark::kMillisecond);

void BestFit(benchmark::State& state) {
    GlyphAtlas atlas;
    TextLayout layout(Fonts(), atlas);
    const TextStyle style = Centred(64, true);
    for (auto _ : state) benchmark::DoNotOptimize(layout.Lay(kParagraph, {0, 0}, {300, 120}, style));
}
BENCHMARK(BestFit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
