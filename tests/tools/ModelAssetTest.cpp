// The models the build makes (tools/tuvik-make-model): what the scene, the animator, the renderer
// and the touch colliders rely on, read back with the glTF loader the engine uses.
#include <gtest/gtest.h>
// The library as the engine builds it (src/platform/render/Model.cpp), whose build this links.
#include "platform/render/TinyGltf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/assets/Assets.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {

const std::filesystem::path kModels = TUVIK_MODELS_DIR;
const std::vector<std::string> kJoints{"Hips",    "Spine",  "Chest",     "Neck",      "Head",   "Lid.L",  "Lid.R",
                                       "Arm.L",   "Arm.R",  "Forearm.L", "Forearm.R", "Hand.L", "Hand.R", "Thigh.L",
                                       "Thigh.R", "Shin.L", "Shin.R",    "Foot.L",    "Foot.R", "Toe.L",  "Toe.R"};

// The palette's size from its PNG header, where the engine's build of the loader decodes no image.
bool ReadPngSize(tinygltf::Image* image, int, std::string*, std::string*, int, int, const unsigned char* bytes, int size,
                 void*) {
    const auto big = [&](int at) {
        return static_cast<int>(static_cast<unsigned>(bytes[at]) << 24 | static_cast<unsigned>(bytes[at + 1]) << 16 |
                                static_cast<unsigned>(bytes[at + 2]) << 8 | bytes[at + 3]);
    };
    if (size < 24 || std::memcmp(bytes, "\x89PNG", 4) != 0) return false;
    image->width = big(16);
    image->height = big(20);
    return true;
}

// Loaded once: the files only change when the build makes them again.
const tinygltf::Model& Load(const std::string& file) {
    static std::map<std::string, tinygltf::Model> models;
    auto [it, added] = models.try_emplace(file);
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
    const tinygltf::Accessor& accessor = model.accessors.at(static_cast<std::size_t>(index));
    const tinygltf::BufferView& view = model.bufferViews.at(static_cast<std::size_t>(accessor.bufferView));
    const std::vector<unsigned char>& buffer = model.buffers.at(static_cast<std::size_t>(view.buffer)).data;
    const int width = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type));
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType));
    const std::size_t stride = view.byteStride ? view.byteStride : static_cast<std::size_t>(width * size);
    const std::size_t start = view.byteOffset + accessor.byteOffset;
    if (accessor.count == 0 ||
        start + (accessor.count - 1) * stride + static_cast<std::size_t>(width * size) > buffer.size() ||
        view.byteOffset + view.byteLength > buffer.size()) {
        ADD_FAILURE() << "accessor " << index << " runs past its buffer";
        return {};
    }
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

int NodeNamed(const tinygltf::Model& model, const std::string& name) {
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
        if (model.nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

const tinygltf::Animation* AnimationNamed(const tinygltf::Model& model, const std::string& name) {
    for (const tinygltf::Animation& animation : model.animations)
        if (animation.name == name) return &animation;
    return nullptr;
}

// The skinned mesh's one primitive.
const tinygltf::Primitive& CharacterPrimitive() {
    const tinygltf::Model& model = Load("tuvik.glb");
    for (const tinygltf::Node& node : model.nodes)
        if (node.skin >= 0 && node.mesh >= 0)
            return model.meshes.at(static_cast<std::size_t>(node.mesh)).primitives.at(0);
    throw std::runtime_error("tuvik.glb has no skinned mesh");
}

struct State {
    std::string layer, name, clip;
    double length;
    bool loop;
};

std::vector<State> States(const std::string& controller) {
    const auto json = Assets::Json("controllers/" + controller);
    if (!json) throw std::runtime_error("no controller " + controller);
    std::vector<State> states;
    for (const auto& layer : (*json)["layers"])
        for (const auto& state : layer["states"])
            states.push_back(
                {layer["name"], state["name"], state["clip"], state["length"], state.value("loop", false)});
    return states;
}

// A rotation channel's value at `time`, blended as the file says (linearly, the short way).
glm::dquat RotationAt(const tinygltf::Model& model, const tinygltf::Animation& animation,
                      const tinygltf::AnimationChannel& channel, double time) {
    const tinygltf::AnimationSampler& sampler = animation.samplers.at(static_cast<std::size_t>(channel.sampler));
    const std::vector<double> times = Values(model, sampler.input), q = Values(model, sampler.output);
    std::size_t k = 0;
    while (k + 2 < times.size() && times[k + 1] <= time) ++k;
    const double u = std::clamp((time - times[k]) / (times[k + 1] - times[k]), 0.0, 1.0);
    const glm::dquat a(q[4 * k + 3], q[4 * k], q[4 * k + 1], q[4 * k + 2]);
    const glm::dquat b(q[4 * k + 7], q[4 * k + 4], q[4 * k + 5], q[4 * k + 6]);
    return glm::slerp(a, b, u);
}

double AngleDegrees(const glm::dquat& a, const glm::dquat& b) {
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

    const tinygltf::Primitive& primitive = CharacterPrimitive();
    const std::vector<double> joints = Values(model, primitive.attributes.at("JOINTS_0"));
    const std::vector<double> weights = Values(model, primitive.attributes.at("WEIGHTS_0"));
    ASSERT_EQ(joints.size(), weights.size());
    ASSERT_EQ(weights.size() / 4,
              model.accessors.at(static_cast<std::size_t>(primitive.attributes.at("POSITION"))).count);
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

TEST(ModelAsset, FaceMorphsAreNamedAndMoveOnlyTheMouth) {
    const tinygltf::Model& model = Load("tuvik.glb");
    const tinygltf::Primitive& primitive = CharacterPrimitive();
    const tinygltf::Mesh* mesh = nullptr;
    for (const tinygltf::Mesh& m : model.meshes)
        if (&m.primitives.at(0) == &primitive) mesh = &m;
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->extras.Has("targetNames"));
    const tinygltf::Value& names = mesh->extras.Get("targetNames");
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

TEST(ModelAsset, EveryClipOfTheControllersIsThereAtItsLength) {
    for (const auto& [controller, file] : {std::pair{"home", "tuvik.glb"}, std::pair{"car", "car.glb"}}) {
        SCOPED_TRACE(file);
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
                EXPECT_EQ(sampler.interpolation, "LINEAR");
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
    const std::set<int> lids{NodeNamed(model, "Lid.L"), NodeNamed(model, "Lid.R")};
    bool blinkShuts = false;
    for (const State& state : States("home")) {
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
                if (channel.target_path == "translation") {
                    EXPECT_EQ(name, "Hips");
                }
            }
        }
    }
    EXPECT_TRUE(blinkShuts) << "the lids turn down over the eyes halfway through the blink";
}

// Variants of one reaction must not look alike: every two clips of the body differ somewhere by more
// than 10 degrees of some joint.
TEST(ModelAsset, EveryBodyClipLooksDifferentFromTheOthers) {
    const tinygltf::Model& model = Load("tuvik.glb");
    std::vector<State> body;
    for (const State& state : States("home"))
        if (state.layer != "Blink" &&
            std::none_of(body.begin(), body.end(), [&](const State& s) { return s.clip == state.clip; }))
            body.push_back(state);
    ASSERT_GE(body.size(), 15u);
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
            for (double fraction : {0.25, 0.4, 0.5, 0.6, 0.75}) {
                const auto pa = pose(body[a], fraction), pb = pose(body[b], fraction);
                for (const auto& [joint, q] : pa)
                    if (pb.count(joint)) most = std::max(most, AngleDegrees(q, pb.at(joint)));
            }
            EXPECT_GT(most, 10.0) << body[a].clip << " and " << body[b].clip << " look alike";
        }
}

// Closed surfaces: every edge (by position, as the painted borders double vertices) is shared.
TEST(ModelAsset, MeshesAreClosedWithIndicesInRange) {
    for (const char* file : {"tuvik.glb", "car.glb"}) {
        const tinygltf::Model& model = Load(file);
        for (const tinygltf::Mesh& mesh : model.meshes) {
            SCOPED_TRACE(std::string(file) + " " + mesh.name);
            const tinygltf::Primitive& primitive = mesh.primitives.at(0);
            EXPECT_EQ(primitive.mode, TINYGLTF_MODE_TRIANGLES);
            const std::vector<double> positions = Values(model, primitive.attributes.at("POSITION"));
            const std::vector<double> indices = Values(model, primitive.indices);
            ASSERT_EQ(indices.size() % 3, 0u);
            ASSERT_GT(indices.size(), 0u);
            const auto key = [&](double index) {
                const auto v = static_cast<std::size_t>(index);
                return std::array<long, 3>{std::lround(positions[3 * v] * 1e5), std::lround(positions[3 * v + 1] * 1e5),
                                           std::lround(positions[3 * v + 2] * 1e5)};
            };
            std::map<std::pair<std::array<long, 3>, std::array<long, 3>>, int> edges;
            for (std::size_t i = 0; i < indices.size(); i += 3)
                for (int c = 0; c < 3; ++c) {
                    ASSERT_LT(indices[i + static_cast<std::size_t>(c)], positions.size() / 3);
                    auto a = key(indices[i + static_cast<std::size_t>(c)]),
                         b = key(indices[i + static_cast<std::size_t>((c + 1) % 3)]);
                    if (a != b) ++edges[std::minmax(a, b)];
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
        model.accessors.at(static_cast<std::size_t>(CharacterPrimitive().attributes.at("POSITION")));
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
    // The palette: a small PNG that the material shows.
    ASSERT_EQ(model.images.size(), 1u);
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

int RunTool(const std::filesystem::path& controllers, const std::filesystem::path& out,
            const std::filesystem::path& errors) {
    const std::string command =
        std::string(TUVIK_MAKE_MODEL_EXE) + " " + controllers.string() + " " + out.string() + " 2> " + errors.string();
    return std::system(command.c_str());
}

TEST(ModelAsset, ToolMakesTheSameBytesEveryRun) {
    test::TempDir dir;
    ASSERT_EQ(RunTool(Assets::Folder() / "controllers", dir.path(), dir / "errors.txt"), 0);
    for (const char* file : {"tuvik.glb", "car.glb"}) {
        const std::string made = test::ReadBytes(dir / file);
        EXPECT_GT(made.size(), 10000u) << file;
        EXPECT_LT(made.size(), 2u << 20) << file;
        EXPECT_TRUE(made == test::ReadBytes(kModels / file)) << file << " differs from the build's";
    }
}

TEST(ModelAsset, ToolFailsOnAClipItLacksNamingTheController) {
    test::TempDir dir;
    std::filesystem::copy(Assets::Folder() / "controllers", dir / "controllers");
    std::string home = test::ReadBytes(Assets::Folder() / "controllers" / "home.json");
    const std::size_t at = home.find("\"clip\": \"toePlay_1\"");
    ASSERT_NE(at, std::string::npos);
    home.replace(at, 19, "\"clip\": \"toePlay_9\"");
    test::WriteBytes(dir / "controllers" / "home.json", home);
    EXPECT_NE(RunTool(dir / "controllers", dir / "out", dir / "errors.txt"), 0);
    const std::string errors = test::ReadBytes(dir / "errors.txt");
    EXPECT_NE(errors.find("home.json"), std::string::npos) << errors;
    EXPECT_NE(errors.find("\"ToePlay1\" plays clip \"toePlay_9\""), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "tuvik.glb"));
}

}  // namespace
}  // namespace tuvik
