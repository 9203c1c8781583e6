#pragma once
#include <numbers>

#include "Character.h"

namespace tuvik::model {

// The pieces the character's clips are written with: waves and humps over time, poses of both
// sides at once, and poses mixed and scaled.

inline constexpr double kTau = 2 * std::numbers::pi;

double Wave(double t, double hz, double phase = 0);
// A hump from 0 up to 1 and back over [from, to].
double Hump(double t, double from, double to);

// The joint `left` of his left side gets `degrees`, the same joint of his right side their mirror.
void Both(Rig& rig, int left, const dvec3& degrees);
// One side only: `degrees` as they would be for the left side, mirrored for the right (side -1).
void One(Rig& rig, int left, int side, const dvec3& degrees);
Rig Scaled(Rig rig, double k);
Rig Smiling(double smile = 0.35);
// Knees bent by `degrees` with the feet kept flat, the hips lowered to match.
void Crouch(Rig& rig, double degrees);
// From `a` at 0 to `b` at 1, every turn, the lift and the morphs alike; the eyes a's before halfway.
Rig Mix(const Rig& a, const Rig& b, double u);
// `offset`'s turns and lift added to `base`'s; the morphs and the eyes are base's.
Rig Plus(Rig base, const Rig& offset);

}  // namespace tuvik::model
