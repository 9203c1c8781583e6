// The instruments: how Tuvik holds and plays each, and the props that go with him. A prop's parts
// lie on the floor where his hands reach down, go with the hand that closes on them, and settle onto
// the joint that carries them while he plays. All of it comes from his own pose at the same moment,
// so hands and prop agree in every key.
#include "Instruments.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <stdexcept>

#include "Palette.h"
#include "Poses.h"

namespace tuvik::model {

namespace {

using RigAt = Rig (*)(double time, double length);

// His hands close on the prop this far (a share of its length) into the pick-up.
constexpr double kGrab = 0.45;
// The middle of his left mitten at rest; the right one is its mirror.
constexpr dvec3 kMitten{0.305, 0.29, 0.045};
// His mouth at rest, where the trumpet goes.
constexpr dvec3 kMouth{0, 0.672, 0.22};

dvec3 At(const glm::dmat4& space, const dvec3& p) { return dvec3(space * glm::dvec4(p, 1)); }
dvec3 MittenAt(const Rig& rig, int hand) {
    return At(JointSpaces(rig)[static_cast<std::size_t>(hand)],
              hand == kHandL ? kMitten : dvec3(-kMitten.x, kMitten.y, kMitten.z));
}
glm::dmat4 Place(const dvec3& at, const glm::dmat3& turn = glm::dmat3(1)) {
    return glm::translate(glm::dmat4(1), at) * glm::dmat4(turn);
}
glm::dmat3 TurnAbout(const dvec3& axis, double degrees) {
    return glm::dmat3(glm::rotate(glm::dmat4(1), glm::radians(degrees), axis));
}
// The turn that takes +z onto `forward`, keeping +y as near `up` as it can.
glm::dmat3 Facing(const dvec3& forward, const dvec3& up) {
    const dvec3 z = glm::normalize(forward), x = glm::normalize(glm::cross(up, z));
    return glm::dmat3(x, glm::cross(z, x), z);
}
// From `a` at 0 to `b` at 1, turning the short way.
glm::dmat4 Blend(const glm::dmat4& a, const glm::dmat4& b, double u) {
    const glm::dquat turn = glm::slerp(glm::quat_cast(glm::dmat3(a)), glm::quat_cast(glm::dmat3(b)), u);
    return Place(glm::mix(dvec3(a[3]), dvec3(b[3]), u), glm::mat3_cast(turn));
}

// Bending down with both hands low at his sides, where the props lie.
Rig Reach() {
    Rig rig = Smiling(0.5);
    Crouch(rig, 88);
    rig.turn[kSpine] = {45, 0, 0};
    rig.turn[kChest] = {10, 0, 0};
    rig.turn[kHead] = {-20, 0, 0};
    Both(rig, kArmL, {-40, 0, 0});
    Both(rig, kForearmL, {-10, 0, 0});
    return rig;
}

// A holding pose that breathes a little; its first key is the same whatever the length, so that
// the pick-up can end on it.
Rig Holding(double t, double length, double smile) {
    Rig rig = Smiling(smile);
    const double ph = kTau * t / length;
    rig.turn[kSpine] = {1.2 * std::sin(ph), 0, 0};
    rig.lift.y = -0.003 * (1 - std::cos(ph)) / 2;
    return rig;
}
// A hand lifted (by `up`, 0 to 1) and brought down past where it rests (by `down`), from the shoulder.
void Strike(Rig& rig, int hand, double up, double down, double height = 14) {
    rig.turn[static_cast<std::size_t>(hand - kHandL + kArmL)].x += -height * up + 5 * down;
}

// The toy piano hangs at his tummy, a hand on the keys on each side.
Rig PianoHold(double t, double length) {
    Rig rig = Holding(t, length, 0.45);
    Both(rig, kArmL, {-45, -56.9, -20});
    Both(rig, kForearmL, {-8, -37.5, 0});
    rig.turn[kHead] = {8, 0, 0};
    return rig;
}
// One hand (side 1 his left) presses a key twice, his head going with it.
Rig PianoOneHand(double t, double length, int side) {
    Rig rig = PianoHold(0, 1);
    const double u = t / length;
    Strike(rig, side > 0 ? kHandL : kHandR, Hump(u, 0, 0.25) + Hump(u, 0.45, 0.7),
           Hump(u, 0.2, 0.45) + Hump(u, 0.65, 0.95));
    rig.turn[kHead] += dvec3(4 * Hump(u, 0.1, 0.9), side * 12 * Hump(u, 0, 1), -side * 8 * Hump(u, 0, 1));
    rig.morphs = {0.3 * Hump(u, 0.15, 0.9), 0.45 + 0.4 * Hump(u, 0, 1), 0};
    return rig;
}
Rig PianoPlay0(double t, double length) { return PianoOneHand(t, length, -1); }
Rig PianoPlay1(double t, double length) { return PianoOneHand(t, length, 1); }
// Both hands high and down on a chord, with a bounce.
Rig PianoPlay2(double t, double length) {
    Rig rig = PianoHold(0, 1);
    const double u = t / length, up = Hump(u, 0, 0.4), down = Hump(u, 0.32, 0.75);
    Strike(rig, kHandL, up, down, 18);
    Strike(rig, kHandR, up, down, 18);
    rig.turn[kHead] += dvec3(-8 * up + 6 * down, 0, 0);
    rig.lift.y = 0.012 * up;
    rig.morphs = {0.5 * down, 0.45 + 0.55 * Hump(u, 0, 1), 0};
    return rig;
}

// The trumpet at his lips, both hands under it.
Rig TrumpetHold(double t, double length) {
    Rig rig = Holding(t, length, 0.2);
    One(rig, kArmL, 1, {-36.9, -87.5, 36.2});
    One(rig, kForearmL, 1, {-12.5, -7.5, 0});
    One(rig, kArmL, -1, {-48.9, -90, 25.6});
    One(rig, kForearmL, -1, {-20.5, 0, 0});
    rig.morphs[2] = 0.6;
    return rig;
}
// Blowing: the lips round and the cheeks puff as he leans into it; the head and hands go with the
// chest, which carries the trumpet.
Rig TrumpetBlow(double t, double length, double lean, double sway, double hop) {
    Rig rig = TrumpetHold(0, 1);
    const double u = t / length, blow = Hump(u, 0, 1);
    rig.turn[kSpine] += dvec3(-lean * blow, sway * blow * Wave(u, 1), sway * 0.6 * blow * Wave(u, 1, 0.5));
    rig.lift.y = hop * Hump(u, 0.15, 0.7);
    Both(rig, kFootL, {-14 * hop / 0.02 * Hump(u, 0.15, 0.7), 0, 0});
    rig.morphs = {0.15 * blow, 0.2, 0.6 + 0.4 * blow * std::abs(Wave(u, 2))};
    return rig;
}
Rig TrumpetPlay0(double t, double length) { return TrumpetBlow(t, length, 10, 0, 0); }
Rig TrumpetPlay1(double t, double length) { return TrumpetBlow(t, length, 4, 14, 0); }
Rig TrumpetPlay2(double t, double length) { return TrumpetBlow(t, length, 16, 0, 0.02); }

// The two cymbals apart in front of him, one in each hand.
Rig CymbalsArms(Rig rig, const dvec3& arm, const dvec3& forearm) {
    Both(rig, kArmL, arm);
    Both(rig, kForearmL, forearm);
    return rig;
}
Rig CymbalsHold(double t, double length) {
    return CymbalsArms(Holding(t, length, 0.45), {-28.4, -33.1, 0}, {-31.9, -44.7, 0});
}
// Opened wide, then together with a clash: low in front of him, or high over his head.
Rig CymbalsClash(double u, bool high) {
    const Rig hold = CymbalsHold(0, 1);
    const Rig wide = high ? CymbalsArms(hold, {-47.4, -30, 40}, {-10, -79.9, 0})
                          : CymbalsArms(hold, {-10, -20, 19.7}, {-48, -24.9, 0});
    const Rig shut = high ? CymbalsArms(hold, {-61.6, -60, -8.1}, {-40, -31.4, 0})
                          : CymbalsArms(hold, {-41.1, -51.2, -20}, {-39.5, -31.2, 0});
    // Out to wide, in to shut by 0.45, a moment together, back to the hold.
    const double open = Smooth(u / 0.25), close = Smooth((u - 0.22) / 0.23), back = Smooth((u - 0.6) / 0.4);
    Rig rig = Mix(Mix(Mix(hold, wide, open), shut, close), hold, back);
    rig.turn[kHead] = {high ? -12 * Hump(u, 0.1, 0.95) : 0, 0, 0};
    rig.morphs = {0.6 * Hump(u, 0.4, 0.9), 0.45 + 0.55 * Hump(u, 0.3, 1), 0};
    return rig;
}
Rig CymbalsPlay0(double t, double length) { return CymbalsClash(t / length, false); }
Rig CymbalsPlay1(double t, double length) { return CymbalsClash(t / length, true); }
// Two quick clashes with a hop.
Rig CymbalsPlay2(double t, double length) {
    const double u = t / length;
    Rig rig = CymbalsClash(std::fmod(2 * u, 1.0), false);
    rig.lift.y = 0.03 * Hump(u, 0.3, 0.7);
    Both(rig, kToeL, {20 * Hump(u, 0.3, 0.7), 0, 0});
    return rig;
}

// The guitar across his tummy: his left hand on the neck, his right over the strings.
Rig GuitarHold(double t, double length) {
    Rig rig = Holding(t, length, 0.45);
    One(rig, kArmL, 1, {-18.7, -20, -2.4});
    One(rig, kForearmL, 1, {-56.2, -43.8, 0});
    One(rig, kArmL, -1, {-43.7, -67.5, -21.2});
    One(rig, kForearmL, -1, {-38.6, 2.3, 0});
    rig.turn[kHead] = {10, 0, -6};
    return rig;
}
// A strum down over the strings (and up again when `twice`), his body swaying with it.
Rig GuitarStrum(double t, double length, bool twice, double lean) {
    Rig rig = GuitarHold(0, 1);
    const double u = t / length;
    const double down = twice ? Hump(u, 0.05, 0.5) + Hump(u, 0.5, 0.95) : Hump(u, 0.05, 0.8);
    rig.turn[kArmR] = glm::mix(rig.turn[kArmR], dvec3(-36.2, 73.5, 20), down);
    rig.turn[kForearmR] = glm::mix(rig.turn[kForearmR], dvec3(-18.8, 0, 0), down);
    rig.turn[kSpine] += dvec3(-lean * Hump(u, 0, 1), 0, 5 * Hump(u, 0, 1));
    rig.turn[kHead] += dvec3(0, 0, 10 * Hump(u, 0.1, 1));
    rig.lift.y = 0.02 * lean / 10 * Hump(u, 0.2, 0.7);
    rig.morphs = {0.4 * Hump(u, 0.1, 0.9), 0.45 + 0.55 * Hump(u, 0, 1), 0};
    return rig;
}
Rig GuitarPlay0(double t, double length) { return GuitarStrum(t, length, false, 0); }
Rig GuitarPlay1(double t, double length) { return GuitarStrum(t, length, true, 4); }
Rig GuitarPlay2(double t, double length) { return GuitarStrum(t, length, false, 10); }

// The drum hangs at his tummy, a stick in each hand over it.
Rig DrumHold(double t, double length) {
    Rig rig = Holding(t, length, 0.45);
    Both(rig, kArmL, {-21.2, -29.7, -23.1});
    Both(rig, kForearmL, {-42.4, -38.8, 0});
    rig.turn[kHead] = {10, 0, 0};
    return rig;
}
// One stick (side 1 his left) or both come down on the drum.
Rig DrumBeat(double t, double length, int side) {
    Rig rig = DrumHold(0, 1);
    const double u = t / length, up = Hump(u, 0, 0.35), down = Hump(u, 0.3, 0.6);
    for (int hand : {kHandL, kHandR})
        if (side == 0 || (side > 0) == (hand == kHandL)) Strike(rig, hand, up, down, side == 0 ? 22 : 16);
    rig.turn[kHead] += dvec3(6 * down, side * 8 * Hump(u, 0, 1), 0);
    rig.lift.y = side == 0 ? 0.015 * up : 0;
    rig.morphs = {0.5 * Hump(u, 0.3, 0.9), 0.45 + 0.55 * Hump(u, 0, 1), 0};
    return rig;
}
Rig DrumPlay0(double t, double length) { return DrumBeat(t, length, -1); }
Rig DrumPlay1(double t, double length) { return DrumBeat(t, length, 1); }
Rig DrumPlay2(double t, double length) { return DrumBeat(t, length, 0); }

// A cylinder standing on the y axis, from y0 up to y1, its edges rounded by `round`.
double Cylinder(const dvec3& p, double radius, double y0, double y1, double round) {
    const glm::dvec2 d(std::hypot(p.x, p.z) - radius + round, std::abs(p.y - (y0 + y1) / 2) - (y1 - y0) / 2 + round);
    return std::min(std::max(d.x, d.y), 0.0) + glm::length(glm::max(d, glm::dvec2(0))) - round;
}

// The piano's body; its origin is the middle of the tops of the keys, which lie along x.
constexpr int kKeys = 8;
constexpr double kKeyPitch = 0.04, kKeyLength = 0.09, kKeyDip = 0.012;
double KeyX(int k) { return (k - (kKeys - 1) / 2.0) * kKeyPitch; }

Painted PianoBody() {
    const Field body = [](const dvec3& p) {
        return SmoothMin(RoundBox(p, {0, -0.04, 0}, {0.2, 0.026, 0.06}, 0.014),
                         RoundBox(p, {0, -0.005, -0.05}, {0.2, 0.02, 0.012}, 0.01), 0.01);
    };
    return PaintSurface(MeshField(body, {-0.23, -0.09, -0.09}, {0.23, 0.03, 0.09}, 0.008), kBlue,
                        {{kYellow, [](const dvec3& p) { return 0.012 - p.y; }}});
}
// A key pivots at its back edge (its origin), lying along +z.
Painted Key(int swatch) {
    const Field key = RoundBoxAt({0, -0.008, kKeyLength / 2}, {kKeyPitch / 2 - 0.003, 0.008, kKeyLength / 2}, 0.004);
    return PaintSurface(MeshField(key, {-0.03, -0.03, -0.01}, {0.03, 0.01, 0.1}, 0.004), swatch, {});
}

// The trumpet from its mouthpiece (the origin) along +z to its bell, valves up.
Painted Trumpet() {
    const Field shape = [](const dvec3& p) {
        double d = Capsule(p, {0, 0, 0.012}, {0, 0, 0.17}, 0.011, 0.011);
        d = SmoothMin(d, Capsule(p, {0, 0, 0}, {0, 0, 0.03}, 0.013, 0.009), 0.005);  // the mouthpiece
        d = SmoothMin(d, Capsule(p, {0, 0, 0.16}, {0, 0, 0.27}, 0.012, 0.052), 0.01);
        d = SmoothMax(d, -Capsule(p, {0, 0, 0.22}, {0, 0, 0.3}, 0.01, 0.05), 0.005);             // the bell's mouth
        d = SmoothMin(d, Capsule(p, {0, -0.034, 0.05}, {0, -0.034, 0.15}, 0.009, 0.009), 0.02);  // the loop below
        for (double z : {0.075, 0.1, 0.125})
            d = SmoothMin(d, Capsule(p, {0, -0.03, z}, {0, 0.03, z}, 0.008, 0.008), 0.006);
        return d;
    };
    return PaintSurface(MeshField(shape, {-0.07, -0.07, -0.02}, {0.07, 0.07, 0.3}, 0.005), kYellow,
                        {{kSilver, [](const dvec3& p) { return std::min(p.z - 0.02, 0.024 - p.y); }}});
}

// A cymbal: the knob (the origin) on its back, the dish below it facing -y.
Painted Cymbal() {
    const Field shape = [](const dvec3& p) {
        double d = Ellipsoid(p, {0, -0.035, 0}, {0.085, 0.009, 0.085});
        d = SmoothMin(d, Ellipsoid(p, {0, -0.028, 0}, {0.03, 0.016, 0.03}), 0.01);
        return SmoothMin(d, Ellipsoid(p, {0, -0.008, 0}, {0.014, 0.012, 0.014}), 0.006);
    };
    return PaintSurface(MeshField(shape, {-0.1, -0.06, -0.1}, {0.1, 0.01, 0.1}, 0.005), kYellow,
                        {{kRed, [](const dvec3& p) { return -0.014 - p.y; }}});
}

// The guitar: the sound hole (the origin) on the front of its body, facing +z, the neck along +x.
Painted Guitar() {
    const Field shape = [](const dvec3& p) {
        double d = SmoothMin(Ellipsoid(p, {-0.02, 0, -0.02}, {0.085, 0.085, 0.02}),
                             Ellipsoid(p, {0.075, 0, -0.02}, {0.062, 0.068, 0.02}), 0.03);
        d = SmoothMin(d, RoundBox(p, {0.23, 0, -0.012}, {0.11, 0.014, 0.008}, 0.005), 0.01);
        return SmoothMin(d, RoundBox(p, {0.35, 0, -0.014}, {0.03, 0.022, 0.01}, 0.008), 0.006);
    };
    return PaintSurface(MeshField(shape, {-0.12, -0.1, -0.05}, {0.4, 0.1, 0.02}, 0.006), kOrange,
                        {{kPupil, [](const dvec3& p) { return std::max(0.12 - p.x, -0.004 - p.z); }},  // the neck
                         {kPupil, [](const dvec3& p) { return std::max(std::hypot(p.x, p.y) - 0.028, -0.005 - p.z); }},
                         {kCream, [](const dvec3& p) {  // strings along the neck and over the hole
                              return std::max({std::abs(std::fmod(p.y + 0.1 + 0.0045, 0.009) - 0.0045) - 0.0015,
                                               std::abs(p.y) - 0.012, -0.001 - p.z, -0.06 - p.x});
                          }}});
}

// The drum: the middle of its top (the origin), standing on the y axis.
Painted Drum() {
    const Field shape = [](const dvec3& p) { return Cylinder(p, 0.085, -0.1, 0, 0.012); };
    return PaintSurface(MeshField(shape, {-0.1, -0.12, -0.1}, {0.1, 0.02, 0.1}, 0.007), kRed,
                        {{kCream, [](const dvec3& p) { return -0.006 - p.y; }},
                         {kYellow, [](const dvec3& p) { return std::abs(p.y + 0.02) - 0.006; }},
                         {kYellow, [](const dvec3& p) { return std::abs(p.y + 0.08) - 0.006; }},
                         {kCream, [](const dvec3& p) { return p.y + 0.094; }}});
}
constexpr double kStickLength = 0.15;
// A stick: held at the origin, along +z to its round tip.
Painted Stick() {
    const Field shape = [](const dvec3& p) {
        return SmoothMin(Capsule(p, {0, 0, -0.035}, {0, 0, kStickLength}, 0.007, 0.006),
                         Ellipsoid(p, {0, 0, kStickLength}, {0.013, 0.013, 0.013}), 0.008);
    };
    return PaintSurface(MeshField(shape, {-0.02, -0.02, -0.05}, {0.02, 0.02, kStickLength + 0.02}, 0.004), kCream,
                        {{kGreen, [](const dvec3& p) { return kStickLength - 0.012 - p.z; }}});
}

// A part of a prop.
struct Part {
    const char* node;
    Painted (*mesh)();
    int grab;    // the hand that picks it up
    int anchor;  // the joint that carries it while he holds the instrument
    // Where it is, in model space, in the first key of the holding pose.
    glm::dmat4 (*held)(const Rig& hold);
    glm::dmat3 lying;  // its turn as it lies on the floor
    dvec3 beside;      // where it lies from under the hand that picks it up, along the floor
};

struct Instrument {
    const char* name;
    RigAt hold;
    std::array<RigAt, 3> plays;
    std::vector<Part> parts;
    bool keys;  // the first part has keys that his hands press
};

const dvec3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

const std::vector<Instrument>& Instruments() {
    static const std::vector<Instrument> instruments{
        {"piano",
         PianoHold,
         {PianoPlay0, PianoPlay1, PianoPlay2},
         {{"Keyboard",
           PianoBody,
           kHandR,
           kSpine,
           [](const Rig& hold) {
               // The hands rest on the keys without pressing them.
               const dvec3 between = (MittenAt(hold, kHandL) + MittenAt(hold, kHandR)) / 2.0;
               return Place(between - dvec3(0, 0.064, 0.01));
           },
           glm::dmat3(1),
           {-0.05, 0, 0.06}}},
         true},
        {"trumpet",
         TrumpetHold,
         {TrumpetPlay0, TrumpetPlay1, TrumpetPlay2},
         {{"Horn",
           Trumpet,
           kHandR,
           kHead,
           [](const Rig& hold) {
               // Out to his right and down from his lips, so that the bell is beside his face, not over it.
               return JointSpaces(hold)[kHead] * Place(kMouth, TurnAbout(kY, -55) * TurnAbout(kX, 22));
           },
           glm::dmat3(1),
           {0, 0, -0.1}}},
         false},
        {"cymbals",
         CymbalsHold,
         {CymbalsPlay0, CymbalsPlay1, CymbalsPlay2},
         {{"Cymbal.L",
           Cymbal,
           kHandL,
           kHandL,
           [](const Rig& hold) { return Place(MittenAt(hold, kHandL) - dvec3(0.04, 0, 0), TurnAbout(kZ, -90)); },
           glm::dmat3(1),
           {0.03, 0, 0.02}},
          {"Cymbal.R",
           Cymbal,
           kHandR,
           kHandR,
           [](const Rig& hold) { return Place(MittenAt(hold, kHandR) + dvec3(0.04, 0, 0), TurnAbout(kZ, 90)); },
           glm::dmat3(1),
           {-0.03, 0, 0.02}}},
         false},
        {"guitar",
         GuitarHold,
         {GuitarPlay0, GuitarPlay1, GuitarPlay2},
         {{"Soundbox",
           Guitar,
           kHandR,
           kChest,
           [](const Rig& hold) {
               // The sound hole under his right hand, the neck up towards his left.
               const dvec3 hole = MittenAt(hold, kHandR) + dvec3(0.01, -0.03, -0.02);
               const dvec3 towards = MittenAt(hold, kHandL) - hole,
                           neck = glm::normalize(dvec3(towards.x, towards.y, 0));
               return Place(hole, glm::dmat3(neck, glm::normalize(glm::cross(kZ, neck)), kZ));
           },
           TurnAbout(kY, -90) * TurnAbout(kX, -90),
           {0, 0, 0}}},
         false},
        {"drum",
         DrumHold,
         {DrumPlay0, DrumPlay1, DrumPlay2},
         {{"Shell",
           Drum,
           kHandL,
           kChest,
           [](const Rig& hold) {
               const dvec3 between = (MittenAt(hold, kHandL) + MittenAt(hold, kHandR)) / 2.0;
               return Place(dvec3(0, between.y - 0.085, between.z + 0.055));
           },
           glm::dmat3(1),
           {0.03, 0, 0.04}},
          {"Stick.L",
           Stick,
           kHandR,
           kHandL,
           [](const Rig& hold) {
               // From the hand down to the drum's top, a little off its middle, the tip just over it.
               const dvec3 grip = MittenAt(hold, kHandL), tip(0.035, grip.y - 0.075, grip.z + 0.06);
               return Place(grip, Facing(tip - grip, kY));
           },
           glm::dmat3(1),
           {0.02, 0, -0.03}},
          {"Stick.R",
           Stick,
           kHandR,
           kHandR,
           [](const Rig& hold) {
               const dvec3 grip = MittenAt(hold, kHandR), tip(-0.035, grip.y - 0.075, grip.z + 0.06);
               return Place(grip, Facing(tip - grip, kY));
           },
           glm::dmat3(1),
           {-0.02, 0, -0.03}}},
         false},
    };
    return instruments;
}

// One of the states that his controller and the prop's share.
struct Moment {
    enum Kind { kDown, kPickUp, kHold, kPlay, kPutDown } kind;
    int play = 0;
};

Rig BodyAt(const Instrument& instrument, Moment moment, double t, double length) {
    switch (moment.kind) {
        case Moment::kDown:
            return Smiling();
        case Moment::kPutDown:
            t = length - t;
            [[fallthrough]];
        case Moment::kPickUp: {
            const double grab = kGrab * length;
            return t < grab ? Mix(Smiling(), Reach(), Smooth(t / grab))
                            : Mix(Reach(), instrument.hold(0, 1), Smooth((t - grab) / (length - grab)));
        }
        case Moment::kHold:
            return instrument.hold(t, length);
        case Moment::kPlay:
            break;
    }
    return instrument.plays.at(static_cast<std::size_t>(moment.play))(t, length);
}

// Where a part rides on `joint` in `rig`, given where it is in `from`.
glm::dmat4 Carried(const Rig& rig, const Rig& from, const glm::dmat4& placed, int joint) {
    const auto j = static_cast<std::size_t>(joint);
    return JointSpaces(rig)[j] * glm::inverse(JointSpaces(from)[j]) * placed;
}

// A part lies on the floor under the hand that picks it up, as he reaches down for it.
glm::dmat4 Floor(const Part& part, const Painted& mesh) {
    const dvec3 under = MittenAt(Reach(), part.grab);
    double lowest = std::numeric_limits<double>::max();
    for (const PaintedVertex& v : mesh.vertices) lowest = std::min(lowest, (part.lying * v.position).y);
    return Place({under.x + part.beside.x, -lowest, under.z + part.beside.z}, part.lying);
}

glm::dmat4 PartAt(const Instrument& instrument, const Part& part, const glm::dmat4& floor, Moment moment, double t,
                  double length) {
    if (moment.kind == Moment::kDown) return floor;
    if (moment.kind == Moment::kPutDown) {
        moment.kind = Moment::kPickUp;
        t = length - t;
    }
    const Rig rig = BodyAt(instrument, moment, t, length), hold = instrument.hold(0, 1);
    const glm::dmat4 held = Carried(rig, hold, part.held(hold), part.anchor);
    if (moment.kind != Moment::kPickUp) return held;
    const double grab = kGrab * length;
    if (t <= grab) return floor;
    return Blend(Carried(rig, Reach(), floor, part.grab), held, Smooth((t - grab) / (length - grab)));
}

// How far key k dips under the hands, in degrees: a mitten lower than resting on it presses it.
double KeyDip(const glm::dmat4& keyboard, const Rig& rig, int k) {
    constexpr double kResting = 0.058;  // a mitten's middle over the key it rests on
    double depth = 0;
    for (int hand : {kHandL, kHandR}) {
        const dvec3 m = At(glm::inverse(keyboard), MittenAt(rig, hand));
        if (std::abs(m.x - KeyX(k)) < kKeyPitch / 2 && std::abs(m.z) < kKeyLength / 2)
            depth = std::max(depth, std::clamp(kResting - m.y, 0.0, kKeyDip));
    }
    return glm::degrees(std::asin(depth / kKeyLength));
}

const Instrument& Named(const std::string& name) {
    for (const Instrument& instrument : Instruments())
        if (name == instrument.name) return instrument;
    throw std::runtime_error("there is no instrument \"" + name + "\"");
}

// The prop's clip names and his, for each moment.
struct MomentName {
    Moment moment;
    const char *prop, *character;
};
constexpr MomentName kMoments[] = {
    {{Moment::kDown}, "down", nullptr},         {{Moment::kPickUp}, "pickUp", "PickUp"},
    {{Moment::kHold}, "hold", "Hold"},          {{Moment::kPlay, 0}, "play_0", "Play_0"},
    {{Moment::kPlay, 1}, "play_1", "Play_1"},   {{Moment::kPlay, 2}, "play_2", "Play_2"},
    {{Moment::kPutDown}, "putDown", "PutDown"},
};

}  // namespace

std::vector<CharacterClip> InstrumentClips() {
    std::vector<CharacterClip> clips;
    for (const Instrument& instrument : Instruments())
        for (const MomentName& m : kMoments)
            if (m.character)
                clips.push_back({std::string(instrument.name) + m.character, false,
                                 [&instrument, moment = m.moment](double t, double length) {
                                     return BodyAt(instrument, moment, t, length);
                                 }});
    return clips;
}

void MakeInstrument(const std::string& name, const std::vector<ClipUse>& clips, const std::filesystem::path& file) {
    const Instrument& instrument = Named(name);
    std::vector<Moment> moments;
    for (const ClipUse& use : clips) {
        const auto m = std::find_if(std::begin(kMoments), std::end(kMoments),
                                    [&](const MomentName& n) { return use.name == n.prop; });
        if (m == std::end(kMoments)) throw use.Missing("the " + name);
        moments.push_back(m->moment);
    }

    std::string root = name;  // "Piano"
    root[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(root[0])));
    GltfFile gltf(root);
    const int material = gltf.AddMaterial(name);
    ClipTargets targets;
    std::vector<glm::dmat4> floors;
    for (const Part& part : instrument.parts) {
        const Painted mesh = part.mesh();
        floors.push_back(Floor(part, mesh));
        const int node = gltf.AddNode(part.node, gltf.root(), dvec3(floors.back()[3]));
        gltf.Attach(node, gltf.AddMesh({part.node, {{material, &mesh}}}));
        targets.rotated.push_back(node);
        targets.translated.push_back(node);
    }
    if (instrument.keys) {
        constexpr int kColours[kKeys] = {kRed, kOrange, kYellow, kGreen, kTeal, kBlue, kPurple, kPink};
        for (int k = 0; k < kKeys; ++k) {
            const Painted key = Key(kColours[k]);
            const std::string keyName = "Key" + std::to_string(k);
            targets.rotated.push_back(gltf.AddNode(keyName, targets.rotated.front(), {KeyX(k), 0, -kKeyLength / 2}));
            gltf.Attach(targets.rotated.back(), gltf.AddMesh({keyName, {{material, &key}}}));
        }
    }
    for (std::size_t c = 0; c < clips.size(); ++c)
        AddClip(gltf, clips[c], targets, [&, moment = moments[c]](double t, double length) {
            Pose pose;
            for (std::size_t p = 0; p < instrument.parts.size(); ++p) {
                const glm::dmat4 at = PartAt(instrument, instrument.parts[p], floors[p], moment, t, length);
                pose.rotations.push_back(glm::quat_cast(glm::dmat3(at)));
                pose.translations.push_back(dvec3(at[3]));
            }
            if (instrument.keys) {
                const Moment body = moment.kind == Moment::kPutDown ? Moment{Moment::kPickUp} : moment;
                const Rig rig = BodyAt(instrument, body, moment.kind == Moment::kPutDown ? length - t : t, length);
                const glm::dmat4 keyboard =
                    PartAt(instrument, instrument.parts.front(), floors.front(), moment, t, length);
                for (int k = 0; k < kKeys; ++k) pose.rotations.push_back(Turn({KeyDip(keyboard, rig, k), 0, 0}));
            }
            return pose;
        });
    gltf.Write(file);
}

}  // namespace tuvik::model
