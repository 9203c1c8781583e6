// The models the build makes (tools/tuvik-make-model): what the scene, the animator, the renderer
// and the touch colliders rely on, read back with the glTF loader the engine uses.
#include <gtest/gtest.h>
// The library as the engine builds it (src/platform/render/Model.cpp), whose build this links.
#include "platform/render/TinyGltf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "SoundManager/ClipStore.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/ProcessState.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {

// Reads the built glTF models back and holds them against the controller files that play their
// clips. Load parses a model once and keeps it for all tests, Values turns its raw buffers into
// numbers, and States lists what a controller expects of each clip. On top of these, ValueAt
// samples one animation channel and PosedNodes combines a clip's channels into the place of every
// node, which lets tests compare poses, joins between clips and the distance from hands to props.
// The last two tests run the model tool itself, checking that its output repeats and that it
// refuses an unknown clip.
const std::filesystem::path kModels = TUVIK_MODELS_DIR;
// Nodes are looked up by these exact names. The ".L" and ".R" endings matter as well: the symmetry
// test derives each right joint's name from its left one.
const std::vector<std::string> kJoints{"Hips",    "Spine",  "Chest",     "Neck",      "Head",   "Lid.L",  "Lid.R",
                                       "Arm.L",   "Arm.R",  "Forearm.L", "Forearm.R", "Hand.L", "Hand.R", "Thigh.L",
                                       "Thigh.R", "Shin.L", "Shin.R",    "Foot.L",    "Foot.R", "Toe.L",  "Toe.R"};

// Each name is used three ways: "piano" is the character's controller, "piano-prop" the prop's
// controller and "piano.glb" the prop's model.
const std::vector<std::string> kInstruments{"piano", "trumpet", "cymbals", "guitar", "drum"};

// Tuvik's controllers, whose clips are all in tuvik.glb.
std::vector<std::string> CharacterControllers() {
    std::vector<std::string> controllers{"home", "animals", "dances"};
    controllers.insert(controllers.end(), kInstruments.begin(), kInstruments.end());
    return controllers;
}

// Every controller the tool reads, with the file holding its clips.
std::vector<std::pair<std::string, std::string>> ControllersAndModels() {
    // Gives 14 pairs: the car, the character's eight controllers, and five props. An instrument
    // appears twice, as "piano" with tuvik.glb and as "piano-prop" with piano.glb.
    std::vector<std::pair<std::string, std::string>> all{{"car", "car.glb"}};
    for (const std::string& controller : CharacterControllers()) all.emplace_back(controller, "tuvik.glb");
    for (const std::string& instrument : kInstruments) all.emplace_back(instrument + "-prop", instrument + ".glb");
    return all;
}

std::vector<std::string> ModelFiles() {
    std::vector<std::string> files{"tuvik.glb", "car.glb"};
    for (const std::string& instrument : kInstruments) files.push_back(instrument + ".glb");
    return files;
}

// The palette's size from its PNG header, where the engine's build of the loader decodes no image.
bool ReadPngSize(tinygltf::Image* image, int, std::string*, std::string*, int, int, const unsigned char* bytes, int size,
                 void*) {
    // Reads four bytes, highest first, as PNG stores its numbers: 00 00 00 40 gives 64. The casts
    // to unsigned come before the shifts, because a byte of 0x80 or more shifted by 24 would not
    // fit an int.
    const auto big = [&](int at) {
        return static_cast<int>(static_cast<unsigned>(bytes[at]) << 24 | static_cast<unsigned>(bytes[at + 1]) << 16 |
                                static_cast<unsigned>(bytes[at + 2]) << 8 | bytes[at + 3]);
    };
    // A PNG starts with 8 signature bytes, then the header chunk's 4-byte length and 4-byte name.
    // Width is therefore at byte 16 and height at 20, and 24 bytes are needed to read both.
    if (size < 24 || std::memcmp(bytes, "\x89PNG", 4) != 0) return false;
    image->width = big(16);
    image->height = big(20);
    return true;
}

// Loaded once: the files only change when the build makes them again.
const tinygltf::Model& Load(const std::string& file) {
    // References into a std::map stay valid as entries are added, so a test can hold the
    // character's model while loading a prop's.
    static std::map<std::string, tinygltf::Model> models;
    auto [it, added] = models.try_emplace(file);
    // The entry exists before the file is parsed. A file that fails is thus reported once, and
    // later calls get whatever the loader had filled in.
    if (added) {
        const std::string bytes = test::ReadBytes(kModels / file);
        tinygltf::TinyGLTF loader;
        loader.SetImageLoader(ReadPngSize, nullptr);
        std::string error, warning;
        if (!loader.LoadBinaryFromMemory(&it->second, &error, &warning,
                                         reinterpret_cast<const unsigned char*>(bytes.data()),
                                         static_cast<unsigned>(bytes.size())))
            ADD_FAILURE() << file << ": " << error;
    }
    return it->second;
}

// An accessor's values, `width` to an element, as doubles (normalised integers are not used).
std::vector<double> Values(const tinygltf::Model& model, int index) {
    // The loader marks an absent index with -1, which turns into a huge number in the cast, so
    // at() throws instead of reading outside the list.
    const tinygltf::Accessor& accessor = model.accessors.at(static_cast<std::size_t>(index));
    const tinygltf::BufferView& view = model.bufferViews.at(static_cast<std::size_t>(accessor.bufferView));
    const std::vector<unsigned char>& buffer = model.buffers.at(static_cast<std::size_t>(view.buffer)).data;
    const int width = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type));
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType));
    // A stride of 0 means the elements are packed: three floats to an element step by 12 bytes.
    const std::size_t stride = view.byteStride ? view.byteStride : static_cast<std::size_t>(width * size);
    const std::size_t start = view.byteOffset + accessor.byteOffset;
    // The last element needs only its own bytes, not a full stride: 10 elements of 12 bytes at a
    // stride of 16 end at 9 * 16 + 12 = 156. The empty case is tested first, because count - 1
    // would wrap round to a huge number.
    if (accessor.count == 0 ||
        start + (accessor.count - 1) * stride + static_cast<std::size_t>(width * size) > buffer.size() ||
        view.byteOffset + view.byteLength > buffer.size()) {
        ADD_FAILURE() << "accessor " << index << " runs past its buffer";
        return {};
    }
    // A double holds every value of the component types below exactly, so positions, weights,
    // joint numbers and indices can share this one reader without losing anything.
    std::vector<double> values;
    for (std::size_t i = 0; i < accessor.count; ++i)
        for (int c = 0; c < width; ++c) {
            const unsigned char* at = buffer.data() + start + i * stride + static_cast<std::size_t>(c * size);
            switch (accessor.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT: values.push_back(*reinterpret_cast<const float*>(at)); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: values.push_back(*at); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                    values.push_back(*reinterpret_cast<const std::uint16_t*>(at));
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                    values.push_back(*reinterpret_cast<const std::uint32_t*>(at));
                    break;
                default: ADD_FAILURE() << "accessor " << index << " has an unexpected component type"; return {};
            }
        }
    return values;
}

// Gives the first node of that name, or -1. Callers either check for -1 or pass the result through
// at(), which throws for it.
int NodeNamed(const tinygltf::Model& model, const std::string& name) {
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
        if (model.nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer leads into the given model and lasts as long as it does. A null result means there
// is no such clip.
const tinygltf::Animation* AnimationNamed(const tinygltf::Model& model, const std::string& name) {
    for (const tinygltf::Animation& animation : model.animations)
        if (animation.name == name) return &animation;
    return nullptr;
}

// His skinned mesh: the body, eyes and outlined lids first, then what goes without outline.
const tinygltf::Mesh& CharacterMesh() {
    const tinygltf::Model& model = Load("tuvik.glb");
    for (const tinygltf::Node& node : model.nodes)
        if (node.skin >= 0 && node.mesh >= 0) return model.meshes.at(static_cast<std::size_t>(node.mesh));
    throw std::runtime_error("tuvik.glb has no skinned mesh");
}

// One attribute of every vertex of his mesh, primitive after primitive.
std::vector<double> CharacterValues(const std::string& attribute) {
    std::vector<double> values;
    for (const tinygltf::Primitive& primitive : CharacterMesh().primitives) {
        const std::vector<double> more = Values(Load("tuvik.glb"), primitive.attributes.at(attribute));
        values.insert(values.end(), more.begin(), more.end());
    }
    return values;
}

// How much of each vertex of his mesh the joints named carry, 0 to 1.
std::vector<double> SharesOn(const std::vector<std::string>& names) {
    const tinygltf::Model& model = Load("tuvik.glb");
    const std::vector<double> joints = CharacterValues("JOINTS_0");
    const std::vector<double> weights = CharacterValues("WEIGHTS_0");
    const std::vector<int>& skin = model.skins.at(0).joints;
    std::set<double> chosen;
    for (const std::string& name : names)
        chosen.insert(static_cast<double>(std::find(skin.begin(), skin.end(), NodeNamed(model, name)) - skin.begin()));
    std::vector<double> shares(weights.size() / 4, 0.0);
    for (std::size_t i = 0; i < weights.size(); ++i)
        if (chosen.count(joints[i])) shares[i / 4] += weights[i];
    return shares;
}

// One state of a controller, with the name of its layer beside it. The length is in the unit of
// the clips' key times, since the two are compared directly.
struct State {
    std::string layer, name, clip;
    double length;
    bool loop;
};

std::vector<State> States(const std::string& controller) {
    const auto json = Assets::Json("controllers/" + controller);
    if (!json) throw std::runtime_error("no controller " + controller);
    std::vector<State> states;
    // Flattens layers and states in file order. A state without a "loop" entry counts as not
    // looping.
    for (const auto& layer : (*json)["layers"])
        for (const auto& state : layer["states"])
            states.push_back(
                {layer["name"], state["name"], state["clip"], state["length"], state.value("loop", false)});
    return states;
}

// A channel's value at `time`, blended as the file says (linearly, rotations the short way; or held
// from key to key), as x, y, z (, w).
glm::dvec4 ValueAt(const tinygltf::Model& model, const tinygltf::Animation& animation,
                   const tinygltf::AnimationChannel& channel, double time) {
    const tinygltf::AnimationSampler& sampler = animation.samplers.at(static_cast<std::size_t>(channel.sampler));
    const std::vector<double> times = Values(model, sampler.input), v = Values(model, sampler.output);
    std::size_t k = 0;
    while (k + 2 < times.size() && times[k + 1] <= time) ++k;
    const double u = sampler.interpolation == "STEP" && time < times.back()
                         ? 0.0
                         : std::clamp((time - times[k]) / (times[k + 1] - times[k]), 0.0, 1.0);
    if (channel.target_path == "rotation") {
        const glm::dquat a(v[4 * k + 3], v[4 * k], v[4 * k + 1], v[4 * k + 2]);
        const glm::dquat b(v[4 * k + 7], v[4 * k + 4], v[4 * k + 5], v[4 * k + 6]);
        const glm::dquat q = glm::slerp(a, b, u);
        return {q.x, q.y, q.z, q.w};
    }
    const std::size_t width = v.size() / times.size();
    glm::dvec4 value(0);
    for (std::size_t c = 0; c < std::min<std::size_t>(width, 4); ++c)
        value[static_cast<int>(c)] = v[width * k + c] + (v[width * (k + 1) + c] - v[width * k + c]) * u;
    return value;
}

glm::dquat RotationAt(const tinygltf::Model& model, const tinygltf::Animation& animation,
                      const tinygltf::AnimationChannel& channel, double time) {
    // Valid only for a channel whose path is "rotation"; for others the four numbers are no
    // quaternion. Here too w moves from last to first.
    const glm::dvec4 q = ValueAt(model, animation, channel, time);
    return {q.w, q.x, q.y, q.z};
}

// Each node's place in model space `time` into a clip: its rest translation and rotation, as the
// clip's channels change them, under its parents'.
std::vector<glm::dmat4> PosedNodes(const tinygltf::Model& model, const tinygltf::Animation& animation, double time) {
    const std::size_t n = model.nodes.size();
    // Nodes start unmoved and unturned, which is what glTF means when a node gives no translation
    // or rotation. Scales and node matrices are not read, so the result holds for models placed by
    // translation and rotation alone.
    std::vector<glm::dvec3> translations(n, glm::dvec3(0));
    std::vector<glm::dquat> rotations(n, glm::dquat(1, 0, 0, 0));
    // The file lists children, but placing a node needs its parent, so the links are turned round
    // here. A root keeps -1.
    std::vector<int> parents(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        const tinygltf::Node& node = model.nodes[i];
        if (node.translation.size() == 3)
            translations[i] = {node.translation[0], node.translation[1], node.translation[2]};
        if (node.rotation.size() == 4)
            rotations[i] = glm::dquat(node.rotation[3], node.rotation[0], node.rotation[1], node.rotation[2]);
        for (int child : node.children) parents.at(static_cast<std::size_t>(child)) = static_cast<int>(i);
    }
    // A channel replaces the node's rest value and is not added to it. Nodes without a channel
    // stay as they rest.
    for (const tinygltf::AnimationChannel& channel : animation.channels) {
        const auto node = static_cast<std::size_t>(channel.target_node);
        if (channel.target_path == "rotation") rotations[node] = RotationAt(model, animation, channel, time);
        if (channel.target_path == "translation") translations[node] = ValueAt(model, animation, channel, time);
    }
    std::vector<glm::dmat4> posed(n);
    std::vector<bool> done(n, false);
    // A node's parent may come later in the list, so each node first places its parents by
    // recursion. The done flags let every matrix be computed once, and posed is never resized, so
    // the references handed back stay valid.
    const std::function<const glm::dmat4&(std::size_t)> place = [&](std::size_t i) -> const glm::dmat4& {
        if (!done[i]) {
            const glm::dmat4 local = glm::translate(glm::dmat4(1), translations[i]) * glm::mat4_cast(rotations[i]);
            // The parent's matrix goes on the left: a point is first placed by its own node and
            // then carried along by everything above it.
            posed[i] = parents[i] < 0 ? local : place(static_cast<std::size_t>(parents[i])) * local;
            done[i] = true;
        }
        return posed[i];
    };
    for (std::size_t i = 0; i < n; ++i) place(i);
    return posed;
}

double AngleDegrees(const glm::dquat& a, const glm::dquat& b) {
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped and the result lies between 0 and 180. For a quarter turn the dot product is 0.707,
    // its arc cosine 45 degrees, and doubled that is 90. The limit of 1 keeps a rounding error
    // from making acos return NaN.
    return glm::degrees(2 * std::acos(std::min(1.0, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

TEST(ModelAsset, CharacterSkinHoldsEveryJointAndEachVertexWeighsOne) {
    const tinygltf::Model& model = Load("tuvik.glb");
    ASSERT_EQ(model.skins.size(), 1u);
    const tinygltf::Skin& skin = model.skins[0];
    std::set<std::string> skinned;
    for (int joint : skin.joints) skinned.insert(model.nodes.at(static_cast<std::size_t>(joint)).name);
    for (const std::string& name : kJoints) {
        EXPECT_GE(NodeNamed(model, name), 0) << name;
        EXPECT_TRUE(skinned.count(name)) << name << " is not in the skin";
    }
    EXPECT_EQ(Values(model, skin.inverseBindMatrices).size(), skin.joints.size() * 16);

    const std::vector<double> joints = CharacterValues("JOINTS_0");
    const std::vector<double> weights = CharacterValues("WEIGHTS_0");
    ASSERT_EQ(joints.size(), weights.size());
    ASSERT_EQ(weights.size() / 4, CharacterValues("POSITION").size() / 3);
    std::set<std::string> used;
    for (std::size_t v = 0; v < weights.size() / 4; ++v) {
        double sum = 0;
        for (std::size_t i = 4 * v; i < 4 * v + 4; ++i) {
            ASSERT_GE(weights[i], 0) << "vertex " << v;
            ASSERT_LT(joints[i], static_cast<double>(skin.joints.size())) << "vertex " << v;
            sum += weights[i];
            if (weights[i] > 0.5)
                used.insert(
                    model.nodes.at(static_cast<std::size_t>(skin.joints.at(static_cast<std::size_t>(joints[i])))).name);
        }
        ASSERT_NEAR(sum, 1.0, 1e-4) << "vertex " << v;
    }
    // Every part that a clip moves carries some of the skin on its own.
    for (const char* part :
         {"Head", "Lid.L", "Lid.R", "Hand.L", "Hand.R", "Toe.L", "Toe.R", "Chest", "Thigh.R", "Forearm.L"})
        EXPECT_TRUE(used.count(part)) << part << " moves no vertex";
}

// His arms are round at any screen size: along an upper arm or a forearm, no edge of the mesh turns its
// normal more than the two-tone shading can hide (a coarser mesh shows its facets as lumps along
// the light's edge). The mesh keeps within what software rasterisers draw at the frame rate.
TEST(ModelAsset, CharacterArmsAreFineEnoughToShadeSmoothly) {
    const tinygltf::Model& model = Load("tuvik.glb");
    const std::vector<double> normals = CharacterValues("NORMAL");
    // The arms are in the first primitive, whose vertices come first.
    const std::vector<double> indices = Values(model, CharacterMesh().primitives.at(0).indices);
    // Almost wholly on an arm's joints: the fillets into the chest turn with the body.
    const std::vector<double> arms = SharesOn({"Arm.L", "Arm.R", "Forearm.L", "Forearm.R"});
    const auto onArm = [&](std::size_t v) { return arms[v] > 0.99; };
    const auto normal = [&](std::size_t v) { return glm::dvec3(normals[3 * v], normals[3 * v + 1], normals[3 * v + 2]); };
    double most = 0;
    std::size_t edges = 0;
    for (std::size_t i = 0; i < indices.size(); i += 3)
        for (std::size_t c = 0; c < 3; ++c) {
            const auto a = static_cast<std::size_t>(indices[i + c]), b = static_cast<std::size_t>(indices[i + (c + 1) % 3]);
            if (!onArm(a) || !onArm(b)) continue;
            ++edges;
            most = std::max(most, glm::degrees(std::acos(std::min(1.0, glm::dot(normal(a), normal(b))))));
        }
    EXPECT_GT(edges, 500u);
    EXPECT_LT(most, 24.0);
    EXPECT_LT(indices.size() / 3, 24000u) << "triangles";
}

// Each lid is a shell turning about its eye's middle (its joint), wholly on its joint, so the gap
// it keeps from the eyeball (0.072 round) at rest is the gap at every moment of a blink: wide
// enough that the two never fight for the same pixels, narrow enough to hug the eye.
TEST(ModelAsset, LidsClearTheEyeballsAtEveryTurn) {
    const tinygltf::Model& model = Load("tuvik.glb");
    const std::vector<double> positions = CharacterValues("POSITION");
    const tinygltf::Animation* open = AnimationNamed(model, "eyes_open");
    ASSERT_NE(open, nullptr);
    const auto rest = PosedNodes(model, *open, 0);
    for (const char* lid : {"Lid.L", "Lid.R"}) {
        SCOPED_TRACE(lid);
        const glm::dvec3 centre(rest.at(static_cast<std::size_t>(NodeNamed(model, lid)))[3]);
        const std::vector<double> shares = SharesOn({lid});
        double nearest = 1e9, farthest = 0;
        std::size_t count = 0;
        for (std::size_t v = 0; v < shares.size(); ++v) {
            if (shares[v] == 0) continue;
            EXPECT_NEAR(shares[v], 1.0, 1e-6) << "vertex " << v << " bends between the lid and the head";
            const double r = glm::length(glm::dvec3(positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]) - centre);
            nearest = std::min(nearest, r);
            farthest = std::max(farthest, r);
            ++count;
        }
        EXPECT_GT(count, 100u);
        EXPECT_GT(nearest, 0.072 + 0.0015);
        EXPECT_LT(farthest, 0.072 + 0.015);
    }
}

// A lid's normals either face out from its eye (its outer shell) or not (its rim and inside): no
// triangle shades from one to the other. Rounded off across a triangle a pixel wide, the rim swept
// its normals through every direction in between, the narrow highlight's among them, which then
// fired along it in broken dashes.
TEST(ModelAsset, LidsShadeRoundTheirRimsWithoutSweepingTheirNormals) {
    const tinygltf::Model& model = Load("tuvik.glb");
    const std::vector<double> positions = CharacterValues("POSITION");
    const std::vector<double> normals = CharacterValues("NORMAL");
    const tinygltf::Animation* open = AnimationNamed(model, "eyes_open");
    ASSERT_NE(open, nullptr);
    const auto rest = PosedNodes(model, *open, 0);
    const auto at = [&](const std::vector<double>& values, std::size_t v) {
        return glm::dvec3(values[3 * v], values[3 * v + 1], values[3 * v + 2]);
    };
    for (const char* lid : {"Lid.L", "Lid.R"}) {
        SCOPED_TRACE(lid);
        const glm::dvec3 centre(rest.at(static_cast<std::size_t>(NodeNamed(model, lid)))[3]);
        const std::vector<double> shares = SharesOn({lid});
        const auto outwards = [&](std::size_t v) {
            return glm::dot(at(normals, v), glm::normalize(at(positions, v) - centre)) > 0.5;
        };
        std::size_t triangles = 0, facingOut = 0, swept = 0;
        std::size_t first = 0;  // the primitive's first vertex among all of his
        for (const tinygltf::Primitive& primitive : CharacterMesh().primitives) {
            const std::vector<double> indices = Values(model, primitive.indices);
            for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
                std::size_t out = 0;
                bool onLid = true;
                for (std::size_t c = 0; c < 3; ++c) {
                    const std::size_t v = first + static_cast<std::size_t>(indices[i + c]);
                    onLid = onLid && shares[v] == 1.0;
                    out += outwards(v);
                }
                if (!onLid) continue;
                ++triangles;
                facingOut += out == 3;
                swept += out == 1 || out == 2;
            }
            first += Values(model, primitive.attributes.at("POSITION")).size() / 3;
        }
        EXPECT_GT(facingOut, 200u) << "the outer shell";
        EXPECT_GT(triangles - facingOut, 200u) << "the rim and the inside";
        EXPECT_EQ(swept, 0u) << "triangles shading from the outer shell round over the rim";
    }
}

// Towards the nose each lid sinks into the head, whose depth there changes so slowly beside it that
// the outline behind the lid thins under a pixel and breaks into dots: that end of each lid is a
// primitive of its own whose material goes without outline, and the rest keeps its outline, so the
// ring round the shut lid still reads.
TEST(ModelAsset, LidsGoWithoutOutlineOnlyAtTheirInnerEnds) {
    const tinygltf::Model& model = Load("tuvik.glb");
    const tinygltf::Mesh& mesh = CharacterMesh();
    ASSERT_EQ(mesh.primitives.size(), 3u) << "the body and the lids, the eyeballs, what goes without outline";
    const auto outlined = [&](const tinygltf::Primitive& primitive) {
        const tinygltf::Value& extras = model.materials.at(static_cast<std::size_t>(primitive.material)).extras;
        return !extras.IsObject() || !extras.Has("outline") || extras.Get("outline").Get<bool>();
    };
    EXPECT_TRUE(outlined(mesh.primitives[0]));
    EXPECT_TRUE(outlined(mesh.primitives[1]));
    EXPECT_FALSE(outlined(mesh.primitives[2]));
    std::size_t firstBare = 0;
    for (std::size_t p = 0; p < 2; ++p)
        firstBare += Values(model, mesh.primitives[p].attributes.at("POSITION")).size() / 3;
    const std::vector<double> positions = CharacterValues("POSITION");
    for (const char* lid : {"Lid.L", "Lid.R"}) {
        SCOPED_TRACE(lid);
        const double centre = model.nodes.at(static_cast<std::size_t>(NodeNamed(model, lid))).translation.at(0);
        const std::vector<double> shares = SharesOn({lid});
        std::size_t bare = 0;
        double drawnInmost = 1;  // of the outlined part, how near the middle of his face it reaches
        for (std::size_t v = 0; v < shares.size(); ++v) {
            if (shares[v] != 1.0) continue;
            const double x = std::abs(positions[3 * v]);
            if (v < firstBare) {
                drawnInmost = std::min(drawnInmost, x);
                continue;
            }
            ++bare;
            EXPECT_LT(x, std::abs(centre)) << "vertex " << v << " is not on the nose's side";
        }
        EXPECT_GT(bare, 20u);
        EXPECT_LT(drawnInmost, std::abs(centre) - 0.005) << "the outlined ring reaches over the top past the middle";
    }
    std::size_t onLids = 0;
    const std::vector<double> onEither = SharesOn({"Lid.L", "Lid.R"});
    for (std::size_t v = firstBare; v < onEither.size(); ++v) onLids += onEither[v] == 1.0;
    EXPECT_EQ(onLids, onEither.size() - firstBare) << "only the lids go without outline";
}

// The outline is the back faces pushed out along their normals. Round an eyeball, the head lies just
// behind the rim at a grazing angle, so anything pushed out past the rim there shows through the
// head in dark specks: seen from the camera, no point of an eyeball (rigid on the head, within the
// eye's radius of its middle) that faces away may have a normal turned outwards past its rim.
TEST(ModelAsset, EyeballsGiveTheOutlineNothingToPushOutPastTheirRims) {
    const tinygltf::Model& model = Load("tuvik.glb");
    const std::vector<double> positions = CharacterValues("POSITION");
    const std::vector<double> normals = CharacterValues("NORMAL");
    const std::vector<double> onHead = SharesOn({"Head"});
    const tinygltf::Animation* open = AnimationNamed(model, "eyes_open");
    ASSERT_NE(open, nullptr);
    const auto rest = PosedNodes(model, *open, 0);
    const glm::dvec3 camera(0, 0.55, 3.4);
    for (const char* lid : {"Lid.L", "Lid.R"}) {
        SCOPED_TRACE(lid);
        const glm::dvec3 centre(rest.at(static_cast<std::size_t>(NodeNamed(model, lid)))[3]);
        const glm::dvec3 view = glm::normalize(camera - centre);
        std::size_t facingAway = 0, pushedOut = 0;
        for (std::size_t v = 0; v < onHead.size(); ++v) {
            const glm::dvec3 p(positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]);
            const glm::dvec3 n(normals[3 * v], normals[3 * v + 1], normals[3 * v + 2]);
            if (onHead[v] != 1.0 || glm::length(p - centre) > 0.0725 || glm::dot(n, glm::normalize(camera - p)) > 0.05)
                continue;
            ++facingAway;
            const glm::dvec3 across = (p - centre) - glm::dot(p - centre, view) * view;
            pushedOut += glm::length(across) > 0.01 && glm::dot(n, glm::normalize(across)) > 0.1;
        }
        EXPECT_GT(facingAway, 30u) << "the eyeball's back";
        EXPECT_EQ(pushedOut, 0u) << "vertices facing away whose normals push out past the rim";
    }
}

TEST(ModelAsset, FaceMorphsAreNamedAndMoveOnlyTheMouth) {
    const tinygltf::Model& model = Load("tuvik.glb");
    const tinygltf::Mesh& mesh = CharacterMesh();
    const tinygltf::Primitive& primitive = mesh.primitives.at(0);
    ASSERT_TRUE(mesh.extras.Has("targetNames"));
    const tinygltf::Value& names = mesh.extras.Get("targetNames");
    ASSERT_EQ(names.ArrayLen(), 3u);
    const std::vector<std::string> expected{"open", "smile", "oo"};
    ASSERT_EQ(primitive.targets.size(), 3u);
    const std::vector<double> rest = Values(model, primitive.attributes.at("POSITION"));
    for (std::size_t t = 0; t < 3; ++t) {
        EXPECT_EQ(names.Get(static_cast<int>(t)).Get<std::string>(), expected[t]);
        const std::vector<double> delta = Values(model, primitive.targets[t].at("POSITION"));
        ASSERT_EQ(delta.size(), rest.size());
        double largest = 0;
        for (std::size_t v = 0; v < delta.size() / 3; ++v) {
            const double moved = glm::length(glm::dvec3(delta[3 * v], delta[3 * v + 1], delta[3 * v + 2]));
            largest = std::max(largest, moved);
            if (moved > 1e-6) {
                // Round the mouth, in front of the head.
                EXPECT_GT(rest[3 * v + 1], 0.5) << expected[t] << " moves vertex " << v;
                EXPECT_LT(rest[3 * v + 1], 0.85) << expected[t] << " moves vertex " << v;
                EXPECT_GT(rest[3 * v + 2], 0.0) << expected[t] << " moves vertex " << v;
            }
        }
        EXPECT_GT(largest, 0.01) << expected[t] << " barely moves";
    }
}

// His clips pose his face and pick his eyes through the drives' scales, never the weights: each drive
// a node of its own at rest with a scale of 0 (the morphs' rest, the round eyes), outside the skin
// and with nothing under it, so that no scale of it can move a vertex. Every body clip animates
// both, and nothing else by scale: the face's axes by weights from 0 to 1, blended; the eyes' x by
// a shape's number, held from key to key, so that no shape between two flashes up.
TEST(ModelAsset, BodyClipsPoseTheFaceAndEyesThroughDrivesThatSkinNothing) {
    const tinygltf::Model& model = Load("tuvik.glb");
    struct Drive {
        const char* name;
        const char* interpolation;
        bool whole;  // shape numbers on x, nothing on y and z
    };
    for (const Drive& drive : {Drive{"FaceDrive", "LINEAR", false}, Drive{"EyeDrive", "STEP", true}}) {
        SCOPED_TRACE(drive.name);
        const int node = NodeNamed(model, drive.name);
        ASSERT_GE(node, 0);
        const tinygltf::Node& n = model.nodes[static_cast<std::size_t>(node)];
        EXPECT_EQ(n.scale, (std::vector<double>{0, 0, 0}));
        EXPECT_TRUE(n.children.empty());
        EXPECT_EQ(n.mesh, -1);
        for (const tinygltf::Skin& skin : model.skins)
            EXPECT_EQ(std::count(skin.joints.begin(), skin.joints.end(), node), 0);
        for (const std::string& controller : CharacterControllers())
            for (const State& state : States(controller)) {
                SCOPED_TRACE(state.clip);
                const tinygltf::Animation* animation = AnimationNamed(model, state.clip);
                ASSERT_NE(animation, nullptr);
                int driven = 0;
                for (const tinygltf::AnimationChannel& channel : animation->channels) {
                    EXPECT_NE(channel.target_path, "weights");
                    if (channel.target_path != "scale" || channel.target_node != node) continue;
                    ++driven;
                    const auto& sampler = animation->samplers.at(static_cast<std::size_t>(channel.sampler));
                    EXPECT_EQ(sampler.interpolation, drive.interpolation);
                    const std::vector<double> values = Values(model, sampler.output);
                    for (std::size_t i = 0; i < values.size(); ++i) {
                        const double v = values[i];
                        if (!drive.whole) {
                            EXPECT_GE(v, 0.0);
                            EXPECT_LE(v, 1.0);
                        } else if (i % 3 == 0) {
                            EXPECT_EQ(v, std::round(v));
                            EXPECT_GE(v, 0.0);
                            EXPECT_LT(v, 3.0) << "past the last shape";
                        } else {
                            EXPECT_EQ(v, 0.0);
                        }
                    }
                }
                EXPECT_EQ(driven, state.layer == "Blink" ? 0 : 1);
            }
    }
    for (const tinygltf::Animation& animation : model.animations)
        for (const tinygltf::AnimationChannel& channel : animation.channels)
            if (channel.target_path == "scale") {
                const std::string& name = model.nodes.at(static_cast<std::size_t>(channel.target_node)).name;
                EXPECT_TRUE(name == "FaceDrive" || name == "EyeDrive") << animation.name << " scales " << name;
            }
}

// The eyes' shapes, each a picture of its own in a material named for it, and the one the eyeballs
// show at rest, the round eyes'; the clips where a child sees them change pick them at their height.
TEST(ModelAsset, EyeShapesArePicturesTheClipsPick) {
    const tinygltf::Model& model = Load("tuvik.glb");
    const auto texture = [&](const std::string& material) {
        for (const tinygltf::Material& m : model.materials)
            if (m.name == material) return m.pbrMetallicRoughness.baseColorTexture.index;
        return -2;
    };
    std::set<int> pictures;
    for (const char* shape : {"round", "happy", "stars"}) {
        const int index = texture(std::string("Tuvik eyes: ") + shape);
        ASSERT_GE(index, 0) << shape;
        const int image = model.textures.at(static_cast<std::size_t>(index)).source;
        EXPECT_EQ(model.images.at(static_cast<std::size_t>(image)).width, 64) << shape;
        pictures.insert(image);
    }
    EXPECT_EQ(pictures.size(), 3u) << "a picture each";
    EXPECT_EQ(texture("Tuvik eyes"), texture("Tuvik eyes: round"));
    const tinygltf::Mesh& mesh = CharacterMesh();
    EXPECT_TRUE(std::any_of(mesh.primitives.begin(), mesh.primitives.end(), [&](const tinygltf::Primitive& p) {
        return model.materials.at(static_cast<std::size_t>(p.material)).name == "Tuvik eyes";
    }));

    const int drive = NodeNamed(model, "EyeDrive");
    struct Case {
        const char* clip;
        double at;  // seconds in
        double shape;
    };
    for (const Case& c : {Case{"idle", 1.0, 0}, Case{"torsoPlay_0", 0.1, 0}, Case{"torsoPlay_0", 1.0, 1},
                          Case{"yes", 0.7, 2}, Case{"yes", 1.55, 0}, Case{"dance_1", 2.0, 1}, Case{"dance_3", 1.0, 2},
                          Case{"dance_0", 1.0, 0}}) {
        const tinygltf::Animation* animation = AnimationNamed(model, c.clip);
        ASSERT_NE(animation, nullptr) << c.clip;
        const auto channel = std::find_if(animation->channels.begin(), animation->channels.end(),
                                          [&](const auto& ch) { return ch.target_node == drive; });
        ASSERT_NE(channel, animation->channels.end()) << c.clip;
        EXPECT_EQ(ValueAt(model, *animation, *channel, c.at).x, c.shape) << c.clip << " at " << c.at << " s";
    }
}

TEST(ModelAsset, EveryClipOfTheControllersIsThereAtItsLength) {
    for (const auto& [controller, file] : ControllersAndModels()) {
        SCOPED_TRACE(controller + " in " + file);
        const tinygltf::Model& model = Load(file);
        for (const State& state : States(controller)) {
            SCOPED_TRACE(state.name + " playing " + state.clip);
            const tinygltf::Animation* animation = AnimationNamed(model, state.clip);
            ASSERT_NE(animation, nullptr);
            double end = 0;
            for (const tinygltf::AnimationChannel& channel : animation->channels) {
                const tinygltf::AnimationSampler& sampler =
                    animation->samplers.at(static_cast<std::size_t>(channel.sampler));
                const std::vector<double> times = Values(model, sampler.input), values = Values(model, sampler.output);
                ASSERT_GE(times.size(), 2u);
                EXPECT_EQ(times.front(), 0.0);
                EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
                end = std::max(end, times.back());
                EXPECT_EQ(sampler.interpolation,
                          model.nodes.at(static_cast<std::size_t>(channel.target_node)).name == "EyeDrive" ? "STEP"
                                                                                                     : "LINEAR");
                const std::size_t width = values.size() / times.size();
                ASSERT_EQ(width * times.size(), values.size());
                if (channel.target_path == "rotation") {
                    ASSERT_EQ(width, 4u);
                    for (std::size_t k = 0; k < times.size(); ++k)
                        EXPECT_NEAR(glm::length(glm::dvec4(values[4 * k], values[4 * k + 1], values[4 * k + 2],
                                                           values[4 * k + 3])),
                                    1.0, 1e-4);
                }
                if (state.loop) {
                    for (std::size_t c = 0; c < width; ++c)
                        EXPECT_EQ(values[c], values[values.size() - width + c]) << "the loop jumps at its end";
                }
            }
            EXPECT_NEAR(end, state.length, 1e-3);
        }
    }
}

TEST(ModelAsset, LidsMoveOnlyInTheBlinkLayersClips) {
    const tinygltf::Model& model = Load("tuvik.glb");
    // Kept as node numbers, because that is what the channels name as their target.
    const std::set<int> lids{NodeNamed(model, "Lid.L"), NodeNamed(model, "Lid.R")};
    bool blinkShuts = false;
    std::vector<State> states;
    for (const std::string& controller : CharacterControllers())
        for (const State& state : States(controller)) states.push_back(state);
    for (const State& state : states) {
        SCOPED_TRACE(state.clip);
        const tinygltf::Animation* animation = AnimationNamed(model, state.clip);
        ASSERT_NE(animation, nullptr);
        for (const tinygltf::AnimationChannel& channel : animation->channels) {
            const std::string& name = model.nodes.at(static_cast<std::size_t>(channel.target_node)).name;
            if (state.layer == "Blink") {
                EXPECT_TRUE(lids.count(channel.target_node)) << name;
                EXPECT_EQ(channel.target_path, "rotation");
                if (state.clip == "blink")
                    blinkShuts = blinkShuts || AngleDegrees(RotationAt(model, *animation, channel, state.length / 2),
                                                            glm::dquat(1, 0, 0, 0)) > 90;
            } else {
                EXPECT_FALSE(lids.count(channel.target_node)) << name;
                // Outside the blink layer only the hips may be shifted; the other joints turn,
                // which keeps their distances to their parents.
                if (channel.target_path == "translation") {
                    EXPECT_EQ(name, "Hips");
                }
            }
        }
    }
    EXPECT_TRUE(blinkShuts) << "the lids turn down over the eyes halfway through the blink";
}

// Variants of one reaction must not look alike, nor one animal like another: every two clips of the
// body differ somewhere by more than 10 degrees of some joint.
TEST(ModelAsset, EveryBodyClipLooksDifferentFromTheOthers) {
    const tinygltf::Model& model = Load("tuvik.glb");
    std::vector<State> body;
    // Each clip is taken once even if several states play it. Otherwise it would be compared with
    // itself, differ by 0 degrees and fail.
    for (const char* controller : {"home", "animals", "dances"})
        for (const State& state : States(controller))
            if (state.layer != "Blink" &&
                std::none_of(body.begin(), body.end(), [&](const State& s) { return s.clip == state.clip; }))
                body.push_back(state);
    ASSERT_GE(body.size(), 15u + 11 + 4);
    // Maps each turning joint to its rotation at a fraction of the clip, so clips of different
    // lengths are compared at corresponding moments. The clip must exist, as the lookup's result
    // is used unchecked.
    const auto pose = [&](const State& state, double fraction) {
        std::map<int, glm::dquat> joints;
        for (const tinygltf::AnimationChannel& channel : AnimationNamed(model, state.clip)->channels)
            if (channel.target_path == "rotation")
                joints[channel.target_node] =
                    RotationAt(model, *AnimationNamed(model, state.clip), channel, fraction * state.length);
        return joints;
    };
    for (std::size_t a = 0; a < body.size(); ++a)
        for (std::size_t b = a + 1; b < body.size(); ++b) {
            double most = 0;
            // Five moments inside the clip, none at its ends. One joint differing enough at one of
            // them tells the two clips apart.
            for (double fraction : {0.25, 0.4, 0.5, 0.6, 0.75}) {
                const auto pa = pose(body[a], fraction), pb = pose(body[b], fraction);
                // Only joints that both clips turn are compared; one that a single clip turns adds
                // nothing to the difference.
                for (const auto& [joint, q] : pa)
                    if (pb.count(joint)) most = std::max(most, AngleDegrees(q, pb.at(joint)));
            }
            EXPECT_GT(most, 10.0) << body[a].clip << " and " << body[b].clip << " look alike";
        }
}

// Dance N is danced to the loop clips/dances/N from their starts together: the loop holds a whole
// number of his dance's rounds, so they stay together while it plays, and his hips dip on the loop's
// beats (every step a beat of the music, where the music is louder just after than just before).
TEST(ModelAsset, EachDanceGoesRoundWithItsMusicOnItsBeats) {
    ProcessState::ResetAll();
    const tinygltf::Model& model = Load("tuvik.glb");
    for (int n = 0; n < 4; ++n) {
        const std::string clip = "dance_" + std::to_string(n), music = "clips/dances/" + std::to_string(n);
        SCOPED_TRACE(clip + " to " + music);
        const tinygltf::Animation* animation = AnimationNamed(model, clip);
        ASSERT_NE(animation, nullptr);
        const auto hips = std::find_if(animation->channels.begin(), animation->channels.end(), [&](const auto& c) {
            return c.target_path == "translation" && c.target_node == NodeNamed(model, "Hips");
        });
        ASSERT_NE(hips, animation->channels.end());
        const tinygltf::AnimationSampler& sampler = animation->samplers.at(static_cast<std::size_t>(hips->sampler));
        const std::vector<double> times = Values(model, sampler.input), at = Values(model, sampler.output);
        ASSERT_GE(times.size(), 30u);
        const double round = times.back();
        // The keys of one round (the last is the first again), and the lowest of them.
        const std::size_t keys = times.size() - 1;
        const auto height = [&](std::size_t k) { return at[3 * (k % keys) + 1]; };
        std::vector<double> dips;
        for (std::size_t k = 0; k < keys; ++k)
            if (height(k) < height(k + keys - 1) && height(k) <= height(k + 1)) dips.push_back(times[k]);
        ASSERT_GE(dips.size(), 4u);
        const double beat = round / static_cast<double>(dips.size());
        for (std::size_t k = 0; k < dips.size(); ++k)
            EXPECT_NEAR(dips[k], beat * static_cast<double>(k), 1.0 / 30) << "his steps are not evenly on a beat";

        const auto loop = SoundManager::ClipStore::Get(music);
        ASSERT_TRUE(loop) << music << " (made by the build into " << Assets::GeneratedFolder() << ")";
        const double rate = loop->frequency(), seconds = static_cast<double>(loop->samples()) / rate;
        const double rounds = std::round(seconds / round);
        EXPECT_GE(rounds, 1.0);
        EXPECT_NEAR(seconds, rounds * round, 1 / rate) << "the dance drifts from its music by each loop";

        const auto data = loop->data();
        const auto level = [&](long from, long count) {
            double energy = 0;
            for (long i = from; i < from + count; ++i) {
                const float s = data[static_cast<std::size_t>((i + static_cast<long>(data.size())) %
                                                              static_cast<long>(data.size()))];
                energy += static_cast<double>(s) * s;
            }
            return std::sqrt(energy / static_cast<double>(count));
        };
        const long window = std::lround(0.02 * rate);
        std::vector<double> rises;
        for (double t = 0; t < seconds - 0.5 / rate; t += beat) {
            const long frame = std::lround(t * rate);
            rises.push_back(level(frame, window) / std::max(level(frame - window, window), 1e-9));
            EXPECT_GT(rises.back(), 1.05) << "no beat of the music at " << t << " s, where he steps";
        }
        std::nth_element(rises.begin(), rises.begin() + static_cast<std::ptrdiff_t>(rises.size() / 2), rises.end());
        EXPECT_GT(rises[rises.size() / 2], 1.5) << "his steps fall between the music's beats";
    }
    ProcessState::ResetAll();
}

// Closed surfaces: every edge (by position, as the painted borders double vertices) is shared.
TEST(ModelAsset, MeshesAreClosedWithIndicesInRange) {
    for (const std::string& file : ModelFiles()) {
        const tinygltf::Model& model = Load(file);
        for (const tinygltf::Mesh& mesh : model.meshes) {
            SCOPED_TRACE(file + " " + mesh.name);
            // Closed as a whole: a surface may run on from one primitive into the next.
            std::map<std::pair<std::array<long, 3>, std::array<long, 3>>, int> edges;
            for (const tinygltf::Primitive& primitive : mesh.primitives) {
                EXPECT_EQ(primitive.mode, TINYGLTF_MODE_TRIANGLES);
                const std::vector<double> positions = Values(model, primitive.attributes.at("POSITION"));
                const std::vector<double> indices = Values(model, primitive.indices);
                ASSERT_EQ(indices.size() % 3, 0u);
                ASSERT_GT(indices.size(), 0u);
                const auto key = [&](double index) {
                    const auto v = static_cast<std::size_t>(index);
                    return std::array<long, 3>{std::lround(positions[3 * v] * 1e5),
                                               std::lround(positions[3 * v + 1] * 1e5),
                                               std::lround(positions[3 * v + 2] * 1e5)};
                };
                for (std::size_t i = 0; i < indices.size(); i += 3)
                    for (int c = 0; c < 3; ++c) {
                        ASSERT_LT(indices[i + static_cast<std::size_t>(c)], positions.size() / 3);
                        auto a = key(indices[i + static_cast<std::size_t>(c)]),
                             b = key(indices[i + static_cast<std::size_t>((c + 1) % 3)]);
                        if (a != b) ++edges[std::minmax(a, b)];
                    }
            }
            int open = 0;
            for (const auto& [edge, count] : edges) open += count == 1;
            EXPECT_EQ(open, 0) << "edges on a hole";
        }
    }
}

TEST(ModelAsset, CharacterStandsOneUnitTallOnTheFloorFacingTheCamera) {
    const tinygltf::Model& model = Load("tuvik.glb");
    const tinygltf::Accessor& positions =
        model.accessors.at(static_cast<std::size_t>(CharacterMesh().primitives.at(0).attributes.at("POSITION")));
    ASSERT_EQ(positions.minValues.size(), 3u);
    EXPECT_NEAR(positions.minValues[1], 0.0, 0.01);
    EXPECT_NEAR(positions.maxValues[1], 1.0, 0.05);
    EXPECT_NEAR(positions.minValues[0] + positions.maxValues[0], 0.0, 0.01) << "centred on x";
    // The face, not the back, reaches furthest: it looks towards +z.
    EXPECT_GT(positions.maxValues[2], -positions.minValues[2]);
    // Each .L joint on his left (+x), mirroring its .R.
    for (const std::string& joint : kJoints) {
        if (!joint.ends_with(".L")) continue;
        const auto& left = model.nodes.at(static_cast<std::size_t>(NodeNamed(model, joint)));
        const auto& right =
            model.nodes.at(static_cast<std::size_t>(NodeNamed(model, joint.substr(0, joint.size() - 2) + ".R")));
        ASSERT_EQ(left.translation.size(), 3u) << joint;
        ASSERT_EQ(right.translation.size(), 3u) << joint;
        EXPECT_DOUBLE_EQ(left.translation[0], -right.translation[0]) << joint;
    }
    EXPECT_GT(model.nodes.at(static_cast<std::size_t>(NodeNamed(model, "Arm.L"))).translation[0], 0);
    // The palette: a small PNG that the material shows; then the eyes' pictures.
    ASSERT_EQ(model.images.size(), 4u);
    EXPECT_EQ(model.images[0].mimeType, "image/png");
    EXPECT_LE(model.images[0].width, 64);
    EXPECT_EQ(model.materials.at(0).pbrMetallicRoughness.baseColorTexture.index, 0);
}

TEST(ModelAsset, CarWheelsTurnOnlyWhileHeIsPlaying) {
    const tinygltf::Model& model = Load("car.glb");
    for (const char* wheel : {"Wheel.FL", "Wheel.FR", "Wheel.RL", "Wheel.RR"}) {
        SCOPED_TRACE(wheel);
        const int node = NodeNamed(model, wheel);
        ASSERT_GE(node, 0);
        EXPECT_GE(model.nodes.at(static_cast<std::size_t>(node)).mesh, 0);
        for (const char* clip : {"parked", "handPlay"}) {
            const tinygltf::Animation* animation = AnimationNamed(model, clip);
            ASSERT_NE(animation, nullptr);
            // Stays 0 when the clip has no rotation channel for the wheel, so a parked clip may
            // simply leave the wheels out.
            double most = 0;
            for (const tinygltf::AnimationChannel& channel : animation->channels)
                if (channel.target_node == node && channel.target_path == "rotation")
                    for (double t = 0; t <= 1; t += 0.05)
                        most =
                            std::max(most, AngleDegrees(RotationAt(model, *animation, channel, t * 3), {1, 0, 0, 0}));
            if (std::string(clip) == "parked")
                EXPECT_EQ(most, 0.0);
            else
                EXPECT_GT(most, 45.0);
        }
    }
}

// The clip of each state of a controller's base layer.
std::map<std::string, State> BaseStates(const std::string& controller) {
    std::map<std::string, State> states;
    for (const State& state : States(controller))
        if (state.layer == "Base") states.emplace(state.name, state);
    return states;
}

TEST(ModelAsset, EachMirroredStateOfTheCharacterHasThePropsStateOfItsLength) {
    for (const std::string& instrument : kInstruments) {
        SCOPED_TRACE(instrument);
        const auto props = BaseStates(instrument + "-prop");
        // Gathers the prop states that some state of the character names, for the check at the end
        // that none is left over.
        std::set<std::string> mirrored;
        const auto json = Assets::Json("controllers/" + instrument);
        ASSERT_TRUE(json);
        for (const auto& layer : (*json)["layers"])
            for (const auto& state : layer["states"])
                for (const auto& behaviour : state.value("behaviours", nlohmann::json::array()))
                    if (behaviour["type"] == "InstrumentAnimationEvent") {
                        // Despite its key, the setting holds the name of a state of the prop's
                        // controller: it is looked up among the state names.
                        const std::string name = behaviour["settings"]["AnimationClip"];
                        ASSERT_TRUE(props.count(name)) << state["name"] << " mirrors " << name;
                        EXPECT_EQ(layer["name"], "Base");
                        // Exact equality works because both lengths are read from the controller
                        // files as written, with nothing computed in between.
                        EXPECT_EQ(props.at(name).length, state["length"].get<double>()) << name;
                        EXPECT_EQ(props.at(name).loop, state.value("loop", false)) << name;
                        mirrored.insert(name);
                    }
        // All but the prop's resting state on the floor follow him.
        for (const auto& [name, state] : props) EXPECT_EQ(mirrored.count(name), name == "Down" ? 0u : 1u) << name;
    }
}

// The prop's clips and his, played one after another as the controllers do with no crossfade,
// join without a jump: what ends one begins the next.
TEST(ModelAsset, InstrumentClipsFollowOneAnotherWithoutAJump) {
    // Says which two poses must meet: the end of one state's clip, or its start when fromEnd is
    // false, and the start of the next state's clip.
    struct Join {
        std::string from;
        bool fromEnd;
        std::string to;
    };
    // Eight joins in all: these two, and for each of the three gestures one into it from the start
    // of "Hold" and one from its end back to "Hold".
    std::vector<Join> joins{{"PickUp", true, "Hold"}, {"Hold", false, "PutDown"}};
    for (const char* play : {"Play0", "Play1", "Play2"}) {
        joins.push_back({"Hold", false, play});
        joins.push_back({play, true, "Hold"});
    }
    for (const std::string& instrument : kInstruments)
        for (const auto& [controller, file] :
             {std::pair{instrument, std::string("tuvik.glb")}, std::pair{instrument + "-prop", instrument + ".glb"}}) {
            SCOPED_TRACE(controller);
            const tinygltf::Model& model = Load(file);
            const auto states = BaseStates(controller);
            std::vector<Join> all = joins;
            // Joins with "Down" are added only for controllers that have such a state; at() below
            // would throw for the others.
            if (states.count("Down")) {
                all.push_back({"Down", false, "PickUp"});
                all.push_back({"PutDown", true, "Down"});
            }
            for (const Join& join : all) {
                SCOPED_TRACE(join.from + " to " + join.to);
                const State &from = states.at(join.from), &to = states.at(join.to);
                // The end pose is taken at the length the controller gives, which is the moment it
                // would move on, and not at the clip's last key.
                const auto a = PosedNodes(model, *AnimationNamed(model, from.clip), join.fromEnd ? from.length : 0);
                const auto b = PosedNodes(model, *AnimationNamed(model, to.clip), 0);
                // The first three columns of a node's matrix are its axes and the fourth its
                // position, so a sudden turn shows up as well as a sudden shift.
                for (std::size_t n = 0; n < a.size(); ++n)
                    for (int c = 0; c < 4; ++c) EXPECT_LT(glm::length(a[n][c] - b[n][c]), 1e-3) << model.nodes[n].name;
            }
        }
}

// Each prop lies on the floor until he picks it up, and while he holds it every part is within a
// hand's reach of a hand, wherever his clip takes his hands. The parts are named apart from his joints, which are
// found by name too.
TEST(ModelAsset, PropsLieOnTheFloorAndRideInHisHands) {
    const tinygltf::Model& tuvik = Load("tuvik.glb");
    std::set<std::string> his;
    for (const tinygltf::Node& node : tuvik.nodes) his.insert(node.name);
    for (const std::string& instrument : kInstruments) {
        SCOPED_TRACE(instrument);
        const tinygltf::Model& prop = Load(instrument + ".glb");
        std::set<std::string> names;
        std::vector<std::size_t> parts;  // the nodes under the root that show a mesh
        for (std::size_t i = 0; i < prop.nodes.size(); ++i) {
            // Insertion fails for a name already present, which would make a lookup by name
            // ambiguous.
            EXPECT_TRUE(names.insert(prop.nodes[i].name).second) << prop.nodes[i].name << " twice";
            EXPECT_FALSE(his.count(prop.nodes[i].name)) << prop.nodes[i].name << " is a name of his";
            // Node 0 is taken as the prop's root. Only its direct children with a mesh count as
            // parts; nodes further down are not measured on their own.
            const auto& roots = prop.nodes.at(0).children;
            if (prop.nodes[i].mesh >= 0 && std::count(roots.begin(), roots.end(), static_cast<int>(i)))
                parts.push_back(i);
        }
        // With no parts the loops below would check nothing and the test would pass.
        ASSERT_FALSE(parts.empty());
        EXPECT_TRUE(prop.skins.empty());
        const auto character = BaseStates(instrument);
        for (const auto& [name, state] : BaseStates(instrument + "-prop")) {
            SCOPED_TRACE(name);
            const tinygltf::Animation* clip = AnimationNamed(prop, state.clip);
            ASSERT_NE(clip, nullptr);
            for (double fraction : {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}) {
                const auto posed = PosedNodes(prop, *clip, fraction * state.length);
                // Of the sampled moments this covers all of "Down", 0 and 0.2 of "PickUp", and 0.8
                // and 1 of "PutDown". The middle of the two moves, where the prop is between floor
                // and hands, is left open.
                const bool onFloor =
                    name == "Down" || (name == "PickUp" && fraction < 0.4) || (name == "PutDown" && fraction > 0.6);
                for (std::size_t part : parts) {
                    const std::vector<double> v =
                        Values(prop, prop.meshes.at(static_cast<std::size_t>(prop.nodes[part].mesh))
                                         .primitives.at(0)
                                         .attributes.at("POSITION"));
                    std::vector<glm::dvec3> surface;
                    double lowest = 1e9;
                    for (std::size_t k = 0; k + 2 < v.size(); k += 3) {
                        // Takes the part's vertices to model space at this moment; they stand for
                        // its surface in the distances below.
                        surface.emplace_back(posed[part] * glm::dvec4(v[k], v[k + 1], v[k + 2], 1));
                        lowest = std::min(lowest, surface.back().y);
                    }
                    if (onFloor) {
                        EXPECT_NEAR(lowest, 0.0, 0.003) << prop.nodes[part].name << " at " << fraction;
                        // The fourth column is the part's position. Height is left out, so this is
                        // its distance along the floor from the origin.
                        EXPECT_GT(glm::length(glm::dvec2(posed[part][3].x, posed[part][3].z)), 0.2)
                            << prop.nodes[part].name << " lies beside him, not under him";
                    }
                    // What follows is about a prop being held, so the states that lie, lift or
                    // lower it end here and "Hold" and the gestures go on.
                    if (name == "Down" || name == "PickUp" || name == "PutDown") continue;
                    EXPECT_GT(lowest, 0.1) << prop.nodes[part].name << " is held up at " << fraction;
                    const State& his = character.at(name);
                    // His state of the same name is posed at the same fraction. The lengths of
                    // mirrored states are equal, so this is the same moment in both clips.
                    const auto body = PosedNodes(tuvik, *AnimationNamed(tuvik, his.clip), fraction * his.length);
                    double nearest = 1e9;  // from the middle of a mitten to the part's surface
                    // The offsets lead from a hand joint to the middle of its mitten in the
                    // joint's own axes, mirrored in x for the right hand. The joint's posed matrix
                    // then carries them into model space, where the prop's points are.
                    for (const auto& [hand, mitten] : {std::pair{"Hand.L", glm::dvec3(0.02, -0.045, 0.01)},
                                                       std::pair{"Hand.R", glm::dvec3(-0.02, -0.045, 0.01)}}) {
                        const glm::dvec3 at(body[static_cast<std::size_t>(NodeNamed(tuvik, hand))] *
                                            glm::dvec4(mitten, 1));
                        // The shortest distance to either hand counts, so a part held by one hand
                        // passes.
                        for (const glm::dvec3& p : surface) nearest = std::min(nearest, glm::length(at - p));
                    }
                    EXPECT_LT(nearest, 0.2) << prop.nodes[part].name << " out of his hands at " << fraction;
                }
            }
        }
    }
}

// While he holds the trumpet and plays it, it leaves his face to the camera: no part of the horn
// lies across the line of sight to his nose or either eye (the horn's vertices are 5 mm apart).
TEST(ModelAsset, TrumpetLeavesHisFaceInSight) {
    const tinygltf::Model& tuvik = Load("tuvik.glb");
    const tinygltf::Model& trumpet = Load("trumpet.glb");
    const int horn = NodeNamed(trumpet, "Horn");
    const std::vector<double> v = Values(
        trumpet,
        trumpet.meshes.at(static_cast<std::size_t>(trumpet.nodes.at(static_cast<std::size_t>(horn)).mesh))
            .primitives.at(0)
            .attributes.at("POSITION"));
    const glm::dvec3 camera(0, 0.55, 3.4);
    // From the head's joint: the tip of the nose and the middle of each pupil.
    const std::pair<const char*, glm::dvec3> face[] = {
        {"nose", {0, 0.118, 0.238}}, {"left eye", {0.083, 0.185, 0.232}}, {"right eye", {-0.083, 0.185, 0.232}}};
    const auto character = BaseStates("trumpet");
    for (const auto& [name, state] : BaseStates("trumpet-prop")) {
        if (name == "Down" || name == "PickUp" || name == "PutDown") continue;
        SCOPED_TRACE(name);
        const State& his = character.at(name);
        for (double fraction : {0.0, 0.25, 0.5, 0.75}) {
            const auto posed = PosedNodes(trumpet, *AnimationNamed(trumpet, state.clip), fraction * state.length);
            const auto body = PosedNodes(tuvik, *AnimationNamed(tuvik, his.clip), fraction * his.length);
            const glm::dmat4& head = body[static_cast<std::size_t>(NodeNamed(tuvik, "Head"))];
            for (const auto& [part, offset] : face) {
                const glm::dvec3 at(head * glm::dvec4(offset, 1));
                double nearest = 1e9;  // from the line of sight to the horn
                for (std::size_t k = 0; k + 2 < v.size(); k += 3) {
                    const glm::dvec3 p(posed[static_cast<std::size_t>(horn)] * glm::dvec4(v[k], v[k + 1], v[k + 2], 1));
                    const double along = std::clamp(glm::dot(p - at, camera - at) / glm::dot(camera - at, camera - at),
                                                    0.0, 1.0);
                    nearest = std::min(nearest, glm::length(p - (at + along * (camera - at))));
                }
                EXPECT_GT(nearest, 0.01) << "the horn hides his " << part << " at " << fraction;
            }
        }
    }
}

// His playing shows on the prop: the piano's keys dip under his hands and the cymbals meet, in the
// gestures and not while he only holds them.
TEST(ModelAsset, PropsArePlayedAsHePlays) {
    // The largest measure over a state's clip.
    const auto most = [](const std::string& prop, const std::string& state, const auto& measure) {
        const tinygltf::Model& model = Load(prop + ".glb");
        // A copy on purpose: the map is a temporary that is gone after this line, and a reference
        // into it would dangle.
        const State played = BaseStates(prop + "-prop").at(state);
        const tinygltf::Animation* animation = AnimationNamed(model, played.clip);
        EXPECT_NE(animation, nullptr) << played.clip;
        double largest = 0;
        // Takes 61 evenly spaced moments, both ends included. A missing clip has been reported
        // just above; the loop then does not run and the result is 0.
        for (int k = 0; animation && k <= 60; ++k)
            largest = std::max(largest, measure(model, *animation, played.length * k / 60));
        return largest;
    };
    const auto keyDip = [](const tinygltf::Model& model, const tinygltf::Animation& animation, double time) {
        double deepest = 0;
        // The keys are recognised by names of four characters beginning with "Key". The angle is
        // measured from no rotation, so a key at rest must be unturned to read 0.
        for (const tinygltf::AnimationChannel& channel : animation.channels)
            if (const std::string& name = model.nodes.at(static_cast<std::size_t>(channel.target_node)).name;
                channel.target_path == "rotation" && name.size() == 4 && name.starts_with("Key"))
                deepest = std::max(deepest, AngleDegrees(RotationAt(model, animation, channel, time), {1, 0, 0, 0}));
        return deepest;
    };
    const auto closeness = [](const tinygltf::Model& model, const tinygltf::Animation& animation, double time) {
        const auto posed = PosedNodes(model, animation, time);
        const auto at = [&](const char* name) {
            return glm::dvec3(posed.at(static_cast<std::size_t>(NodeNamed(model, name)))[3]);
        };
        // The reciprocal turns the search for a largest measure into one for the smallest
        // distance: 0.11 apart gives about 9.1, 0.2 apart gives 5.
        return 1 / glm::length(at("Cymbal.L") - at("Cymbal.R"));
    };
    EXPECT_EQ(most("piano", "Hold", keyDip), 0.0);
    for (const char* play : {"Play0", "Play1", "Play2"}) {
        SCOPED_TRACE(play);
        EXPECT_GT(most("piano", play, keyDip), 4.0);
        // The knobs on the backs of the dishes, which are 0.044 deep: together, the dishes touch.
        EXPECT_GT(most("cymbals", play, closeness), 1 / 0.11);
    }
    // Held still, the cymbals must stay more than 0.2 apart through the whole clip, as the closest
    // moment is the one compared.
    EXPECT_LT(most("cymbals", "Hold", closeness), 1 / 0.2);
}

int RunTool(const std::filesystem::path& controllers, const std::filesystem::path& out,
            const std::filesystem::path& errors) {
    // The first argument is the folder of controllers, the second the output folder. Only the
    // error stream goes to a file; normal output is left alone.
    const std::string command =
        std::string(TUVIK_MAKE_MODEL_EXE) + " " + controllers.string() + " " + out.string() + " 2> " + errors.string();
    return std::system(command.c_str());
}

TEST(ModelAsset, ToolMakesTheSameBytesEveryRun) {
    test::TempDir dir;
    ASSERT_EQ(RunTool(Assets::Folder() / "controllers", dir.path(), dir / "errors.txt"), 0);
    for (const std::string& file : ModelFiles()) {
        const std::string made = test::ReadBytes(dir / file);
        // The size limits catch a file that is nearly empty or has grown out of hand: the upper
        // one is 2 << 20, or 2097152 bytes.
        EXPECT_GT(made.size(), 10000u) << file;
        EXPECT_LT(made.size(), 2u << 20) << file;
        EXPECT_TRUE(made == test::ReadBytes(kModels / file)) << file << " differs from the build's";
    }
}

// A clip the tool has no animation for, or a dance played at another length than the one timed to
// its music (here by six microseconds), fails the build.
TEST(ModelAsset, ToolFailsOnAClipItCannotMakeNamingTheController) {
    struct Case {
        const char* controller;
        std::string from, to, error;
    };
    for (const Case& c : {Case{"home.json", "\"clip\": \"toePlay_1\"", "\"clip\": \"toePlay_9\"",
                               "\"ToePlay1\" plays clip \"toePlay_9\""},
                          Case{"dances.json", "\"length\": 3.0185941043", "\"length\": 3.0186",
                               "\"Dance0\" plays clip \"dance_0\" for 3.0186 s, but it is made to last 3.01859410431 s"}}) {
        SCOPED_TRACE(c.controller);
        test::TempDir dir;
        std::filesystem::copy(Assets::Folder() / "controllers", dir / "controllers");
        std::string json = test::ReadBytes(Assets::Folder() / "controllers" / c.controller);
        const std::size_t at = json.find(c.from);
        ASSERT_NE(at, std::string::npos);
        json.replace(at, c.from.size(), c.to);
        test::WriteBytes(dir / "controllers" / c.controller, json);
        EXPECT_NE(RunTool(dir / "controllers", dir / "out", dir / "errors.txt"), 0);
        const std::string errors = test::ReadBytes(dir / "errors.txt");
        EXPECT_NE(errors.find(c.controller), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        EXPECT_FALSE(std::filesystem::exists(dir / "out" / "tuvik.glb"));
    }
}

}  // namespace
}  // namespace tuvik
