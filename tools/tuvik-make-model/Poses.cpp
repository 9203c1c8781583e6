#include "Poses.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace tuvik::model {

double Wave(double t, double hz, double phase) { return std::sin(kTau * hz * t + phase); }

double Hump(double t, double from, double to) {
    return t <= from || t >= to ? 0.0 : std::sin(std::numbers::pi * (t - from) / (to - from));
}

void Both(Rig& rig, int left, const dvec3& degrees) {
    rig.turn[static_cast<std::size_t>(left)] = degrees;
    rig.turn[static_cast<std::size_t>(left + 1)] = {degrees.x, -degrees.y, -degrees.z};
}

void One(Rig& rig, int left, int side, const dvec3& degrees) {
    rig.turn[static_cast<std::size_t>(side > 0 ? left : left + 1)] =
        side > 0 ? degrees : dvec3(degrees.x, -degrees.y, -degrees.z);
}

Rig Scaled(Rig rig, double k) {
    for (dvec3& turn : rig.turn) turn *= k;
    rig.lift *= k;
    return rig;
}

Rig Smiling(double smile) {
    Rig rig;
    rig.morphs = {0, smile, 0};
    return rig;
}

void Crouch(Rig& rig, double degrees) {
    Both(rig, kThighL, {-degrees * 0.6, 0, 0});
    Both(rig, kShinL, {degrees, 0, 0});
    Both(rig, kFootL, {-degrees * 0.4, 0, 0});
    rig.lift.y -= 0.11 * (1 - std::cos(glm::radians(degrees)));
}

Rig Mix(const Rig& a, const Rig& b, double u) {
    Rig rig;
    for (std::size_t j = 0; j < rig.turn.size(); ++j) rig.turn[j] = a.turn[j] + (b.turn[j] - a.turn[j]) * u;
    rig.lift = a.lift + (b.lift - a.lift) * u;
    for (std::size_t m = 0; m < rig.morphs.size(); ++m) rig.morphs[m] = a.morphs[m] + (b.morphs[m] - a.morphs[m]) * u;
    rig.eyes = u < 0.5 ? a.eyes : b.eyes;
    return rig;
}

Rig Plus(Rig base, const Rig& offset) {
    for (std::size_t j = 0; j < base.turn.size(); ++j) base.turn[j] += offset.turn[j];
    base.lift += offset.lift;
    return base;
}

}  // namespace tuvik::model
