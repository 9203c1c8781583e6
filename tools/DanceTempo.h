#pragma once
// The dances' tempos, the one table both tools time a dance by: tuvik-make-music plays each dance's
// tune on its beat, tuvik-make-model times his steps to the same beat, so a dance and its music stay
// together for as long as the loop plays.
#include <array>

namespace tuvik {

// The clips' rate, the mixer's, so a loop is played sample for sample.
inline constexpr int kClipRate = 44100;
// FluidSynth computes this many frames at a time and takes events between blocks, so notes fall on
// block boundaries, and a loop whose length is a whole number of blocks repeats exactly.
inline constexpr int kSynthBlock = 64;
// A dance goes round in this many beats, so each loop (a whole number of them) holds it a whole
// number of times.
inline constexpr int kDanceCycleBeats = 8;

struct DanceTempo {
    int stepBlocks;  // the tune's shortest note, in synthesiser blocks
    int beatSteps;   // steps a beat
    int barBeats;    // beats a bar
    int bars;        // bars a loop

    constexpr int BeatFrames() const { return stepBlocks * kSynthBlock * beatSteps; }
    constexpr int LoopFrames() const { return BeatFrames() * barBeats * bars; }
    constexpr double BeatSeconds() const { return static_cast<double>(BeatFrames()) / kClipRate; }
    constexpr double CycleSeconds() const { return kDanceCycleBeats * BeatSeconds(); }
};

// Dance N's tempo, N = 0..3: the Can-can (2/4 counted in sixteenths, 159 quarters a minute), Oh!
// Susanna and Yankee Doodle (the same, 120 a minute) and The Irish Washerwoman (6/8 counted in
// eighths, 110 dotted quarters a minute); 16 bars of two beats each.
inline constexpr std::array<DanceTempo, 4> kDanceTempos{{{65, 4, 2, 16}, {86, 4, 2, 16}, {86, 4, 2, 16}, {125, 3, 2, 16}}};

static_assert([] {
    for (const DanceTempo& tempo : kDanceTempos)
        if (tempo.barBeats * tempo.bars % kDanceCycleBeats != 0) return false;
    return true;
}(), "every loop holds a whole number of dance cycles");

}  // namespace tuvik
