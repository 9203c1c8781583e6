#include "tweens/RotationAxisTween.h"

#include <algorithm>
#include <cmath>

namespace tuvik {

void RotationAxisTween::OnEnable() {
    AxisTween::OnEnable();
    gameObject().transform().localRotation = EulerRotation(From);
    written = From;
}

namespace {
// How far apart two angles are, the short way round.
float Apart(float a, float b) {
    const float d = std::fmod(std::abs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

// EulerRotation of the triple whose half angles have these cosines and sines, multiplied out as it
// is: the turn about z, times that about y, times that about x.
glm::quat Rotation(glm::vec3 c, glm::vec3 s) {
    return {c.x * c.y * c.z + s.x * s.y * s.z, s.x * c.y * c.z - c.x * s.y * s.z, c.x * s.y * c.z + s.x * c.y * s.z,
            c.x * c.y * s.z - s.x * s.y * c.z};
}

// `v` with its lane `axis` set to `value`, in registers: a store into one lane read back with the
// other two would wait for the store.
glm::vec3 With(glm::vec3 v, int axis, float value) {
    return {axis == 0 ? value : v.x, axis == 1 ? value : v.y, axis == 2 ? value : v.z};
}
}  // namespace

void RotationAxisTween::Write(int axis, float degrees) {
    Transform& t = gameObject().transform();
    if (t.localRotation != set) {
        // A rotation reads back as either of two triples of angles. Past 90 degrees of y the engine
        // gives the one with the other two angles turned by 180 and y mirrored, and replacing one
        // angle of that would turn the object somewhere else: the triple to change is the one whose
        // angle on this axis is the one this axis wrote last.
        glm::vec3 angles = EulerAngles(t.localRotation);
        if (const glm::vec3 other = OtherEulerAngles(angles);
            Apart(other[axis], written[axis]) < Apart(angles[axis], written[axis]))
            angles = other;
        const glm::vec3 halves = glm::radians(angles) * 0.5f;
        cosines = glm::cos(halves);
        sines = glm::sin(halves);
    }
    written[axis] = degrees;
    const float half = glm::radians(degrees) * 0.5f;
    cosines = With(cosines, axis, std::cos(half));
    sines = With(sines, axis, std::sin(half));
    t.localRotation = set = Rotation(cosines, sines);
}

}  // namespace tuvik
