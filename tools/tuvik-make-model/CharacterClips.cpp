// The character's clips: each a pose as a function of time, made of a few waves, so that every
// clip is smooth, any length, and the same on every build.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Car.h"
#include "Character.h"
#include "Instruments.h"
#include "Poses.h"

namespace tuvik::model {

namespace {

// Breathing and a little sway, once round in the clip's length.
Rig Idle(double t, double length) {
    const double ph = kTau * t / length;
    Rig rig = Smiling();
    rig.turn[kSpine] = {2 * std::sin(ph), 0, 2.5 * std::sin(ph)};
    rig.turn[kChest] = {1.5 * std::sin(ph + 0.5), 0, 0};
    rig.turn[kHead] = {-2 + 1.5 * std::sin(ph), 2 * std::sin(ph + 2), 3 * std::sin(ph + 1)};
    Both(rig, kArmL, {0, 0, 2 * std::sin(ph + 0.7)});
    Both(rig, kForearmL, {-4 - 2 * std::sin(ph + 1), 0, 0});
    rig.lift.y = -0.004 * (1 - std::cos(ph)) / 2;
    return rig;
}

// A big wave with his right hand.
Rig Welcome(double t, double length) {
    Rig rig;
    One(rig, kArmL, -1, {15, 0, 100});
    One(rig, kForearmL, -1, {0, 0, 30 + 28 * Wave(t, 2)});
    One(rig, kHandL, -1, {0, 0, 10 * Wave(t, 2, -0.6)});
    One(rig, kArmL, 1, {0, 0, -12});
    rig.turn[kSpine] = {0, 0, 4};
    rig.turn[kHead] = {-4, 0, 8 * Wave(t, 1)};
    rig.lift.y = 0.012 * std::abs(Wave(t, 1));
    rig = Scaled(rig, Envelope(t, length, 0.4, 0.5));
    rig.morphs = {0.35 * Hump(t, 0.5, 1.6), 0.35 + 0.65 * Envelope(t, length, 0.3, 0.6), 0};
    return rig;
}

// A giggle: the head wobbles, both hands at his cheeks.
Rig HeadPlay0(double t, double length) {
    Rig rig;
    Both(rig, kArmL, {-45, 0, 55});
    Both(rig, kForearmL, {-80, -30, 20});
    rig.turn[kHead] = {6, 18 * Wave(t, 2.5), 8 * Wave(t, 1.25)};
    rig.turn[kNeck] = {4, 0, 0};
    rig.lift.y = 0.01 * std::abs(Wave(t, 2.5));
    const double e = Envelope(t, length, 0.25, 0.35);
    rig = Scaled(rig, e);
    rig.morphs = {e * (0.3 + 0.4 * std::abs(Wave(t, 4))), 0.35 + 0.65 * e, 0};
    return rig;
}

// Bonked: he ducks his head with a squeak, then pops up with his arms flung wide.
Rig HeadPlay1(double t, double length) {
    Rig rig;
    const double duck = Hump(t, 0.1, 0.9), pop = Hump(t, 0.7, 2.2);
    Crouch(rig, 35 * duck);
    rig.turn[kHead] = {22 * duck - 10 * pop, 0, 6 * pop * Wave(t, 2)};
    rig.turn[kSpine] = {10 * duck - 6 * pop, 0, 0};
    Both(rig, kArmL, {-30 * duck + 10 * pop, 0, -15 * duck + 95 * pop});
    Both(rig, kForearmL, {-40 * duck, 0, 20 * pop});
    rig.lift.y += 0.03 * Hump(t, 0.8, 1.3);
    rig = Scaled(rig, Envelope(t, length, 0.1, 0.3));
    rig.morphs = {0.3 * pop, 0.35 + 0.65 * pop, 0.8 * duck};
    return rig;
}

// Lifts his right foot and wiggles the toes, arms out for balance.
Rig ToePlay0(double t, double length) {
    Rig rig;
    One(rig, kThighL, -1, {-45, 0, 0});
    One(rig, kShinL, -1, {40, 0, 0});
    One(rig, kFootL, -1, {-10, 0, 0});
    One(rig, kToeL, -1, {-30 * Wave(t, 3), 0, 0});
    rig.turn[kSpine] = {10, 0, -8};
    rig.turn[kHead] = {20, -10, 0};
    Both(rig, kArmL, {0, 0, 35});
    const double e = Envelope(t, length, 0.3, 0.35);
    rig = Scaled(rig, e);
    rig.morphs = {0.5 * Hump(t, 0.4, 1.3), 0.35 + 0.5 * e, 0};
    return rig;
}

// Two happy hops, toes pointed, arms flung up.
Rig ToePlay1(double t, double /*length*/) {
    Rig rig;
    double crouch = 0, air = 0;
    for (double start : {0.25, 1.05}) {
        crouch += Hump(t, start, start + 0.3) + Hump(t, start + 0.6, start + 0.85) * 0.6;
        air += Hump(t, start + 0.25, start + 0.65);
    }
    Crouch(rig, 45 * crouch);
    rig.lift.y += 0.09 * air;
    Both(rig, kToeL, {25 * air, 0, 0});
    Both(rig, kArmL, {-10 * air, 0, 95 * air});
    rig.turn[kHead] = {-8 * air, 0, 0};
    rig.morphs = {0.6 * air, 0.35 + 0.65 * std::max(air, Hump(t, 0.2, 2.0)), 0};
    return rig;
}

// Bends to look at his toes and points at the left one, which wiggles: "ooh".
Rig ToePlay2(double t, double length) {
    Rig rig;
    rig.turn[kSpine] = {22, 0, 0};
    rig.turn[kChest] = {10, 0, 0};
    rig.turn[kHead] = {25, 8, 0};
    One(rig, kArmL, -1, {-60, 0, -30});
    One(rig, kForearmL, -1, {-10, 0, 0});
    One(rig, kToeL, 1, {-25 * Wave(t, 2.5), 0, 0});
    rig.lift.y = -0.02;
    const double e = Envelope(t, length, 0.4, 0.45);
    rig = Scaled(rig, e);
    rig.morphs = {0.15 * e, 0.35 * (1 - e), 0.7 * e};
    return rig;
}

// A tickled giggle: he twists and hugs his tummy.
Rig TorsoPlay0(double t, double length) {
    Rig rig;
    rig.turn[kSpine] = {8, 15 * Wave(t, 2), 0};
    rig.turn[kChest] = {6, 10 * Wave(t, 2, 0.5), 0};
    rig.turn[kHead] = {0, 0, 10 * Wave(t, 2)};
    Both(rig, kArmL, {-35, 0, -30});
    Both(rig, kForearmL, {-80, -40, 0});
    rig.lift.y = 0.012 * std::abs(Wave(t, 4));
    const double e = Envelope(t, length, 0.25, 0.35);
    rig = Scaled(rig, e);
    rig.morphs = {e * (0.4 + 0.4 * std::abs(Wave(t, 5))), 0.35 + 0.65 * e, 0};
    if (e > 0.5) rig.eyes = kHappyEyes;  // screwed shut with laughing
    return rig;
}

// Leans back and drums on his round tummy, one hand then the other.
Rig TorsoPlay1(double t, double length) {
    Rig rig;
    rig.turn[kSpine] = {-8, 0, 0};
    rig.turn[kHead] = {-5, 0, 6 * Wave(t, 1)};
    for (int side : {1, -1}) {
        One(rig, kArmL, side, {-30, 0, -25});
        One(rig, kForearmL, side, {-70 + 20 * Wave(t, 2, side > 0 ? 0 : std::numbers::pi), -30, 0});
    }
    const double e = Envelope(t, length, 0.35, 0.4);
    rig = Scaled(rig, e);
    rig.morphs = {e * (0.2 + 0.2 * Wave(t, 2)), 0.35 + 0.65 * e, 0};
    return rig;
}

// Crouches and rolls the toy car to and fro with his right hand.
Rig HandPlay(double t, double length) {
    Rig rig;
    Crouch(rig, 70);
    // The body turns to keep his hand on the car as it rolls along x, his hand ~0.25 from his spine.
    rig.turn[kSpine] = {25, glm::degrees(std::asin(std::clamp(CarRoll(t, length) / 0.25, -1.0, 1.0))), 0};
    rig.turn[kChest] = {5, 0, 0};
    rig.turn[kHead] = {-12, 0, 0};
    One(rig, kArmL, -1, {-58, 0, -45});
    One(rig, kForearmL, -1, {-10, 0, 0});
    One(rig, kArmL, 1, {0, 0, 30});
    const double e = Envelope(t, length, 0.45, 0.45);
    rig = Scaled(rig, e);
    rig.morphs = {0.1 * e, 0.35 + 0.65 * e, 0.6 * e * std::abs(Wave(t, 1.3))};
    return rig;
}

// Stretches his arms high and yawns.
Rig Inactivity0(double t, double length) {
    Rig rig;
    Both(rig, kArmL, {15, 0, 115});
    Both(rig, kForearmL, {0, 0, 15});
    rig.turn[kSpine] = {-10, 0, 0};
    rig.turn[kHead] = {-15, 0, 0};
    Both(rig, kFootL, {12, 0, 0});
    Both(rig, kToeL, {-12, 0, 0});
    rig.lift.y = 0.012;
    const double e = Envelope(t, length, 0.7, 0.7);
    rig = Scaled(rig, e);
    const double yawn = Hump(t, 0.5, 2.1);
    rig.morphs = {yawn, 0.35 * (1 - e), 0.35 * yawn};
    return rig;
}

// Looks round to his left, then to his right, curious.
Rig Inactivity1(double t, double length) {
    Rig rig = Smiling(0.2);
    const double look = std::sin(kTau * t / length);
    rig.turn[kHead] = {-5 * Envelope(t, length, 0.3, 0.3), 35 * look, 5 * look};
    rig.turn[kChest] = {0, 10 * look, 0};
    Both(rig, kArmL, {25 * Envelope(t, length, 0.4, 0.4), 0, -20 * Envelope(t, length, 0.4, 0.4)});
    rig.morphs[2] = 0.5 * Envelope(t, length, 0.4, 0.4);
    return rig;
}

// Taps his right foot and sways, humming.
Rig Inactivity2(double t, double length) {
    Rig rig;
    One(rig, kFootL, -1, {-22 * std::max(0.0, Wave(t, 2.5)), 0, 0});
    rig.turn[kSpine] = {0, 0, 6 * Wave(t, 1 / 1.4)};
    rig.turn[kHead] = {0, 0, 10 * Wave(t, 1 / 1.4, 0.6)};
    Both(rig, kArmL, {0, 0, 10 * Wave(t, 1 / 1.4)});
    const double e = Envelope(t, length, 0.3, 0.4);
    rig = Scaled(rig, e);
    rig.morphs = {0, 0.35 + 0.15 * e, e * (0.4 + 0.2 * Wave(t, 3))};
    return rig;
}

// His right hand cupped beside his head, leaning in to hear: a pose that breathes as it loops.
Rig Listen(double t, double length) {
    const double ph = kTau * t / length;
    Rig rig = Smiling(0.3);
    One(rig, kArmL, -1, {-25, 0, 80});
    One(rig, kForearmL, -1, {-10, 0, 62 + 3 * std::sin(ph)});
    One(rig, kHandL, -1, {0, -30, 0});
    rig.turn[kSpine] = {10 + 1.5 * std::sin(ph), 0, 6};
    rig.turn[kHead] = {5, 0, 12 + 2 * std::sin(ph + 1)};
    One(rig, kArmL, 1, {0, 0, -10});
    return rig;
}

// Talking back: the hands go with the syllables. His mouth is left smiling and shut: what he plays
// back opens it, by its loudness, so that it never talks over silence.
Rig Repeat(double t, double length) {
    Rig rig;
    rig.turn[kHead] = {4 * Wave(t, 2), 0, 5 * Wave(t, 0.8)};
    for (int side : {1, -1}) {
        One(rig, kArmL, side, {-20, 0, 20 + 8 * Wave(t, 1.6, side > 0 ? 0 : 1.5)});
        One(rig, kForearmL, side, {-40, 0, 0});
    }
    rig.lift.y = 0.006 * std::abs(Wave(t, 2));
    rig = Scaled(rig, Envelope(t, length, 0.2, 0.3));
    rig.morphs = {0, 0.5, 0};
    return rig;
}

// Lid turns: shut at the middle of the blink, held shut a moment.
Rig Blink(double t, double length) {
    Rig rig;
    Both(rig, kLidL, {std::min(1.0, 1.6 * std::sin(std::numbers::pi * t / length)) * kLidOpenDegrees, 0, 0});
    return rig;
}

Rig EyesOpen(double, double) { return {}; }

}  // namespace

const std::vector<CharacterClip>& CharacterClips() {
    static const std::vector<CharacterClip> clips = [] {
        std::vector<CharacterClip> all{
            {"idle", false, Idle},
            {"welcome", false, Welcome},
            {"headPlay_0", false, HeadPlay0},
            {"headPlay_1", false, HeadPlay1},
            {"toePlay_0", false, ToePlay0},
            {"toePlay_1", false, ToePlay1},
            {"toePlay_2", false, ToePlay2},
            {"torsoPlay_0", false, TorsoPlay0},
            {"torsoPlay_1", false, TorsoPlay1},
            {"handPlay", false, HandPlay},
            {"inactivity_0", false, Inactivity0},
            {"inactivity_1", false, Inactivity1},
            {"inactivity_2", false, Inactivity2},
            {"listen", false, Listen},
            {"repeat", false, Repeat},
            {"blink", true, Blink},
            {"eyes_open", true, EyesOpen},
        };
        for (auto more : {InstrumentClips(), AnimalAndDanceClips()}) all.insert(all.end(), more.begin(), more.end());
        return all;
    }();
    return clips;
}

}  // namespace tuvik::model
