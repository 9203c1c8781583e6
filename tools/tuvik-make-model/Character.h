#pragma once
#include <array>
#include <filesystem>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Clips.h"

namespace tuvik::model {

// Tuvik's joints. The model stands on y = 0 facing +z, about one unit tall; ".L" is his own left,
// the +x side. At rest no joint is rotated, so every joint's axes are the model's: turning about x
// nods (positive: the top goes forward), about y looks round (positive: towards +x), about z
// leans (positive: the top goes towards -x).
// Each .L comes just before its .R, and a limb's joints in order from the body out, a side apart.
enum Joint : int {
    kHips,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLidL,
    kLidR,
    kArmL,
    kArmR,
    kForearmL,
    kForearmR,
    kHandL,
    kHandR,
    kThighL,
    kThighR,
    kShinL,
    kShinR,
    kFootL,
    kFootR,
    kToeL,
    kToeR,
    kJointCount
};

struct Bone {
    const char* name;
    int parent;  // -1 for the root
    dvec3 rest;  // the joint's position in model space
};
extern const std::array<Bone, kJointCount> kBones;

// The lids rest open, turned this far up and back about x from shut; a blink turns them back down.
inline constexpr double kLidOpenDegrees = 142;

// The morph targets of the face, in the mesh's order.
inline const std::array<std::string, 3> kMorphNames{"open", "smile", "oo"};
// The clips pose the face through a node that skins nothing: its scale on x, y and z is the weight
// of morph 0, 1 and 2 (0 to 1), which the scene hands to the mesh. Something else may then set the
// weights over a clip, as his mouth does to the sound he plays back. At rest its scale is 0.
inline constexpr const char* kFaceDrive = "FaceDrive";

// The shapes his eyes take, each a picture on the eyeballs: the round eye with its pupil, shut in a
// happy arc "^" (a laugh), and stars (a right answer, a dance). The eyeballs' material is "Tuvik
// eyes"; each shape's picture is also the texture of a material of its own, "Tuvik eyes: " and the
// shape's name, used by no mesh, where the scene finds the pictures to swap in. The clips pick the
// shape by the x scale of a node that skins nothing, the shape's index, held from key to key.
inline const std::array<std::string, 3> kEyeShapes{"round", "happy", "stars"};
enum EyeShape : int { kRoundEyes, kHappyEyes, kStarEyes };
inline constexpr const char* kEyeDrive = "EyeDrive";

// A pose of the character: each joint's turn from rest in degrees, applied about z, then y,
// then x of its parent's axes; the hips' move from rest; the morph weights; the eyes' shape.
struct Rig {
    std::array<dvec3, kJointCount> turn{};
    dvec3 lift{0};
    std::array<double, 3> morphs{};
    EyeShape eyes = kRoundEyes;
};

// A joint's turn as a quaternion: about z, then y, then x.
glm::dquat Turn(const dvec3& degrees);
// How the pose moves what rides on each joint: a point of the rest pose carried by joint j goes to
// JointSpaces(rig)[j] * point. What the props use to stay in his hands.
std::array<glm::dmat4, kJointCount> JointSpaces(const Rig& rig);

// A clip of the character: its pose over time, whether it is one of the lids' clips (which move
// only the lids) rather than the body's (which move everything else), and the one length it may be
// played at, for a clip timed to something else (a dance to its music); any length without.
struct CharacterClip {
    std::string name;
    bool lids;
    std::function<Rig(double time, double length)> pose;
    std::optional<double> length{};
};
const std::vector<CharacterClip>& CharacterClips();
// The clips of the animals and dances modes (the instruments' are in Instruments.h).
std::vector<CharacterClip> AnimalAndDanceClips();

// Writes the character with one animation for each of `clips`. Throws std::runtime_error for a
// clip he has no animation for or is played at another length than its own, or when the file
// cannot be written.
void MakeCharacter(const std::vector<ClipUse>& clips, const std::filesystem::path& file);

}  // namespace tuvik::model
