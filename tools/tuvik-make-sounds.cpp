// tuvik-make-sounds: makes the character's clips into a folder, as <folder>/clips/...: the effects
// (giggles, boings, the blink, the jingle, the UI click), synthesised without words, and the
// character's lines (the welcome, the animal game's, the instruments', the animal calls) spoken in
// each of the app's languages by espeak-ng at a cartoon pitch. All mono,
// 22050 Hz, 16-bit. Deterministic: the same build gives the same bytes, so the build can make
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
#include "app/CliParse.h"
#include "platform/core/Random.h"

namespace {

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

// One clip to make: `name` becomes the file name, and `make` returns raw samples that main passes
// through Finished. Levels inside one effect therefore matter only in relation to each other, not
// as the final loudness.
struct Effect {
    const char* name;
    std::function<Samples()> make;
};

// The effects, by clip name under clips/fx/. The sound tables in assets/sounds name them.
const std::vector<Effect>& Effects() {
    // Built on the first call and kept. The order matters: main seeds the generator by position, 1
    // for the first effect, 2 for the second. An effect inserted in the middle changes the noise
    // in those after it, so append new ones to keep the old clips' bytes.
    static const std::vector<Effect> effects{
        {"giggle-high", [] { return Giggle(820, 6); }},
        {"giggle-low", [] { return Giggle(560, 5); }},
        {"boing", [] { return Boing(110, 420, 0.6); }},
        {"boing-high", [] { return Boing(220, 780, 0.45); }},
        {"boing-double", [] {
             // The second spring starts at 0.3 s, while the first, 0.35 s long, is still dying
             // away. The buffer is first widened to 6615 + 8820 = 15435 samples, which is longer
             // than the first spring, so nothing is cut off and the additions stay in range.
             Samples out = Boing(140, 480, 0.35);
             Samples second = Boing(180, 620, 0.4);
             out.resize(static_cast<std::size_t>(0.3 * kRate) + second.size(), 0.0f);
             for (std::size_t i = 0; i < second.size(); ++i) out[static_cast<std::size_t>(0.3 * kRate) + i] += second[i];
             return out;
         }},
        // An "oh!" of surprise: up and back down, voiced with an overtone.
        {"ooh", [] {
             Samples out;
             // A decay of 0 holds the level through the rise. The second tone begins at 0.25 s on
             // the same 640 Hz where this one ends, so the pitch carries on across the join;
             // change both numbers together.
             Add(out, {.seconds = 0.25, .from = 420, .to = 640, .wobble = 0.02, .wobbleHz = 6, .overtone = 0.5, .decay = 0});
             Add(out, {.at = 0.25, .seconds = 0.35, .from = 640, .to = 380, .wobble = 0.03, .wobbleHz = 6,
                       .overtone = 0.5, .decay = 3});
             return out;
         }},
        {"whee", [] {
             Samples out;
             // From 380 to 1500 Hz is almost two octaves, and the exponential glide spreads them
             // evenly over the 0.7 s.
             Add(out, {.seconds = 0.7, .from = 380, .to = 1500, .wobble = 0.03, .wobbleHz = 7, .overtone = 0.3, .decay = 1});
             return out;
         }},
        // A high five: a slap and a bright chirp.
        {"high-five", [] {
             Samples out;
             // By the time the chirp enters at 0.05 s, the slap has decayed to about 5% of its
             // start, so the two are heard one after the other although they overlap.
             AddNoise(out, 0, 0.08, 0.9, 60);
             Add(out, {.at = 0.05, .seconds = 0.3, .from = 900, .to = 1800, .level = 0.6, .overtone = 0.2, .decay = 6});
             return out;
         }},
        {"blink-tick", [] {
             Samples out;
             // A decay of 25 leaves about 1% of the level after 0.18 s, so the tick is over well
             // before its nominal length.
             Add(out, {.seconds = 0.18, .from = 2600, .to = 2200, .level = 0.7, .decay = 25});
             AddNoise(out, 0, 0.02, 0.2, 200);
             return out;
         }},
        // The welcome without words, for every language: a rising arpeggio.
        {"welcome-jingle", [] {
             Samples out;
             const double notes[] = {523.25, 659.25, 783.99, 1046.5};
             // Notes start 0.16 s apart but last 0.3 s, so each rings into the next. The last is
             // longer and decays half as fast, which makes the ending; the whole takes 0.48 + 0.5
             // = 0.98 s.
             for (int i = 0; i < 4; ++i)
                 Add(out, {.at = i * 0.16, .seconds = i == 3 ? 0.5 : 0.3, .from = notes[i], .to = notes[i], .level = 0.6,
                           .overtone = 0.25, .decay = i == 3 ? 4.0 : 8.0});
             return out;
         }},
        // Fidgets while nobody plays: a hum, a yawn, a whistle.
        {"hum", [] {
             Samples out;
             const double notes[] = {330, 370, 330, 294, 330};
             // Each note overlaps the next by 0.02 s, the length of the release ramp, so one fades
             // out as the other comes in and the hum doesn't break up.
             for (int i = 0; i < 5; ++i)
                 Add(out, {.at = i * 0.2, .seconds = 0.22, .from = notes[i], .to = notes[i], .level = 0.5,
                           .wobble = 0.01, .wobbleHz = 5, .overtone = 0.6, .decay = 1});
             return out;
         }},
        {"yawn", [] {
             Samples out;
             Add(out, {.seconds = 1.1, .from = 700, .to = 240, .level = 0.7, .wobble = 0.02, .wobbleHz = 5,
                       .overtone = 0.5, .decay = 1});
             // The breath has the length and decay of the tone, so it stays in the same proportion
             // to it, 0.04 to 0.7, apart from the tone's ramps at the ends.
             AddNoise(out, 0, 1.1, 0.04, 1);
             return out;
         }},
        {"whistle", [] {
             Samples out;
             // No overtone is set, so this is a pure sine. The second part takes over at 0.4 s
             // from the same 1800 Hz.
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

// The spoken lines, by clip name under clips/voice/<language>/, in the order every language's texts
// follow: the welcome, the animal game's three successes and three failures, each instrument picked
// up and put down (piano, trumpet, cymbals, guitar, drum), and each animal's call in the order of
// the app's animal_* strings. The sound and voice tables in assets name them.
const std::vector<std::string>& LineNames() {
    // Position is the only link between a name and its text: the name at index i is the file name
    // for the text at index i of every list in Languages. UseVoice compares the counts, which
    // catches a missing entry but not two that are swapped. Add or move a line here and in all the
    // lists at once.
    static const std::vector<std::string> names{
        "welcome",   "success-1",   "success-2",   "success-3",   "failure-1",   "failure-2",   "failure-3",
        "piano",     "trumpet",     "cymbals",     "guitar",      "drum",        "piano-bye",   "trumpet-bye",
        "cymbals-bye", "guitar-bye", "drum-bye",   "dog",         "cat",         "cow",         "pig",
        "sheep",     "horse",       "duck",        "rooster"};
    return names;
}

using Texts = std::vector<const char*>;  // one per line name, in that order

// A language's voices to try in order, each with its texts.
struct Voice {
    // The name is what espeak-ng is asked for. The texts belong to the voice and not to the
    // language, because two voices of one language may read different scripts.
    const char* name;
    const Texts* texts;
};
struct Language {
    // Used as the folder name under clips/voice/, so it need not match the name of the voice that
    // speaks.
    const char* code;
    std::vector<Voice> voices;
};

const std::vector<Language>& Languages() {
    // The text lists are static because the table at the end keeps pointers to them for the rest
    // of the run. One list can serve several entries, as this one does for "es" and "n_es", so an
    // edit here changes both.
    static const Texts spanish{"¡Hola! ¡Soy Tuvik!",
                               "¡Muy bien!", "¡Genial!", "¡Sí!", "¡Uy!", "¡Inténtalo otra vez!", "¡Ese no!",
                               "¡Piano!", "¡Trompeta!", "¡Platillos!", "¡Guitarra!", "¡Tambor!",
                               "¡Adiós, piano!", "¡Adiós, trompeta!", "¡Adiós, platillos!", "¡Adiós, guitarra!", "¡Adiós, tambor!",
                               "¡Guau guau!", "¡Miau!", "¡Muuu!", "¡Oinc oinc!", "¡Beee!", "¡Iiijiii!", "¡Cua cua!",
                               "¡Quiquiriquí!"};
    static const Texts english{"Hello! I'm Tuvik!",
                               "Well done!", "Great!", "Yes!", "Oops!", "Try again!", "Not that one!",
                               "Piano!", "Trumpet!", "Cymbals!", "Guitar!", "Drum!",
                               "Bye, piano!", "Bye, trumpet!", "Bye, cymbals!", "Bye, guitar!", "Bye, drum!",
                               "Woof woof!", "Meow!", "Moo!", "Oink oink!", "Baa!", "Neigh!", "Quack quack!",
                               "Cock-a-doodle-doo!"};
    static const Texts portuguese{"Olá! Eu sou o Tuvik!",
                                  "Muito bem!", "Boa!", "Isso!", "Ops!", "Tenta outra vez!", "Esse não!",
                                  "Piano!", "Trompete!", "Pratos!", "Violão!", "Tambor!",
                                  "Tchau, piano!", "Tchau, trompete!", "Tchau, pratos!", "Tchau, violão!", "Tchau, tambor!",
                                  "Au au!", "Miau!", "Muuu!", "Óinc óinc!", "Méé!", "Iiirrí!", "Quá quá!",
                                  "Cocoricó!"};
    // The digit after each syllable is its tone. These are the same lines as in the list of
    // characters below, so a change to one belongs in the other too.
    static const Texts pinyin{"ni3 hao3! wo3 shi4 tu2 wei2 ke4!",
                              "zhen1 bang4!", "tai4 hao3 le!", "dui4!", "ai1 ya1!", "zai4 shi4 yi2 ci4!",
                              "bu2 shi4 zhe4 ge4!",
                              "gang1 qin2!", "xiao3 hao4!", "bo2!", "ji2 ta1!", "gu3!",
                              "zai4 jian4, gang1 qin2!", "zai4 jian4, xiao3 hao4!", "zai4 jian4, bo2!",
                              "zai4 jian4, ji2 ta1!", "zai4 jian4, gu3!",
                              "wang1 wang1!", "miao1 miao1!", "mou1 mou1!", "heng1 heng1!", "mie1 mie1!",
                              "xi1 lv4 lv4!", "ga1 ga1!", "wo1 wo1 wo1!"};
    static const Texts hanzi{"你好！我是图维克！",
                             "真棒！", "太好了！", "对！", "哎呀！", "再试一次！", "不是这个！",
                             "钢琴！", "小号！", "钹！", "吉他！", "鼓！",
                             "再见，钢琴！", "再见，小号！", "再见，钹！", "再见，吉他！", "再见，鼓！",
                             "汪汪！", "喵喵！", "哞哞！", "哼哼！", "咩咩！", "希律律！", "嘎嘎！", "喔喔喔！"};
    static const Texts japanese{"こんにちは！ぼく、トゥヴィク！",
                                "よくできたね！", "すごい！", "そうだよ！", "おっと！", "もういっかい！", "それじゃないよ！",
                                "ピアノ！", "トランペット！", "シンバル！", "ギター！", "たいこ！",
                                "バイバイ、ピアノ！", "バイバイ、トランペット！", "バイバイ、シンバル！", "バイバイ、ギター！",
                                "バイバイ、たいこ！",
                                "ワンワン！", "ニャー！", "モー！", "ブーブー！", "メー！", "ヒヒーン！", "ガーガー！",
                                "コケコッコー！"};
    static const Texts korean{"안녕! 나는 투빅이야!",
                              "잘했어!", "멋져!", "맞아!", "앗!", "다시 해 봐!", "그거 아니야!",
                              "피아노!", "트럼펫!", "심벌즈!", "기타!", "북!",
                              "안녕, 피아노!", "안녕, 트럼펫!", "안녕, 심벌즈!", "안녕, 기타!", "안녕, 북!",
                              "멍멍!", "야옹!", "음매!", "꿀꿀!", "매에!", "히힝!", "꽥꽥!", "꼬끼오!"};
    static const Texts french{"Salut ! Je suis Tuvik !",
                              "Bravo !", "Super !", "Oui !", "Oups !", "Essaie encore !", "Pas celui-là !",
                              "Piano !", "Trompette !", "Cymbales !", "Guitare !", "Tambour !",
                              "Au revoir, piano !", "Au revoir, trompette !", "Au revoir, cymbales !",
                              "Au revoir, guitare !", "Au revoir, tambour !",
                              "Ouaf ouaf !", "Miaou !", "Meuh !", "Groin groin !", "Bêê !", "Hiii !", "Coin coin !",
                              "Cocorico !"};
    static const Texts italian{"Ciao! Sono Tuvik!",
                               "Bravo!", "Fantastico!", "Sì!", "Ops!", "Riprova!", "Non quello!",
                               "Pianoforte!", "Tromba!", "Piatti!", "Chitarra!", "Tamburo!",
                               "Ciao, pianoforte!", "Ciao, tromba!", "Ciao, piatti!", "Ciao, chitarra!", "Ciao, tamburo!",
                               "Bau bau!", "Miao!", "Muuu!", "Oink oink!", "Beee!", "Iiih!", "Qua qua!",
                               "Chicchirichì!"};
    static const Texts german{"Hallo! Ich bin Tuvik!",
                              "Gut gemacht!", "Super!", "Ja!", "Hoppla!", "Versuch es nochmal!", "Nicht der!",
                              "Klavier!", "Trompete!", "Becken!", "Gitarre!", "Trommel!",
                              "Tschüss, Klavier!", "Tschüss, Trompete!", "Tschüss, Becken!", "Tschüss, Gitarre!",
                              "Tschüss, Trommel!",
                              "Wau wau!", "Miau!", "Muh!", "Grunz grunz!", "Mäh!", "Hihihi!", "Quak quak!",
                              "Kikeriki!"};
    static const Texts russian{"Привет! Я Тувик!",
                               "Молодец!", "Здорово!", "Ура!", "Ой!", "Попробуй ещё!", "Не тот!",
                               "Пианино!", "Труба!", "Тарелки!", "Гитара!", "Барабан!",
                               "Пока, пианино!", "Пока, труба!", "Пока, тарелки!", "Пока, гитара!", "Пока, барабан!",
                               "Гав-гав!", "Мяу!", "Му-у!", "Хрю-хрю!", "Бе-е!", "И-го-го!", "Кря-кря!", "Ку-ка-ре-ку!"};
    static const Texts turkish{"Merhaba! Ben Tuvik!",
                               "Aferin!", "Harika!", "Evet!", "Hop!", "Bir daha dene!", "O değil!",
                               "Piyano!", "Trompet!", "Ziller!", "Gitar!", "Davul!",
                               "Hoşça kal, piyano!", "Hoşça kal, trompet!", "Hoşça kal, ziller!", "Hoşça kal, gitar!",
                               "Hoşça kal, davul!",
                               "Hav hav!", "Miyav!", "Mööö!", "Ok ok!", "Meee!", "İhihi!", "Vak vak!", "Ü ürü üüü!"};
    static const Texts indonesian{"Halo! Aku Tuvik!",
                                  "Hebat!", "Bagus!", "Ya!", "Ups!", "Coba lagi!", "Bukan yang itu!",
                                  "Piano!", "Trompet!", "Simbal!", "Gitar!", "Drum!",
                                  "Dadah, piano!", "Dadah, trompet!", "Dadah, simbal!", "Dadah, gitar!", "Dadah, drum!",
                                  "Guk guk!", "Meong!", "Mooo!", "Oink oink!", "Mbeee!", "Hiiee!", "Kwek kwek!",
                                  "Kukuruyuk!"};
    // Each entry holds a folder code and then its voices, best first. "n_es" asks for "es-419" and
    // falls back to "es" with the same texts, so only the accent differs.
    static const std::vector<Language> languages{
        {"es", {{"es", &spanish}}},
        {"en", {{"en", &english}}},
        {"pt", {{"pt", &portuguese}}},
        // Pinyin reads the most reliably; the voice that reads characters is there on more systems.
        {"zh", {{"cmn-latn-pinyin", &pinyin}, {"cmn", &hanzi}}},
        {"ja", {{"ja", &japanese}}},
        {"ko", {{"ko", &korean}}},
        {"fr", {{"fr", &french}}},
        {"it", {{"it", &italian}}},
        {"de", {{"de", &german}}},
        {"ru", {{"ru", &russian}}},
        {"tk", {{"tr", &turkish}}},
        {"hi", {{"id", &indonesian}}},
        {"n_es", {{"es-419", &spanish}, {"es", &spanish}}},
    };
    return languages;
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

// Leading and trailing silence off, then the peak at 0.8, so every clip plays at the same level.
Samples Finished(Samples samples) {
    // Measured on the raw samples, before scaling. For speech the limit lies between the 16-bit
    // values 32 and 33, so anything quieter at the ends is cut, while pauses inside the clip stay.
    const auto audible = [](float s) { return std::abs(s) > 1e-3f; };
    const auto first = std::find_if(samples.begin(), samples.end(), audible);
    // Searching backwards finds the last audible sample, and base() turns that into the position
    // just after it, as the end of a range needs.
    const auto last = std::find_if(samples.rbegin(), samples.rend(), audible).base();
    // With no audible sample `first` is the end and `last` the beginning; with no samples at all
    // they are equal. Both cases stop here, so the division below always has a loudest value above
    // 0.001.
    if (first >= last) throw std::runtime_error("it came out silent");
    Samples out(first, last);
    float loudest = 0;
    for (float s : out) loudest = std::max(loudest, std::abs(s));
    // A clip whose loudest sample is 0.5 is multiplied by 1.6, and one at 1.6, as mixed tones can
    // reach, by 0.5. Mixing past 1 in an effect is therefore harmless to the finished clip.
    for (float& s : out) s *= 0.8f / loudest;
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
            // Seeding before each effect makes its noise depend on its place in the list alone,
            // not on how many random numbers the earlier effects used.
            tuvik::Random::Seed(seed++);
            try {
                tuvik::WriteMonoClip(folder / "fx" / (std::string(effect.name) + ".wav"), kRate,
                                     Finished(effect.make()));
            } catch (const std::runtime_error& e) {
                // Adds the name of the effect to messages such as "it came out silent", which
                // don't say where they arose. The outer handler then prints the result.
                throw std::runtime_error("effect \"" + std::string(effect.name) + "\": " + e.what());
            }
        }

        // espeak_Initialize returns the sample rate, or a negative value on failure, so one
        // comparison covers both. Speech at another rate would play too fast or too slow in a file
        // marked with kRate. The effects are already written by now, since they don't need
        // espeak-ng.
        if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) != kRate) {
            std::cerr << "tuvik-make-sounds: espeak-ng could not start at " << kRate
                      << " Hz (is espeak-ng-data installed?)\n";
            return 2;
        }
        // Shuts espeak-ng down however the block is left, also when a line throws. It is declared
        // after the check above, so it runs only if the start succeeded.
        struct Stop {
            ~Stop() { espeak_Terminate(); }
        } stop;
        espeak_SetSynthCallback(Collect);
        for (const Language& language : Languages()) {
            // Once per language is enough: the voice stays selected for all the lines in the loop
            // below.
            const Voice& voice = UseVoice(language);
            for (std::size_t i = 0; i < LineNames().size(); ++i) {
                const std::string& line = LineNames()[i];
                try {
                    // The dog's call in Spanish, for example, goes to clips/voice/es/dog.wav. The
                    // file name comes from LineNames and the text from the same index in the
                    // voice's list.
                    tuvik::WriteMonoClip(folder / "voice" / language.code / (line + ".wav"), kRate,
                                         Finished(Speak((*voice.texts)[i])));
                } catch (const std::runtime_error& e) {
                    throw std::runtime_error("\"" + line + "\" in \"" + language.code + "\": " + e.what());
                }
            }
        }
    } catch (const std::exception& e) {
        // The first failure ends the run with code 2. Clips written before it stay in the folder,
        // so a failed run can leave an incomplete set.
        std::cerr << "tuvik-make-sounds: " << e.what() << "\n";
        return 2;
    }
    return 0;
}
