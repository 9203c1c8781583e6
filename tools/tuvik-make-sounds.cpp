// tuvik-make-sounds: makes the character's clips into a folder, as <folder>/clips/...: the effects
// (giggles, boings, the blink, the jingle, the UI click), synthesised without words, and the
// character's lines (the welcome, the animal game's, the instruments', the animal calls) spoken in
// each of the app's languages by espeak-ng at a cartoon pitch. All mono, 22050 Hz, 16-bit, each at
// its class's loudness (Loudness.h). Deterministic: the same build gives the same bytes, so the build can make
// them rather than keep them in the source tree.
#include <espeak-ng/speak_lib.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "ClipFile.h"
#include "Loudness.h"
#include "SpokenLines.h"
#include "app/CliParse.h"
#include "platform/core/Random.h"

namespace {

using namespace tuvik::spoken;

// Effects are computed at this rate and main insists that espeak-ng speaks at it too, because both
// kinds of clip are written with this one number.
constexpr int kRate = 22050;
constexpr double kTwoPi = 2 * std::numbers::pi;
using Samples = std::vector<float>;

// A tone added into `out` from `at` seconds for `seconds`: its pitch glides exponentially from
// `from` to `to` Hz, wobbling by `wobble` (a fraction of the pitch) at `wobbleHz`, the wobble
// dying away at `wobbleDecay` per second; `overtone` is the level of the octave above. A short
// attack and a decay shaped by `decay` (per second) keep the ends free of clicks.
struct Tone {
    // Add's callers name these fields in braces, and C++ wants such names in declaration order, so
    // moving a field breaks those calls. Add divides by `seconds` and `from`, so neither may be
    // zero, and `to` needs the same sign as `from`.
    double at = 0, seconds = 0.2, from = 440, to = 440, level = 1;
    double wobble = 0, wobbleHz = 0, wobbleDecay = 0, overtone = 0, decay = 3;
};

// Mixes one tone into the buffer and keeps what is already there, so callers build a clip by
// calling this several times with different `at` values. Times become sample counts by truncation:
// 0.35 s is 7717 samples.
void Add(Samples& out, const Tone& t) {
    const auto start = static_cast<std::size_t>(t.at * kRate);
    const auto count = static_cast<std::size_t>(t.seconds * kRate);
    // The buffer only ever grows: a tone that ends before the present end leaves the length alone,
    // and a gap before a later tone is filled with zeros.
    if (out.size() < start + count) out.resize(start + count, 0.0f);
    // Each ramp takes at most a quarter of the tone, so the two can't meet even in a very short
    // one. A 0.09 s syllable gets the full 0.01 s and 0.02 s; a 0.02 s tone would get 0.005 s for
    // each.
    const double attack = std::min(0.01, t.seconds / 4), release = std::min(0.02, t.seconds / 4);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double time = static_cast<double>(i) / kRate;
        // Equal times give equal pitch ratios, as the ear hears them: from 110 to 420 Hz the
        // halfway pitch is about 215 Hz, not the 265 Hz of a straight line.
        const double glide = t.from * std::pow(t.to / t.from, time / t.seconds);
        // A factor around 1 on the pitch. With `wobble` 0.25 and `wobbleDecay` 4, the swing starts
        // near 25% and is down to about 2% after 0.6 s.
        const double wobble = 1 + t.wobble * std::exp(-t.wobbleDecay * time) * std::sin(kTwoPi * t.wobbleHz * time);
        // The phase is summed sample by sample because the pitch keeps changing. Multiplying the
        // current pitch by the elapsed time instead would give the wrong pitch during a glide.
        phase += kTwoPi * glide * wobble / kRate;
        // The smallest of the three terms wins: the rise, the full level or the fall. In a 0.2 s
        // tone at 0.19 s the fall gives 0.01 / 0.02 = 0.5, and a decay of 3 brings that to about
        // 0.28.
        const double envelope = std::min({1.0, time / attack, (t.seconds - time) / release}) * std::exp(-t.decay * time);
        out[start + i] += static_cast<float>(t.level * envelope * (std::sin(phase) + t.overtone * std::sin(2 * phase)));
    }
}

// White noise from the process generator (seeded per clip) under an exponential decay.
void AddNoise(Samples& out, double at, double seconds, double level, double decay) {
    // Unlike a tone, noise has no attack ramp: it starts at full level and only decays. With a
    // decay of 40, about 14% is left after 0.05 s.
    const auto start = static_cast<std::size_t>(at * kRate);
    const auto count = static_cast<std::size_t>(seconds * kRate);
    if (out.size() < start + count) out.resize(start + count, 0.0f);
    for (std::size_t i = 0; i < count; ++i) {
        const double time = static_cast<double>(i) / kRate;
        // One random number is drawn per sample, so changing the length of one burst also changes
        // the noise of later bursts in the same clip.
        out[start + i] += static_cast<float>(level * std::exp(-decay * time)) * tuvik::Random::Range(-1.0f, 1.0f);
    }
}

// A giggle: short "heh" syllables falling in pitch, each with a little breath.
Samples Giggle(double pitch, int syllables) {
    Samples out;
    for (int i = 0; i < syllables; ++i) {
        // Syllables start 0.12 s apart and last 0.09 s, which leaves 0.03 s of silence between
        // them. Each is 6% lower than the one before: from 820 Hz the sixth is near 602 Hz. Within
        // a syllable the pitch also drops, from 15% above `p` down to `p`.
        const double at = i * 0.12, p = pitch * std::pow(0.94, i);
        Add(out, {.at = at, .seconds = 0.09, .from = p * 1.15, .to = p, .level = 0.8, .wobble = 0.04, .wobbleHz = 30,
                  .overtone = 0.4, .decay = 12});
        AddNoise(out, at, 0.05, 0.06, 40);
    }
    return out;
}

// A spring: a low pitch shooting up, wobbling as it settles.
Samples Boing(double from, double to, double seconds) {
    Samples out;
    // `at` and `level` keep their defaults, so the spring starts at once at full level. The wobble
    // fades faster than the sound does, which lets the pitch settle on `to` while it can still be
    // heard.
    Add(out, {.seconds = seconds, .from = from, .to = to, .wobble = 0.25, .wobbleHz = 11, .wobbleDecay = 4,
              .overtone = 0.2, .decay = 3});
    return out;
}

struct Effect {
    const char* name;
    std::function<Samples()> make;
    double lufs = tuvik::loudness::kEffectLufs;
};

// The effects, by clip name under clips/fx/. The sound tables in assets/sounds name them.
const std::vector<Effect>& Effects() {
    static const std::vector<Effect> effects{
        {"giggle-high", [] { return Giggle(820, 6); }},
        {"giggle-low", [] { return Giggle(560, 5); }},
        {"boing", [] { return Boing(110, 420, 0.6); }},
        {"boing-high", [] { return Boing(220, 780, 0.45); }},
        {"boing-double", [] {
             Samples out = Boing(140, 480, 0.35);
             Samples second = Boing(180, 620, 0.4);
             out.resize(static_cast<std::size_t>(0.3 * kRate) + second.size(), 0.0f);
             for (std::size_t i = 0; i < second.size(); ++i) out[static_cast<std::size_t>(0.3 * kRate) + i] += second[i];
             return out;
         }},
        // An "oh!" of surprise: up and back down, voiced with an overtone.
        {"ooh", [] {
             Samples out;
             Add(out, {.seconds = 0.25, .from = 420, .to = 640, .wobble = 0.02, .wobbleHz = 6, .overtone = 0.5, .decay = 0});
             Add(out, {.at = 0.25, .seconds = 0.35, .from = 640, .to = 380, .wobble = 0.03, .wobbleHz = 6,
                       .overtone = 0.5, .decay = 3});
             return out;
         }},
        {"whee", [] {
             Samples out;
             Add(out, {.seconds = 0.7, .from = 380, .to = 1500, .wobble = 0.03, .wobbleHz = 7, .overtone = 0.3, .decay = 1});
             return out;
         }},
        // A high five: a slap and a bright chirp.
        {"high-five", [] {
             Samples out;
             AddNoise(out, 0, 0.08, 0.9, 60);
             Add(out, {.at = 0.05, .seconds = 0.3, .from = 900, .to = 1800, .level = 0.6, .overtone = 0.2, .decay = 6});
             return out;
         }},
        {"blink-tick", [] {
             Samples out;
             Add(out, {.seconds = 0.18, .from = 2600, .to = 2200, .level = 0.7, .decay = 25});
             AddNoise(out, 0, 0.02, 0.2, 200);
             return out;
         }, tuvik::loudness::kTickLufs},
        // The welcome without words, for every language: a rising arpeggio.
        {"welcome-jingle", [] {
             Samples out;
             const double notes[] = {523.25, 659.25, 783.99, 1046.5};
             for (int i = 0; i < 4; ++i)
                 Add(out, {.at = i * 0.16, .seconds = i == 3 ? 0.5 : 0.3, .from = notes[i], .to = notes[i], .level = 0.6,
                           .overtone = 0.25, .decay = i == 3 ? 4.0 : 8.0});
             return out;
         }},
        // Fidgets while nobody plays: a hum, a yawn, a whistle.
        {"hum", [] {
             Samples out;
             const double notes[] = {330, 370, 330, 294, 330};
             for (int i = 0; i < 5; ++i)
                 Add(out, {.at = i * 0.2, .seconds = 0.22, .from = notes[i], .to = notes[i], .level = 0.5,
                           .wobble = 0.01, .wobbleHz = 5, .overtone = 0.6, .decay = 1});
             return out;
         }},
        {"yawn", [] {
             Samples out;
             Add(out, {.seconds = 1.1, .from = 700, .to = 240, .level = 0.7, .wobble = 0.02, .wobbleHz = 5,
                       .overtone = 0.5, .decay = 1});
             AddNoise(out, 0, 1.1, 0.04, 1);
             return out;
         }},
        {"whistle", [] {
             Samples out;
             Add(out, {.seconds = 0.4, .from = 1200, .to = 1800, .level = 0.6, .decay = 0});
             Add(out, {.at = 0.4, .seconds = 0.5, .from = 1800, .to = 1350, .level = 0.6, .wobble = 0.02, .wobbleHz = 8,
                       .decay = 2});
             return out;
         }},
        {"click", [] {
             Samples out;
             Add(out, {.seconds = 0.18, .from = 1500, .to = 1100, .level = 0.8, .decay = 25});
             AddNoise(out, 0, 0.015, 0.3, 300);
             return out;
         }},
    };
    return effects;
}

// Receives the speech piece by piece while Speak waits in espeak_Synth, and appends it to the
// vector Speak passed along. A nonzero return would stop the synthesis.
int Collect(short* samples, int count, espeak_EVENT* events) {
    // A null block marks the end of the speech and carries no samples.
    if (samples && count > 0) {
        auto* out = static_cast<Samples*>(events->user_data);
        for (int i = 0; i < count; ++i) out->push_back(samples[i] / 32768.0f);
    }
    return 0;
}

// The first of the language's voices this espeak-ng has, set up high and a little fast; a voice
// passed over is logged. Throws when it has none of them.
const Voice& UseVoice(const Language& language) {
    for (const Voice& voice : language.voices) {
        // A voice counts as present when espeak-ng accepts its name. A refusal is not an error
        // yet, as a later entry may still do.
        if (espeak_SetVoiceByName(voice.name) != EE_OK) {
            std::cerr << "tuvik-make-sounds: no espeak-ng voice \"" << voice.name << "\" for \"" << language.code
                      << "\"; trying the next\n";
            continue;
        }
        // The final 0 makes each value absolute. Going through the languages one after another
        // therefore sets the same pitch, range and speed each time instead of adding to the last.
        espeak_SetParameter(espeakPITCH, 85, 0);
        espeak_SetParameter(espeakRANGE, 80, 0);
        espeak_SetParameter(espeakRATE, 190, 0);
        // Compares addresses to see whether this is a fallback, which works because the loop
        // variable is a reference into the vector; with a copy it would report every voice as one.
        if (&voice != &language.voices.front())
            std::cerr << "tuvik-make-sounds: \"" << language.code << "\" spoken with the voice \"" << voice.name
                      << "\"\n";
        // main indexes the texts by line number, so a short list would be read past its end. Only
        // the chosen voice is checked: a wrong count in a fallback list shows up once that voice
        // is used.
        if (voice.texts->size() != LineNames().size())
            throw std::logic_error("the voice \"" + std::string(voice.name) + "\" has " +
                                   std::to_string(voice.texts->size()) + " texts for " +
                                   std::to_string(LineNames().size()) + " lines");
        // The reference points into the static table of Languages, so it stays valid after the
        // return.
        return voice;
    }
    throw std::runtime_error(std::string("espeak-ng has none of the voices for \"") + language.code + "\"");
}

// Speaks with whatever voice and settings UseVoice left in place, so that has to run first. If
// espeak-ng produces nothing the result is empty, and Finished turns that into an error.
Samples Speak(const std::string& text) {
    Samples speech;
    // The call is synchronous under the output mode main chose, so the local vector is complete
    // when it returns. The size includes the terminating zero.
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &speech);
    return speech;
}

// Leading and trailing silence off, then at its class's loudness (Loudness.h).
Samples Finished(Samples samples, double lufs) {
    const auto audible = [](float s) { return std::abs(s) > 1e-3f; };
    const auto first = std::find_if(samples.begin(), samples.end(), audible);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), audible).base();
    if (first >= last) throw std::runtime_error("it came out silent");
    Samples out(first, last);
    tuvik::loudness::Level(out, kRate, lufs, tuvik::loudness::kMomentarySeconds);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Makes the character's effects and spoken lines as WAV clips under <folder>/clips.",
                 "tuvik-make-sounds"};
    std::string out;
    cli.add_option("folder", out, "the folder to write clips/fx/*.wav and clips/voice/<language>/*.wav into")
        ->required();
    if (auto exit = tuvik::ParseCommandLine(cli, std::vector<std::string>(argv, argv + argc), "tuvik-make-sounds", std::cout,
                                            std::cerr))
        return *exit;

    const std::filesystem::path folder = std::filesystem::path(out) / "clips";
    try {
        std::uint32_t seed = 1;
        for (const Effect& effect : Effects()) {
            tuvik::Random::Seed(seed++);
            try {
                tuvik::WriteMonoClip(folder / "fx" / (std::string(effect.name) + ".wav"), kRate,
                                     Finished(effect.make(), effect.lufs));
            } catch (const std::runtime_error& e) {
                throw std::runtime_error("effect \"" + std::string(effect.name) + "\": " + e.what());
            }
        }

        if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) != kRate) {
            std::cerr << "tuvik-make-sounds: espeak-ng could not start at " << kRate
                      << " Hz (is espeak-ng-data installed?)\n";
            return 2;
        }
        struct Stop {
            ~Stop() { espeak_Terminate(); }
        } stop;
        espeak_SetSynthCallback(Collect);
        for (const Language& language : Languages()) {
            const Voice& voice = UseVoice(language);
            for (std::size_t i = 0; i < LineNames().size(); ++i) {
                const std::string& line = LineNames()[i];
                try {
                    tuvik::WriteMonoClip(folder / "voice" / language.code / (line + ".wav"), kRate,
                                         Finished(Speak((*voice.texts)[i]), tuvik::loudness::kVoiceLufs));
                } catch (const std::runtime_error& e) {
                    throw std::runtime_error("\"" + line + "\" in \"" + language.code + "\": " + e.what());
                }
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "tuvik-make-sounds: " << e.what() << "\n";
        return 2;
    }
    return 0;
}
