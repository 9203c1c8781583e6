// The character's clips of the animal game and the dances, written as the home clips are: a few
// waves a clip, the one-shot ones eased in and out of rest, the dances looping on whole beats.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <string>

#include "Character.h"
#include "DanceTempo.h"
#include "Poses.h"

namespace tuvik::model {

namespace {

// Arms up in front of his chest, paws drooping, panting with his tongue out, bouncing.
Rig Dog(double t, double length) {
    Rig rig;
    Both(rig, kArmL, {-32, -66.2, 20.6});
    Both(rig, kForearmL, {-45, -22.4, 0});
    Both(rig, kHandL, {45, 0, 0});
    Crouch(rig, 20 + 10 * Wave(t, 2.5));
    rig.turn[kHead] = {-6, 0, 12 * Wave(t, 0.8)};
    rig.turn[kChest] = {3 * Wave(t, 4), 0, 0};
    const double e = Envelope(t, length, 0.3, 0.4);
    rig = Scaled(rig, e);
    rig.morphs = {e * (0.55 + 0.35 * std::abs(Wave(t, 2))), 0.35 + 0.65 * e, 0};
    return rig;
}

// Raises his right paw to his mouth and licks it, head tilted down to it, then wipes over his ear.
Rig Cat(double t, double length) {
    Rig rig;
    const double wipe = Hump(t, 1.5, 2.3);
    One(rig, kArmL, -1, {-43.1 - 25 * wipe, -88.1, 30.6 + 25 * wipe});
    One(rig, kForearmL, -1, {-32.3 - 10 * wipe, -2.5, 0});
    One(rig, kHandL, -1, {30 + 10 * Wave(t, 3), 0, 0});
    rig.turn[kHead] = {14 - 20 * wipe, -10, 10 + 8 * wipe};
    rig.turn[kSpine] = {6, 0, 4};
    One(rig, kArmL, 1, {0, 0, -8});
    const double e = Envelope(t, length, 0.4, 0.4);
    rig = Scaled(rig, e);
    const double lick = Hump(t, 0.4, 1.5);
    rig.morphs = {lick * (0.25 + 0.2 * std::abs(Wave(t, 3))), 0.35 + 0.4 * e, 0.3 * lick};
    return rig;
}

// His head sways slowly from side to side, mooing, hands on his tummy.
Rig Cow(double t, double length) {
    Rig rig;
    const double sway = Wave(t, 0.8);
    rig.turn[kHead] = {8, 20 * sway, -14 * sway};
    rig.turn[kNeck] = {6, 6 * sway, 0};
    rig.turn[kSpine] = {0, 0, 4 * sway};
    Both(rig, kArmL, {-35, 0, -30});
    Both(rig, kForearmL, {-70, -40, 0});
    const double e = Envelope(t, length, 0.4, 0.4);
    rig = Scaled(rig, e);
    const double moo = Hump(t, 0.5, 2.1);
    rig.morphs = {0.35 * moo, 0.35 * (1 - e), 0.9 * moo};
    return rig;
}

// Snorts: three quick nods forward, nose up between them, fists at his chest.
Rig Pig(double t, double length) {
    Rig rig;
    double snort = 0;
    for (double at : {0.35, 0.9, 1.45}) snort += Hump(t, at, at + 0.3);
    rig.turn[kHead] = {-14 + 24 * snort, 0, 0};
    rig.turn[kChest] = {6 * snort, 0, 0};
    Both(rig, kArmL, {-30, 0, -20});
    Both(rig, kForearmL, {-100, -30, 0});
    Crouch(rig, 15 * snort);
    const double e = Envelope(t, length, 0.3, 0.35);
    rig = Scaled(rig, e);
    rig.morphs = {0.2 * snort, 0.35 + 0.3 * e, e * (0.5 + 0.5 * snort)};
    return rig;
}

// Three little hops with his feet together, arms tucked in, bleating.
Rig Sheep(double t, double length) {
    Rig rig;
    double crouch = 0, air = 0;
    for (double start : {0.25, 0.8, 1.35}) {
        crouch += Hump(t, start, start + 0.22) + 0.5 * Hump(t, start + 0.4, start + 0.55);
        air += Hump(t, start + 0.18, start + 0.45);
    }
    Crouch(rig, 30 * crouch);
    rig.lift.y += 0.05 * air;
    Both(rig, kArmL, {-20, 0, -12});
    Both(rig, kForearmL, {-60, 0, 0});
    rig.turn[kHead] = {-6 * air, 0, 8 * Wave(t, 0.9)};
    const double e = Envelope(t, length, 0.2, 0.3);
    rig = Scaled(rig, e);
    rig.morphs = {e * (0.3 + 0.3 * std::abs(Wave(t, 3))), 0.35 + 0.5 * e, 0};
    return rig;
}

// Gallops in place: knees up in turn, holding the reins, bobbing.
Rig Horse(double t, double length) {
    Rig rig;
    const double stride = Wave(t, 2.5);
    for (int side : {1, -1}) {
        const double knee = std::max(0.0, side * stride);
        One(rig, kThighL, side, {-55 * knee, 0, 0});
        One(rig, kShinL, side, {60 * knee, 0, 0});
    }
    Both(rig, kArmL, {-47.4 + 8 * stride, -55, -20});
    Both(rig, kForearmL, {-13.8, -37.5, 0});
    rig.lift.y = 0.025 * std::abs(stride);
    rig.turn[kSpine] = {6, 0, 0};
    rig.turn[kHead] = {-8 + 6 * std::abs(stride), 0, 0};
    const double e = Envelope(t, length, 0.3, 0.4);
    rig = Scaled(rig, e);
    rig.morphs = {e * 0.4 * std::abs(Wave(t, 1.25)), 0.35 + 0.65 * e, 0};
    return rig;
}

// Flaps his folded arms like wings and waddles, quacking.
Rig Duck(double t, double length) {
    Rig rig;
    const double flap = Wave(t, 3.5);
    Both(rig, kArmL, {10, 0, 35 + 25 * flap});
    Both(rig, kForearmL, {0, 0, -80});
    rig.turn[kSpine] = {8, 0, 8 * Wave(t, 1.25)};
    rig.turn[kHead] = {-5, 0, -10 * Wave(t, 1.25)};
    One(rig, kThighL, 1, {-12 * std::max(0.0, Wave(t, 1.25)), 0, 0});
    One(rig, kThighL, -1, {-12 * std::max(0.0, -Wave(t, 1.25)), 0, 0});
    const double e = Envelope(t, length, 0.3, 0.35);
    rig = Scaled(rig, e);
    rig.morphs = {e * 0.2 * std::abs(Wave(t, 2.5)), 0.35 + 0.3 * e, e * (0.6 + 0.3 * std::abs(Wave(t, 2.5)))};
    return rig;
}

// Flaps, then rises on his toes and crows with his head thrown up.
Rig Rooster(double t, double length) {
    Rig rig;
    const double flapping = Hump(t, 0.1, 1.3) + Hump(t, 2.0, 2.5), crow = Hump(t, 1.0, 2.3);
    Both(rig, kArmL, {10, 0, 30 + 40 * flapping * (0.5 + 0.5 * Wave(t, 4))});
    Both(rig, kForearmL, {0, 0, -70});
    rig.turn[kHead] = {-30 * crow, 0, 0};
    rig.turn[kSpine] = {-10 * crow, 0, 0};
    rig.lift.y = 0.015 * crow;
    Both(rig, kFootL, {14 * crow, 0, 0});
    Both(rig, kToeL, {-14 * crow, 0, 0});
    const double e = Envelope(t, length, 0.2, 0.3);
    rig = Scaled(rig, e);
    rig.morphs = {crow * (0.7 + 0.3 * Wave(t, 6)), 0.35 + 0.4 * e, 0.4 * crow};
    return rig;
}

// A cheering jump with both arms flung up.
Rig Yes(double t, double /*length*/) {
    Rig rig;
    const double crouch = Hump(t, 0.05, 0.45) + 0.6 * Hump(t, 0.8, 1.1), air = Hump(t, 0.35, 0.85);
    const double arms = Smooth((t - 0.25) / 0.2) * (1 - Smooth((t - 1.1) / 0.4));
    Crouch(rig, 45 * crouch);
    rig.lift.y += 0.12 * air;
    Both(rig, kArmL, {-10, 0, 140 * arms});
    Both(rig, kForearmL, {0, 0, 20 * arms});
    Both(rig, kToeL, {25 * air, 0, 0});
    rig.turn[kHead] = {-12 * arms, 0, 0};
    rig.morphs = {0.7 * arms, 0.35 + 0.65 * std::max(arms, Hump(t, 0, 1.6)), 0};
    if (arms > 0.5) rig.eyes = kStarEyes;  // starry-eyed at the right answer
    return rig;
}

// A gentle shake of the head, arms a little out, the smile gone.
Rig No(double t, double length) {
    Rig rig;
    rig.turn[kHead] = {8, 22 * Wave(t, 1.6), 0};
    rig.turn[kNeck] = {4, 0, 0};
    Both(rig, kArmL, {-15, 0, 22});
    Both(rig, kForearmL, {-30, 0, 0});
    rig.turn[kSpine] = {4, 0, 0};
    const double e = Envelope(t, length, 0.3, 0.4);
    rig = Scaled(rig, e);
    rig.morphs = {0, 0.35 * (1 - e), 0.35 * e};
    return rig;
}

// While he waits: shifts his weight, swings his arms and taps a toe.
Rig Fidget(double t, double length) {
    Rig rig;
    const double swing = Wave(t, 1.25);
    rig.turn[kSpine] = {0, 12 * swing, 4 * Wave(t, 0.625)};
    Both(rig, kArmL, {25 * swing, 0, 8});
    One(rig, kToeL, 1, {-25 * std::max(0.0, Wave(t, 2.5)), 0, 0});
    rig.turn[kHead] = {-6, -8 * swing, 6 * Wave(t, 0.625)};
    const double e = Envelope(t, length, 0.4, 0.4);
    rig = Scaled(rig, e);
    rig.morphs = {0, 0.35 + 0.2 * e, 0.3 * e * std::abs(Wave(t, 1.25))};
    return rig;
}

// A dance goes round in a fixed number of its music's beats (it is made at that length only), so
// its loop is a whole number of any wave in it, and of the music's beats.
double Beat(double length) { return kDanceCycleBeats / length; }

// Bounces on every beat, pointing up with one arm then the other.
Rig Dance0(double t, double length) {
    const double beat = Beat(length);
    Rig rig = Smiling(0.8);
    Crouch(rig, 22 * (0.5 + 0.5 * Wave(t, beat, std::numbers::pi / 2)));
    for (int side : {1, -1}) {
        const double up = std::max(0.0, side * Wave(t, beat / 2));
        One(rig, kArmL, side, {-20 * up, 0, 20 + 110 * up});
        One(rig, kForearmL, side, {-50 * (1 - up), 0, 10 * up});
    }
    rig.turn[kHead] = {6 * Wave(t, beat), 0, 8 * Wave(t, beat / 2)};
    rig.turn[kSpine] = {0, 0, 6 * Wave(t, beat / 2)};
    rig.morphs[0] = 0.3 * std::abs(Wave(t, beat / 2));
    return rig;
}

// Steps side to side, waving both arms over his head.
Rig Dance1(double t, double length) {
    const double beat = Beat(length), sway = Wave(t, beat / 2);
    Rig rig = Smiling(0.8);
    rig.lift = {0.03 * sway, -0.01 * std::abs(Wave(t, beat / 2, std::numbers::pi / 2)), 0};
    rig.turn[kSpine] = {0, 0, -8 * sway};
    rig.turn[kChest] = {0, 0, -6 * sway};
    Both(rig, kArmL, {0, 0, 150});
    rig.turn[kArmL].z += 15 * sway;
    rig.turn[kArmR].z += 15 * sway;
    Both(rig, kForearmL, {0, 0, 20});
    for (int side : {1, -1}) One(rig, kThighL, side, {-15 * std::max(0.0, side * sway), 0, 0});
    rig.turn[kHead] = {-6, 0, 10 * sway};
    rig.morphs[0] = 0.25 + 0.2 * std::abs(Wave(t, beat));
    rig.eyes = kHappyEyes;  // beaming all through
    return rig;
}

// Twists from side to side on every beat, elbows out, knees bobbing.
Rig Dance2(double t, double length) {
    const double beat = Beat(length), twist = Wave(t, beat / 2);
    Rig rig = Smiling(0.8);
    Crouch(rig, 25 + 12 * Wave(t, beat, std::numbers::pi / 2));
    rig.turn[kHips] = {0, -20 * twist, 0};
    rig.turn[kSpine] = {0, 30 * twist, 0};
    Both(rig, kArmL, {-30, 0, 55});
    Both(rig, kForearmL, {-70, 0, 0});
    rig.turn[kArmL].x += 20 * twist;
    rig.turn[kArmR].x -= 20 * twist;
    rig.turn[kHead] = {0, -15 * twist, 0};
    rig.morphs[2] = 0.4 * std::abs(Wave(t, beat / 2));
    return rig;
}

// Hops on every other beat, arms flung up and down, head rocking.
Rig Dance3(double t, double length) {
    const double beat = Beat(length), hop = std::abs(Wave(t, beat / 2)), arms = 0.5 + 0.5 * Wave(t, beat / 2);
    Rig rig = Smiling(0.9);
    Crouch(rig, 30 * (1 - hop));
    rig.lift.y += 0.05 * hop;
    Both(rig, kArmL, {0, 0, 20 + 120 * arms});
    Both(rig, kThighL, {-10 * hop, 0, 8 * arms});
    Both(rig, kToeL, {20 * hop, 0, 0});
    rig.turn[kHead] = {-8 * hop, 0, 10 * Wave(t, beat / 4)};
    rig.morphs[0] = 0.5 * hop;
    rig.eyes = kStarEyes;
    return rig;
}

}  // namespace

std::vector<CharacterClip> AnimalAndDanceClips() {
    std::vector<CharacterClip> clips{
        {"dog", false, Dog},   {"cat", false, Cat},   {"cow", false, Cow},     {"pig", false, Pig},
        {"sheep", false, Sheep}, {"horse", false, Horse}, {"duck", false, Duck},   {"rooster", false, Rooster},
        {"yes", false, Yes},   {"no", false, No},     {"fidget", false, Fidget},
    };
    Rig (*const dances[])(double, double) = {Dance0, Dance1, Dance2, Dance3};
    static_assert(std::size(dances) == kDanceTempos.size());
    for (std::size_t n = 0; n < kDanceTempos.size(); ++n)
        clips.push_back({"dance_" + std::to_string(n), false, dances[n], kDanceTempos[n].CycleSeconds()});
    return clips;
}

}  // namespace tuvik::model
