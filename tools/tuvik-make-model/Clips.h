#pragma once
#include <filesystem>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "Gltf.h"

namespace tuvik::model {

// A clip as an animation controller plays it: its name, length in seconds, whether its state loops,
// and where it is played (the controller's file, the first state that plays it, that state's layer).
struct ClipUse {
    std::string name;
    double length;
    bool loop;
    std::filesystem::path controller;
    std::string state, layer;

    // The error for a model that lacks the clip, naming the controller and the state.
    std::runtime_error Missing(const std::string& model) const;
    // The error for a clip played at another length than the one it is made for.
    std::runtime_error WrongLength(double made) const;
};

// Every clip the controllers' states play, in the order first played. Throws std::runtime_error
// naming the file when it cannot be read, is not a controller, or gives one clip two lengths (or
// two layers), in itself or against an earlier controller: a model has one animation of a name.
std::vector<ClipUse> ReadClipUses(const std::vector<std::filesystem::path>& controllers);

// A model's animated properties at one time.
struct Pose {
    std::vector<glm::dquat> rotations;  // one for each of ClipTargets::rotated
    std::vector<dvec3> translations;    // one for each of ClipTargets::translated
    std::vector<dvec3> scales = {};     // one for each of ClipTargets::scaled
    std::vector<dvec3> switches = {};   // one for each of ClipTargets::switched
};

// The nodes a clip animates; a switched node's scale is held from key to key, never blended.
struct ClipTargets {
    std::vector<int> rotated, translated, scaled, switched;
};

// The pose at `time` seconds into a clip `length` seconds long.
using PoseAt = std::function<Pose(double time, double length)>;

// 0 at 0 rising smoothly to 1 at 1 (and flat beyond).
double Smooth(double x);
// 0 at the start and the end of a clip, 1 between, easing in over `in` and out over `out` seconds,
// so that a one-shot clip leaves from and comes back to the rest pose.
double Envelope(double time, double length, double in, double out);

// Samples the pose 30 times a second over the clip, the last key at its length exactly; a looping
// clip's last key is its first, so it loops without a jump.
void AddClip(GltfFile& file, const ClipUse& clip, const ClipTargets& targets, const PoseAt& pose);

}  // namespace tuvik::model
