// tuvik-make-music: plays the instruments' notes, the percussion pads and the dance tunes on
// FluidSynth from a General MIDI SoundFont, offline, into a folder as <folder>/clips/...:
//   keys/<piano|trumpet|guitar>/N   N = 0..7, C4 D4 E4 F4 G4 A4 B4 C5
//   pads/<cymbals|drum>/N           N = 0..3
//   dances/N                        N = 0..3, seamless loops
// All mono, 44100 Hz (the mixer's rate, so a loop is played sample for sample), 16-bit, each at its
// class's loudness (Loudness.h). No audio driver, no reverb or chorus, one thread and float output
// without dither: the same SoundFont gives the same bytes on every run, so the build makes the clips
// rather than keep them.
#include <fluidsynth.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ClipFile.h"
#include "DanceTempo.h"
#include "Loudness.h"
#include "app/CliParse.h"

namespace {

using tuvik::kClipRate;
using tuvik::kSynthBlock;
constexpr int kDrumChannel = 9;
using Samples = std::vector<float>;

struct Event {
    int frame = 0;
    int channel = 0;
    int key = 0;
    int velocity = 0;  // 0: the note is let go
};

// FluidSynth's first error (the cause; later ones tell what failed because of it), which the tool's
// own one-line message then carries; its warnings are passed on, its chatter is not.
std::string& FirstError() {
    static std::string error;
    return error;
}

void RouteFluidSynthLog() {
    const auto keep = [](int, const char* message, void*) {
        if (FirstError().empty()) FirstError() = message;
    };
    fluid_set_log_function(FLUID_PANIC, keep, nullptr);
    fluid_set_log_function(FLUID_ERR, keep, nullptr);
    fluid_set_log_function(
        FLUID_WARN, [](int, const char* message, void*) { std::cerr << "tuvik-make-music: " << message << "\n"; },
        nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
}

// A synthesiser over the SoundFont, rendering event lists into mono samples.
class Synth {
public:
    explicit Synth(const std::filesystem::path& soundFont) {
        settings_.reset(new_fluid_settings());
        fluid_settings_setnum(settings_.get(), "synth.sample-rate", kClipRate);
        fluid_settings_setint(settings_.get(), "synth.reverb.active", 0);
        fluid_settings_setint(settings_.get(), "synth.chorus.active", 0);
        fluid_settings_setint(settings_.get(), "synth.cpu-cores", 1);
        fluid_settings_setint(settings_.get(), "synth.polyphony", 256);
        fluid_settings_setnum(settings_.get(), "synth.gain", 0.4);
        synth_.reset(new_fluid_synth(settings_.get()));
        if (!synth_) throw std::runtime_error("FluidSynth could not start");
        if (fluid_synth_sfload(synth_.get(), soundFont.c_str(), 1) == FLUID_FAILED)
            throw std::runtime_error(soundFont.string() + ": not a SoundFont FluidSynth can load (" + FirstError() +
                                     ")");
    }

    // From silence, with these General MIDI programs on channels 0, 1, ... (channel 9 is the drums),
    // their notes bent by `bend` semitones (at most an octave).
    Samples Render(const std::vector<int>& programs, std::vector<Event> events, int frames, int bend = 0) {
        fluid_synth_system_reset(synth_.get());
        for (std::size_t channel = 0; channel < programs.size(); ++channel)
            if (static_cast<int>(channel) != kDrumChannel) {
                fluid_synth_program_change(synth_.get(), static_cast<int>(channel), programs[channel]);
                fluid_synth_pitch_wheel_sens(synth_.get(), static_cast<int>(channel), kBendRange);
                fluid_synth_pitch_bend(synth_.get(), static_cast<int>(channel),
                                       kBendCentre + bend * kBendCentre / kBendRange);
            }
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b) { return a.frame < b.frame; });
        Samples left(kSynthBlock), right(kSynthBlock), out;
        out.reserve(static_cast<std::size_t>(frames));
        auto next = events.begin();
        for (int at = 0; at < frames; at += kSynthBlock) {
            for (; next != events.end() && next->frame < at + kSynthBlock; ++next) {
                if (next->velocity > 0)
                    fluid_synth_noteon(synth_.get(), next->channel, next->key, next->velocity);
                else
                    fluid_synth_noteoff(synth_.get(), next->channel, next->key);
            }
            fluid_synth_write_float(synth_.get(), kSynthBlock, left.data(), 0, 1, right.data(), 0, 1);
            for (int i = 0; i < kSynthBlock && at + i < frames; ++i) out.push_back(0.5f * (left[i] + right[i]));
        }
        fluid_synth_all_sounds_off(synth_.get(), -1);
        return out;
    }

private:
    static constexpr int kBendRange = 12, kBendCentre = 8192;
    struct DeleteSettings {
        void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
    };
    struct DeleteSynth {
        void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
    };
    std::unique_ptr<fluid_settings_t, DeleteSettings> settings_;  // outlives the synth
    std::unique_ptr<fluid_synth_t, DeleteSynth> synth_;
};

int Frames(double seconds) { return static_cast<int>(std::lround(seconds * kClipRate)); }

// The last `seconds` faded out along a half cosine, ending on exact zero, so a clip that is cut
// off while it still rings does not click.
void FadeOut(Samples& samples, double seconds) {
    const std::size_t fade = std::min(samples.size(), static_cast<std::size_t>(Frames(seconds)));
    const std::size_t from = samples.size() - fade;
    for (std::size_t i = 0; i < fade; ++i)
        samples[from + i] *= static_cast<float>(0.5 + 0.5 * std::cos(std::numbers::pi * (i + 1) / fade));
}

// From its first sample over 1% of the peak, faded in over a millisecond: some of the SoundFont's
// samples open with a few milliseconds of near silence, which would make those keys answer late.
void TrimToOnset(Samples& samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    const auto onset =
        std::find_if(samples.begin(), samples.end(), [&](float s) { return std::abs(s) > 0.01f * peak; });
    samples.erase(samples.begin(), onset);
    const std::size_t fade = std::min(samples.size(), static_cast<std::size_t>(Frames(0.001)));
    for (std::size_t i = 0; i < fade; ++i) samples[i] *= static_cast<float>(i) / static_cast<float>(fade);
}

// Rendered past the note's length, so that once trimmed to its onset it still fills it.
constexpr double kOnsetMargin = 0.05;

// One struck or played note: held `hold` seconds, then let go; `length` seconds in all, the last
// `fade` of them faded out, at the loudness every instrument shares. `bend` semitones under the
// key, the note is played from that key's sample bent up to it.
Samples Note(Synth& synth, int channel, int program, int key, double hold, double length, double fade, int bend = 0) {
    std::vector<int> programs(static_cast<std::size_t>(channel) + 1, 0);
    programs[static_cast<std::size_t>(channel)] = program;
    const int played = key - bend;
    Samples out = synth.Render(programs, {{0, channel, played, 100}, {Frames(hold), channel, played, 0}},
                               Frames(length + kOnsetMargin), bend);
    TrimToOnset(out);
    out.resize(static_cast<std::size_t>(Frames(length)), 0.0f);
    tuvik::loudness::Level(out, kClipRate, tuvik::loudness::kNoteLufs, tuvik::loudness::kMomentarySeconds);
    FadeOut(out, fade);
    return out;
}

// A dance tune: a melody doubled on its repeat, over a bass, off-beat chords and a drum kit.
// Melodies are written as "NOTE/STEPS" tokens (C5/2, F#4/3, r/2 for a rest) with '|' between bars,
// which the reader checks against the bar's length; chords are one per beat ("C", "G7", "Am",
// "D7", "F"), '|' between bars too.
struct Tune {
    const char* name;
    tuvik::DanceTempo tempo;  // its dance's, which his steps keep to as well
    int melodyProgram, doubleProgram, doubleShift, bassProgram, chordProgram;
    const char* melody;
    const char* chords;

    int StepFrames() const { return tempo.stepBlocks * kSynthBlock; }
    int BeatSteps() const { return tempo.beatSteps; }
    int BarSteps() const { return tempo.beatSteps * tempo.barBeats; }
};

// The four tunes: all traditional or older than a century and a half, written out here from the
// tunes themselves. 2/4 tunes count sixteenths, the jig eighths; 16 bars each, the melody's second
// eight bars played again with a second instrument.
const std::vector<Tune>& Tunes() {
    static const std::vector<Tune> tunes{
        // Offenbach's galop (1858), its famous eight bars twice; 159 quarters a minute.
        {"Can-can", tuvik::kDanceTempos[0], 56, 72, 12, 58, 0,
         "C5/8 | D5/2 F5/2 E5/2 D5/2 | G5/2 r/2 G5/2 r/2 | G5/2 A5/2 E5/2 F5/2 | D5/2 r/2 D5/2 r/2 |"
         " D5/2 F5/2 E5/2 D5/2 | C5/2 C6/2 B5/2 A5/2 | G5/2 F5/2 E5/2 D5/2 |"
         " C5/8 | D5/2 F5/2 E5/2 D5/2 | G5/2 r/2 G5/2 r/2 | G5/2 A5/2 E5/2 F5/2 | D5/2 r/2 D5/2 r/2 |"
         " D5/2 F5/2 E5/2 D5/2 | C5/2 C6/2 B5/2 A5/2 | G5/2 F5/2 E5/2 D5/2",
         "C C | G7 G7 | C C | C C | G7 G7 | G7 G7 | C Am | G7 G7 |"
         " C C | G7 G7 | C C | C C | G7 G7 | G7 G7 | C Am | G7 G7"},
        // Stephen Foster (1848): verse and chorus, the pickup of the verse closing the last bar; 120 a minute.
        {"Oh! Susanna", tuvik::kDanceTempos[1], 105, 40, 12, 32, 25,
         "E4/2 G4/2 G4/3 A4/1 | G4/2 E4/2 C4/3 D4/1 | E4/2 E4/2 D4/2 C4/2 | D4/4 C4/2 D4/2 |"
         " E4/2 G4/2 G4/3 A4/1 | G4/2 E4/2 C4/3 D4/1 | E4/2 E4/2 D4/2 D4/2 | C4/8 |"
         " F4/4 F4/4 | A4/4 A4/2 A4/2 | G4/2 G4/2 E4/2 C4/2 | D4/4 C4/2 D4/2 |"
         " E4/2 G4/2 G4/3 A4/1 | G4/2 E4/2 C4/3 D4/1 | E4/2 E4/2 D4/2 D4/2 | C4/4 C4/2 D4/2",
         "C C | C C | C C | G7 G7 | C C | C C | C G7 | C C |"
         " F F | F F | C C | G7 G7 | C C | C C | C G7 | C C"},
        // Traditional, eighteenth century: verse and chorus on a fife, as a march; 120 a minute.
        {"Yankee Doodle", tuvik::kDanceTempos[2], 72, 56, -12, 58, 61,
         "C5/2 C5/2 D5/2 E5/2 | C5/2 E5/2 D5/2 G4/2 | C5/2 C5/2 D5/2 E5/2 | C5/4 B4/4 |"
         " C5/2 C5/2 D5/2 E5/2 | F5/2 E5/2 D5/2 C5/2 | B4/2 G4/2 A4/2 B4/2 | C5/4 C5/4 |"
         " A4/3 B4/1 A4/2 G4/2 | A4/2 B4/2 C5/4 | G4/3 A4/1 G4/2 F4/2 | E4/4 G4/4 |"
         " A4/3 B4/1 A4/2 G4/2 | A4/2 B4/2 C5/2 A4/2 | G4/2 C5/2 B4/2 D5/2 | C5/4 C5/4",
         "C C | C G7 | C C | C G7 | C C | F C | G7 G7 | C C |"
         " F F | F C | G7 G7 | C C | F F | F F | C G7 | C C"},
        // A traditional Irish jig in 6/8, its first part twice, the repeat on a tin whistle; 110 a minute.
        {"The Irish Washerwoman", tuvik::kDanceTempos[3], 40, 78, 12, 32, 21,
         "B4/1 G4/1 G4/1 D4/1 G4/1 G4/1 | B4/1 G4/1 B4/1 D5/1 C5/1 B4/1 | C5/1 A4/1 A4/1 E4/1 A4/1 A4/1 |"
         " C5/1 B4/1 C5/1 E5/1 D5/1 C5/1 | B4/1 G4/1 G4/1 D4/1 G4/1 G4/1 | B4/1 G4/1 B4/1 D5/1 C5/1 B4/1 |"
         " C5/1 B4/1 C5/1 A4/1 D5/1 C5/1 | B4/1 G4/1 G4/1 G4/1 D5/1 C5/1 |"
         " B4/1 G4/1 G4/1 D4/1 G4/1 G4/1 | B4/1 G4/1 B4/1 D5/1 C5/1 B4/1 | C5/1 A4/1 A4/1 E4/1 A4/1 A4/1 |"
         " C5/1 B4/1 C5/1 E5/1 D5/1 C5/1 | B4/1 G4/1 G4/1 D4/1 G4/1 G4/1 | B4/1 G4/1 B4/1 D5/1 C5/1 B4/1 |"
         " C5/1 B4/1 C5/1 A4/1 D5/1 C5/1 | B4/1 G4/1 G4/1 G4/1 D5/1 C5/1",
         "G G | G G | D7 D7 | D7 D7 | G G | G G | D7 D7 | G G |"
         " G G | G G | D7 D7 | D7 D7 | G G | G G | D7 D7 | G G"},
    };
    return tunes;
}

// "C" is 0 .. "B" 11, with a '#' after the letter a semitone up; -1 for anything else.
int PitchClass(const std::string& name, std::size_t& at) {
    static const std::string letters = "C D EF G A B";
    const std::size_t letter = at < name.size() ? letters.find(name[at]) : std::string::npos;
    if (letter == std::string::npos || name[at] == ' ') return -1;
    int pitch = static_cast<int>(letter);
    if (++at < name.size() && name[at] == '#') ++pitch, ++at;
    return pitch;
}

struct Played {
    int key;  // MIDI key, 0 for a rest
    int step, steps;
};

// The melody's notes in steps from the start; throws on a token it cannot read or a bar whose
// notes do not fill it.
std::vector<Played> ReadMelody(const Tune& tune) {
    std::vector<Played> notes;
    std::istringstream in(tune.melody);
    int step = 0, barStart = 0;
    const auto endBar = [&] {
        if (step - barStart != tune.BarSteps())
            throw std::logic_error(std::string(tune.name) + ": bar " + std::to_string(barStart / tune.BarSteps() + 1) +
                                   " holds " + std::to_string(step - barStart) + " steps");
        barStart = step;
    };
    for (std::string token; in >> token;) {
        if (token == "|") {
            endBar();
            continue;
        }
        const std::size_t slash = token.find('/');
        std::size_t at = 0;
        int key = 0;
        if (token.substr(0, slash) != "r") {
            const int pitch = PitchClass(token, at);
            if (pitch < 0 || at + 1 != slash || token[at] < '0' || token[at] > '8')
                throw std::logic_error(std::string(tune.name) + ": cannot read the note \"" + token + "\"");
            key = 12 * (token[at] - '0' + 1) + pitch;
        }
        const int steps = slash == std::string::npos ? 0 : std::atoi(token.c_str() + slash + 1);
        if (steps <= 0) throw std::logic_error(std::string(tune.name) + ": no length in \"" + token + "\"");
        notes.push_back({key, step, steps});
        step += steps;
    }
    endBar();
    return notes;
}

// The chord of every beat as its pitch classes, root first.
std::vector<std::vector<int>> ReadChords(const Tune& tune) {
    std::vector<std::vector<int>> chords;
    std::istringstream in(tune.chords);
    for (std::string token; in >> token;) {
        if (token == "|") continue;
        std::size_t at = 0;
        const int root = PitchClass(token, at);
        const std::string kind = token.substr(at);
        std::vector<int> intervals;
        if (kind.empty()) intervals = {0, 4, 7};
        else if (kind == "m") intervals = {0, 3, 7};
        else if (kind == "7") intervals = {0, 4, 7, 10};
        if (root < 0 || intervals.empty())
            throw std::logic_error(std::string(tune.name) + ": cannot read the chord \"" + token + "\"");
        std::vector<int> chord;
        for (int interval : intervals) chord.push_back((root + interval) % 12);
        chords.push_back(chord);
    }
    return chords;
}

// General MIDI drum keys.
constexpr int kKick = 36, kSnare = 38, kClosedHat = 42, kCrash = 49;

struct Arrangement {
    std::vector<Event> events;
    int frames;  // the tune's length
};

// The tune's notes from `offset` on. Channels: 0 melody, 1 its double, 2 bass, 3 chords, 9 drums.
Arrangement Arrange(const Tune& tune, int offset) {
    const std::vector<Played> melody = ReadMelody(tune);
    const std::vector<std::vector<int>> chords = ReadChords(tune);
    const int totalSteps = melody.back().step + melody.back().steps;
    const int bars = totalSteps / tune.BarSteps();
    if (static_cast<int>(chords.size()) * tune.BeatSteps() != totalSteps)
        throw std::logic_error(std::string(tune.name) + ": " + std::to_string(chords.size()) + " chords for " +
                               std::to_string(bars) + " bars");
    // The dance is timed to a loop of so many bars, so the tune must fill exactly that.
    if (bars != tune.tempo.bars || bars * tune.BarSteps() != totalSteps)
        throw std::logic_error(std::string(tune.name) + ": " + std::to_string(totalSteps) + " steps, not the " +
                               std::to_string(tune.tempo.bars) + " bars its dance is timed to");
    std::vector<Event> events;
    const auto play = [&](int channel, int key, int velocity, int step, double steps) {
        const int from = offset + step * tune.StepFrames();
        events.push_back({from, channel, key, velocity});
        events.push_back({from + static_cast<int>(steps * tune.StepFrames()), channel, key, 0});
    };
    const int secondHalf = totalSteps / 2;
    for (const Played& note : melody) {
        if (note.key == 0) continue;
        play(0, note.key, 104, note.step, note.steps * 0.9);
        if (note.step >= secondHalf) play(1, note.key + tune.doubleShift, 84, note.step, note.steps * 0.9);
    }
    const int offBeat = (tune.BeatSteps() + 1) / 2;
    for (int beat = 0; beat * tune.BeatSteps() < totalSteps; ++beat) {
        const std::vector<int>& chord = chords[static_cast<std::size_t>(beat)];
        const int step = beat * tune.BeatSteps();
        // Oom-pah: the root on the first beat of a pair, the fifth on the second.
        play(2, 36 + chord[beat % 2 == 0 ? 0 : 2], 92, step, tune.BeatSteps() * 0.8);
        // The chord on the off-beat, short, each tone placed between G3 and F#4 so the chords move little.
        for (int pitch : chord) play(3, 55 + (pitch + 5) % 12, 58, step + offBeat, (tune.BeatSteps() - offBeat) * 0.7);
        const bool barStart = step % tune.BarSteps() == 0;
        play(kDrumChannel, barStart ? kKick : kSnare, barStart ? 100 : 80, step, 1);
        if (barStart && (step / tune.BarSteps()) % 8 == 0) play(kDrumChannel, kCrash, 84, step, 1);
    }
    // The hi-hat on every eighth.
    const int eighth = tune.BeatSteps() % 2 == 0 ? tune.BeatSteps() / 2 : 1;
    for (int step = 0; step < totalSteps; step += eighth)
        play(kDrumChannel, kClosedHat, step % tune.BeatSteps() == 0 ? 70 : 52, step, 0.5);
    return {events, totalSteps * tune.StepFrames()};
}

// A tune as a loop that runs into its own start with nothing missing: it is played twice in a row
// and the second time is kept. What still rings at the end of the first time (the last notes'
// release, a cymbal) is then at the start of the loop, exactly as it will be when the loop comes
// round, and the end of the loop is the synthesiser's own run into the second time's start, so
// the seam is as smooth as any other moment of the tune.
Samples Dance(Synth& synth, const Tune& tune) {
    Arrangement first = Arrange(tune, 0);
    const int loop = first.frames;
    std::vector<Event> events = std::move(first.events);
    const std::vector<Event> again = Arrange(tune, loop).events;
    events.insert(events.end(), again.begin(), again.end());
    const std::vector<int> programs{tune.melodyProgram, tune.doubleProgram, tune.bassProgram, tune.chordProgram};
    Samples both = synth.Render(programs, events, 2 * loop);
    Samples out(both.begin() + loop, both.end());
    tuvik::loudness::Level(out, kClipRate, tuvik::loudness::kMusicLufs, tuvik::loudness::kShortTermSeconds, true);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Plays the instruments' notes, the percussion pads and the dance loops with FluidSynth into WAV "
                 "clips under <folder>/clips.",
                 "tuvik-make-music"};
    std::string out, soundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    cli.add_option("folder", out, "the folder to write clips/keys, clips/pads and clips/dances into")->required();
    cli.add_option("--soundfont", soundFont, "the General MIDI SoundFont to play them on");
    if (auto exit = tuvik::ParseCommandLine(cli, std::vector<std::string>(argv, argv + argc), "tuvik-make-music",
                                            std::cout, std::cerr))
        return *exit;

    if (!std::filesystem::is_regular_file(soundFont)) {
        std::cerr << "tuvik-make-music: no SoundFont at " << soundFont << " (install timgm6mb-soundfont)\n";
        return 2;
    }
    RouteFluidSynthLog();
    // Checked before loading, which would report a bad file through other libraries' logs too.
    if (!fluid_is_soundfont(soundFont.c_str())) {
        std::cerr << "tuvik-make-music: " << soundFont << " is not a SoundFont (" << FirstError() << ")\n";
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(out) / "clips";
    try {
        Synth synth(soundFont);
        // General MIDI programs: acoustic grand, trumpet, nylon guitar. The trumpet's E4-G4 sample
        // swells in over 80 ms where its neighbours speak at once, so those keys are played from D4's
        // and A4's samples, bent (semitones up, by key).
        const struct {
            const char* name;
            int program;
            std::array<int, 8> bends;
        } instruments[] = {{"piano", 0, {}}, {"trumpet", 56, {0, 0, 2, 3, -2, 0, 0, 0}}, {"guitar", 24, {}}};
        const int scale[] = {60, 62, 64, 65, 67, 69, 71, 72};
        for (const auto& instrument : instruments)
            for (std::size_t n = 0; n < 8; ++n)
                tuvik::WriteMonoClip(folder / "keys" / instrument.name / (std::to_string(n) + ".wav"), kClipRate,
                                     Note(synth, 0, instrument.program, scale[n], 0.75, 1.3, 0.15,
                                          instrument.bends[n]));

        // Cymbals ring on, so they are longer and fade for longer. Crash, ride, splash, open hi-hat;
        // bass drum, snare, high tom, low tom.
        const int cymbals[] = {49, 51, 55, 46}, drums[] = {36, 38, 50, 45};
        for (int n = 0; n < 4; ++n) {
            tuvik::WriteMonoClip(folder / "pads" / "cymbals" / (std::to_string(n) + ".wav"), kClipRate,
                                 Note(synth, kDrumChannel, 0, cymbals[n], 0.5, 1.6, 0.5));
            tuvik::WriteMonoClip(folder / "pads" / "drum" / (std::to_string(n) + ".wav"), kClipRate,
                                 Note(synth, kDrumChannel, 0, drums[n], 0.3, 0.8, 0.15));
        }

        for (std::size_t n = 0; n < Tunes().size(); ++n) {
            const Tune& tune = Tunes()[n];
            try {
                tuvik::WriteMonoClip(folder / "dances" / (std::to_string(n) + ".wav"), kClipRate, Dance(synth, tune));
            } catch (const std::runtime_error& e) {
                throw std::runtime_error(std::string(tune.name) + ": " + e.what());
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "tuvik-make-music: " << e.what() << "\n";
        return 2;
    }
    return 0;
}
