/*
 * Builds the toy car's meshes and clips and writes them out as a glTF model. The body is a signed
 * distance field, two round boxes blended together with wheel arches cut out, which is meshed and
 * painted; the wheel is a profile revolved about its axle. MakeCar first picks a pose function for
 * each clip, then lays out the nodes and samples those functions into animations. CarRoll alone
 * sets the car's place in the play clip, and the wheels' turn is derived from it.
 */
#include "Car.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <numbers>
#include <stdexcept>
#include <string>

#include "Palette.h"

namespace tuvik::model {

namespace {

// Wheel centres lie one radius up, so the tyres touch y = 0.
constexpr double kWheelRadius = 0.04, kWheelHalfWidth = 0.016;
constexpr dvec3 kWheels[4] = {
    {0.09, kWheelRadius, -0.07}, {0.09, kWheelRadius, 0.07}, {-0.09, kWheelRadius, -0.07}, {-0.09, kWheelRadius, 0.07}};
// In the same order as kWheels, as MakeCar pairs the two by index.
constexpr const char* kWheelNames[4] = {"Wheel.FL", "Wheel.FR", "Wheel.RL", "Wheel.RR"};

double Cabin(const dvec3& p) { return RoundBox(p, {-0.015, 0.125, 0}, {0.08, 0.042, 0.064}, 0.035); }

double ChassisField(const dvec3& p) {
    double d = RoundBox(p, {0, 0.07, 0}, {0.15, 0.034, 0.074}, 0.03);
    d = SmoothMin(d, Cabin(p), 0.02);
    // Arches for the wheels to sit in.
    for (const dvec3& wheel : kWheels) {
        const double side = wheel.z > 0 ? 1 : -1;
        // The maximum with a negated distance cuts the capsule away. Its radius leaves 0.009 round
        // the tyre, and its inner end stops at |z| = 0.05 - 0.049 = 0.001, so opposite arches
        // don't meet.
        d = SmoothMax(d, -Capsule(p, {wheel.x, wheel.y, side * 0.05}, {wheel.x, wheel.y, side * 0.2}, 0.049, 0.049),
                      0.01);
    }
    return d;
}

Painted Chassis() {
    // The roof's yellow reaches 0.006 beyond the cabin's own surface, as the blend with the lower
    // box lifts the skin off it.
    std::vector<Paint> paints{
        {kYellow, [](const dvec3& p) { return std::max(0.104 - p.y, Cabin(p) - 0.006); }},
        {kGlass, RoundBoxAt({-0.02, 0.132, 0}, {0.055, 0.02, 0.1}, 0.008)},                      // side windows
        {kGlass, RoundBoxAt({0.08, 0.132, 0}, {0.03, 0.02, 0.05}, 0.008)},                       // windscreen
        {kSilver, [](const dvec3& p) { return std::max(0.138 - std::abs(p.x), p.y - 0.066); }},  // bumpers
    };
    for (double z : {-0.045, 0.045}) paints.push_back({kYellow, EllipsoidAt({0.15, 0.08, z}, {0.02, 0.014, 0.016})});
    return PaintSurface(MeshField(ChassisField, {-0.2, -0.02, -0.11}, {0.2, 0.2, 0.11}, 0.0075), kRed, paints);
}

// A tyre round a yellow hub, turned about z (the axle).
Painted Wheel() {
    std::vector<ProfilePoint> profile;
    constexpr double r = kWheelRadius, w = kWheelHalfWidth, corner = 0.008;
    profile.push_back({0, w + 0.004, 0, 1});
    profile.push_back({0.02, w + 0.002, 0.15, 1});
    profile.push_back({r - corner, w, 0.1, 1});
    // Steps 0 and 6 are left out: 0 would repeat the point just pushed, and 6 already faces
    // straight outwards like the tread's middle.
    for (int i = 1; i < 6; ++i) {
        const double a = std::numbers::pi / 2 * i / 6;
        profile.push_back(
            {r - corner + corner * std::sin(a), w - corner + corner * std::cos(a), std::sin(a), std::cos(a)});
    }
    profile.push_back({r, 0, 1, 0});
    // Mirrors the 8 points before the middle one, which would otherwise come twice, giving 17 from
    // axle to axle.
    for (int i = static_cast<int>(profile.size()) - 2; i >= 0; --i) {
        const ProfilePoint& p = profile[static_cast<std::size_t>(i)];
        profile.push_back({p.radius, -p.height, p.normalRadius, -p.normalHeight});
    }
    return PaintSurface(Revolve(profile, 28), kTyre,
                        {{kYellow, [](const dvec3& p) { return std::hypot(p.x, p.y) - 0.021; }}});
}

}  // namespace

double CarRoll(double time, double length) {
    // A whole number of swings brings the sine back to 0 at the end: a length of 4 gives
    // round(2.67) = 3. Short clips still get one.
    const double rounds = std::max(1.0, std::round(length / 1.5));
    return 0.1 * std::sin(2 * std::numbers::pi * rounds * time / length) * Envelope(time, length, 0.4, 0.4);
}

void MakeCar(const std::vector<ClipUse>& clips, const std::filesystem::path& file) {
    // Filled in the order of `clips`, and before any model is built, so an unknown name throws
    // with nothing written.
    std::vector<PoseAt> poses;
    for (const ClipUse& use : clips) {
        if (use.name == "parked")
            poses.push_back([](double, double) {
                return Pose{std::vector<glm::dquat>(4, glm::dquat(1, 0, 0, 0)), {dvec3(0)}};
            });
        else if (use.name == "handPlay")
            // The wheels roll without slipping: rolling towards +x turns them clockwise seen from +z.
            poses.push_back([](double time, double length) {
                const double x = CarRoll(time, length);
                // Arc length over radius: at x = 0.1 the wheels have turned by -2.5 radians.
                const glm::dquat turn = glm::angleAxis(-x / kWheelRadius, dvec3(0, 0, 1));
                return Pose{std::vector<glm::dquat>(4, turn), {dvec3(x, 0, 0)}};
            });
        else
            throw use.Missing("the car");
    }

    GltfFile gltf("Car");
    const int material = gltf.AddMaterial("Car");
    const Painted chassis = Chassis(), wheel = Wheel();
    const int chassisNode = gltf.AddNode("Chassis", gltf.root());
    gltf.Attach(chassisNode, gltf.AddMesh({"Chassis", {{material, &chassis}}}));
    const int wheelMesh = gltf.AddMesh({"Wheel", {{material, &wheel}}});
    ClipTargets targets;
    targets.translated = {chassisNode};
    for (int i = 0; i < 4; ++i) {
        // Places are relative to the chassis, so the wheels travel with it and their clips need
        // rotations only, four per pose in this order.
        targets.rotated.push_back(gltf.AddNode(kWheelNames[i], chassisNode, kWheels[i]));
        gltf.Attach(targets.rotated.back(), wheelMesh);
    }
    for (std::size_t c = 0; c < clips.size(); ++c) AddClip(gltf, clips[c], targets, poses[c]);
    gltf.Write(file);
}

}  // namespace tuvik::model
