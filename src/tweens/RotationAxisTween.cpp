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
}  // namespace

void RotationAxisTween::Write(int axis, float degrees) {
    Transform& t = gameObject().transform();
    // A rotation reads back as either of two triples of angles. Past 90 degrees of y the engine
    // gives the one with the other two angles turned by 180 and y mirrored, and replacing one angle
    // of that would turn the object somewhere else: the triple to change is the one whose angle on
    // this axis is the one this axis wrote last.
    glm::vec3 angles = EulerAngles(t.localRotation);
    if (const glm::vec3 other = OtherEulerAngles(angles);
        Apart(other[axis], written[axis]) < Apart(angles[axis], written[axis]))
        angles = other;
    angles[axis] = written[axis] = degrees;
    t.localRotation = EulerRotation(angles);
}

}  // namespace tuvik
