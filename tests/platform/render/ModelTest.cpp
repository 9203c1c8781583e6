// A model file becomes meshes, materials, skins and clips, and then objects in a scene; a broken
// file is one error line and an empty model, never a crash.
#include "platform/render/Model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/constants.hpp>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"
#include "support/EngineFixture.h"
#include "support/Figure.h"

namespace tuvik {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

void ExpectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

class ModelTest : public test::EngineTest {
protected:
    Log::Capture log;
};

TEST_F(ModelTest, AFileBecomesNodesMeshesMaterialsSkinsAndClips) {
    const Model model = Model::FromGlb(test::Figure().Bytes(), "figure.glb");
    ASSERT_FALSE(model.empty()) << ::testing::PrintToString(log.texts());
    EXPECT_TRUE(log.lines().empty());

    ASSERT_EQ(model.nodes().size(), 4u);
    EXPECT_EQ(model.nodes()[1].name, "Hips");
    EXPECT_EQ(model.nodes()[2].parent, 1);
    EXPECT_EQ(model.nodes()[0].parent, -1);
    ExpectNear(model.nodes()[2].translation, {0, 1, 0});
    EXPECT_EQ(model.nodes()[3].weights, (std::vector<float>{25, 0})) << "the mesh's weights, 0 to 100";

    // Two primitives, one mesh: the second's vertices follow the first's, its indices offset.
    const Mesh& mesh = *model.meshes()[0].mesh;
    ASSERT_EQ(mesh.positions.size(), 6u);
    ASSERT_EQ(mesh.submeshes.size(), 2u);
    EXPECT_EQ(mesh.submeshes[1].firstIndex, 3u);
    EXPECT_EQ(mesh.submeshes[1].indexCount, 3u);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    ExpectNear(mesh.normals[0], {0, 0, 1});
    ExpectNear(mesh.normals[4], {0, 1, 0});  // the second primitive has none
    EXPECT_EQ(mesh.joints[2], (std::array<std::uint16_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(mesh.uvs.size(), 6u);
    EXPECT_EQ(model.meshes()[0].materials, (std::vector<int>{0, 1}));
    EXPECT_EQ(mesh.BlendShapeIndex("open"), 0);
    EXPECT_EQ(mesh.BlendShapeIndex("smile"), 1);
    ASSERT_EQ(mesh.blendShapes[0].positions.size(), 6u);
    ExpectNear(mesh.blendShapes[0].positions[4], {0, 0, 2});
    ASSERT_EQ(mesh.blendShapes[1].positions.size(), 6u) << "zero where a primitive left the shape out";
    ExpectNear(mesh.blendShapes[1].positions[4], {0, 0, 0});

    ASSERT_EQ(model.materials().size(), 2u);
    EXPECT_EQ(model.materials()[0].color, glm::vec4(1, 0.5f, 0.25f, 1));
    const auto& texture = model.materials()[0].GetTexture("_BaseMap");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width, 2);
    EXPECT_EQ(texture->height, 1);
    EXPECT_EQ(texture->pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));
    EXPECT_FALSE(texture->smooth) << "the sampler asks for nearest";
    EXPECT_FALSE(model.materials()[1].GetTexture("_BaseMap"));
    EXPECT_TRUE(model.materials()[0].outline) << "outlined unless it says not";
    EXPECT_FALSE(model.materials()[1].outline);

    ASSERT_EQ(model.skins().size(), 1u);
    EXPECT_EQ(model.skins()[0].joints, (std::vector<int>{1, 2}));
    EXPECT_EQ(model.skins()[0].inverseBindMatrices[1][3], glm::vec4(0, -2, 0, 1));

    const AnimationClip* wave = model.clips()->Find("wave");
    ASSERT_TRUE(wave);
    ASSERT_EQ(wave->channels.size(), 3u);
    EXPECT_EQ(wave->channels[0].target, "Head");
    EXPECT_EQ(wave->channels[1].interpolation, AnimationInterpolation::Step);
    EXPECT_EQ(wave->channels[2].width, 2);
    EXPECT_FLOAT_EQ(wave->length(), 2);
    EXPECT_TRUE(model.clips()->Find("blink"));
    EXPECT_FALSE(model.clips()->Find("run"));
}

TEST_F(ModelTest, InstantiatedNodesAreObjectsWithTheirTransformsRenderersAndOwnMaterials) {
    const Model model = Model::FromGlb(test::Figure().Bytes(), "figure.glb");
    GameObject& holder = scene.CreateObject("Tuvik");
    const auto roots = model.Instantiate(scene, &holder);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->name(), "Figure");
    EXPECT_EQ(roots[0]->parent(), &holder);
    GameObject* hips = scene.Find("Hips");
    GameObject* head = scene.Find("Head");
    ASSERT_TRUE(hips && head);
    EXPECT_EQ(head->parent(), hips);
    ExpectNear(head->transform().position(), {0, 2, 0});

    auto* skin = scene.Find("Body")->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(skin);
    ASSERT_EQ(skin->bones.size(), 2u);
    EXPECT_EQ(skin->bones[0].get(), hips);
    EXPECT_EQ(skin->bones[1].get(), head);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(0), 25);
    ASSERT_EQ(skin->materials.size(), 2u);
    EXPECT_EQ(skin->materials[0]->name, "Skin");
    ASSERT_TRUE(skin->MaterialOf(0)->GetTexture("_BaseMap"));

    // At rest the bones hold the bind pose: only the blend shape at 25 moves the vertices.
    std::vector<glm::vec3> positions, normals;
    skin->Deform(positions, normals);
    ExpectNear(positions[2], {0, 2, 0.25f});
    // A quarter turn of the head about z carries its vertices with it, about the head.
    head->transform().localRotation = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 0, 1));
    skin->Deform(positions, normals);
    ExpectNear(positions[4], {0, 3, 0.5f});

    // A second copy has materials of its own: changing one changes neither the other nor the model.
    model.Instantiate(scene, nullptr);
    skin->materials[0]->color = glm::vec4(0);
    const auto* other = scene.objects().back()->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(other);
    EXPECT_NE(other, skin);
    EXPECT_EQ(other->materials[0]->color, glm::vec4(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(model.materials()[0].color, glm::vec4(1, 0.5f, 0.25f, 1));
}

TEST_F(ModelTest, ModelsAreAssetsByName) {
    Assets::Register("models/figure", test::Figure().Bytes());
    EXPECT_EQ(Model::Load("models/figure").nodes().size(), 4u);
    EXPECT_TRUE(log.lines().empty());

    EXPECT_TRUE(Model::Load("models/none").empty());
    EXPECT_TRUE(Model::Load("../none").empty());
    EXPECT_THAT(log.texts(), ElementsAre("cannot load model \"models/none\": there is no such asset",
                                         StartsWith("cannot load model \"../none\": asset name \"../none\" refused")));
}

TEST_F(ModelTest, BlendShapesWithoutNamesAreNamedByTheirIndex) {
    for (const nlohmann::json& extras : {nlohmann::json("not an object"), nlohmann::json{{"targetNames", {"open"}}}}) {
        test::Glb g = test::Figure();
        g.doc["meshes"][0]["extras"] = extras;
        const Model model = Model::FromGlb(g.Bytes(), "figure.glb");
        ASSERT_FALSE(model.empty()) << ::testing::PrintToString(log.texts());
        EXPECT_EQ(model.meshes()[0].mesh->BlendShapeIndex("1"), 1) << extras.dump();
    }
}

// Each case breaks the figure in one way.
struct Corruption {
    const char* name;
    std::function<std::string()> bytes;
    const char* problem;
};

std::string Broken(const std::function<void(test::Glb&)>& edit) {
    test::Glb g = test::Figure();
    edit(g);
    return g.Bytes();
}

TEST_F(ModelTest, ABrokenFileIsOneErrorLineAndAnEmptyModel) {
    const std::string good = test::Figure().Bytes();
    const std::vector<Corruption> cases = {
        {"empty", [] { return std::string(); }, "not a glTF binary model"},
        {"not a glb", [] { return std::string("{\"asset\":{\"version\":\"2.0\"}}"); }, "not a glTF binary model"},
        {"cut short", [&] { return good.substr(0, good.size() / 2); }, "not a glTF binary model"},
        {"JSON chunk longer than the file", [&] { std::string b = good; b[13] = '\x7f'; return b; }, "not a glTF binary model"},
        {"broken JSON", [&] { std::string b = good; b[20] = 'x'; return b; }, "not a glTF binary model"},
        {"accessor past its view",
         [] { return Broken([](test::Glb& g) { g.doc["accessors"][0]["count"] = 1000; }); }, "elements do not fit its buffer view"},
        {"accessor offset past its view",
         [] { return Broken([](test::Glb& g) { g.doc["accessors"][0]["byteOffset"] = 1u << 31; }); }, "do not fit its buffer view"},
        {"view past its buffer",
         [] { return Broken([](test::Glb& g) { g.doc["bufferViews"][0]["byteOffset"] = 1u << 20; }); }, "not a range of its buffer"},
        {"missing accessor",
         [] { return Broken([](test::Glb& g) { g.doc["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 999; }); },
         "accessor 999 is not in the file"},
        {"wrong accessor type",
         [] { return Broken([](test::Glb& g) { g.doc["accessors"][0]["type"] = "VEC2"; }); }, "wrong type"},
        {"index past the vertices",
         [] { return Broken([](test::Glb& g) {
              g.doc["meshes"][0]["primitives"][0]["indices"] = g.Accessor(std::vector<std::uint16_t>{0, 1, 3}, "SCALAR");
          }); },
         "index 3 is past its 3 vertices"},
        {"joint past the skin",
         [] { return Broken([](test::Glb& g) { g.doc["skins"][0]["joints"] = {1}; g.doc["skins"][0].erase("inverseBindMatrices"); }); },
         "names joint 1 of a skin of 1"},
        {"joint that is no node", [] { return Broken([](test::Glb& g) { g.doc["skins"][0]["joints"] = {1, 7}; }); }, "node 7 is not in the file"},
        {"not a number",
         [] { return Broken([](test::Glb& g) {
              g.doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = g.Accessor(std::vector<float>{0, 0, NAN, 0, 0, 0, 0, 0, 0}, "VEC3");
          }); },
         "not a number"},
        {"two parents", [] { return Broken([](test::Glb& g) { g.doc["nodes"][3]["children"] = {2}; }); }, "more than one parent"},
        {"a cycle", [] { return Broken([](test::Glb& g) { g.doc["nodes"][2]["children"] = {0}; }); }, "its own ancestor"},
        {"a chain too deep",
         [] { return Broken([](test::Glb& g) {
              for (int k = 0; k < 300; ++k) {
                  const int next = static_cast<int>(g.doc["nodes"].size()) + 1;
                  g.doc["nodes"].push_back({{"name", "link"}, {"children", k < 299 ? nlohmann::json{next} : nlohmann::json::array()}});
              }
              g.doc["nodes"][0]["children"].push_back(4);
          }); },
         "nested deeper than 256 levels"},
        {"cubic spline",
         [] { return Broken([](test::Glb& g) { g.doc["animations"][1]["samplers"][0]["interpolation"] = "CUBICSPLINE"; }); },
         "CUBICSPLINE interpolation is not supported"},
        {"keys out of order",
         [] { return Broken([](test::Glb& g) {
              g.doc["animations"][2]["samplers"][0]["input"] = g.Accessor(std::vector<float>{1, 0}, "SCALAR");
          }); },
         "go backwards"},
        {"too few values",
         [] { return Broken([](test::Glb& g) {
              g.doc["animations"][2]["samplers"][0]["output"] = g.Accessor(std::vector<float>{1, 1, 1}, "VEC3");
          }); },
         "3 values for 2 keys of 3"},
        {"image view past the buffer",
         [] { return Broken([](test::Glb& g) { g.doc["bufferViews"][g.doc["images"][0]["bufferView"].get<int>()]["byteLength"] = 1u << 30; }); },
         "image 0: its buffer view is not a range of a buffer"},
        {"broken picture",
         [] { return Broken([](test::Glb& g) {
              g.doc["images"][0]["bufferView"] = g.View("\x89PNG\r\n\x1a\n garbage", 16);
          }); },
         "image 0"},
        {"outline that is not true or false",
         [] { return Broken([](test::Glb& g) { g.doc["materials"][1]["extras"]["outline"] = "no"; }); },
         "material 1: its outline is not true or false"},
        {"picture in a file beside", [] { return Broken([](test::Glb& g) { g.doc["images"][0] = {{"uri", "skin.png"}}; }); },
         "image 0: it is a file beside the model"},
        {"external buffer",
         [] { return Broken([](test::Glb& g) { g.doc["buffers"] = {{{"byteLength", g.bin.size()}, {"uri", "x.bin"}}};
              g.bin.clear(); }); },
         "not a glTF binary model"},
        {"mesh that is not there", [] { return Broken([](test::Glb& g) { g.doc["nodes"][3]["mesh"] = 5; }); }, "mesh 5 is not in the file"},
        {"weights of a node without shapes",
         [] { return Broken([](test::Glb& g) { g.doc["animations"][0]["channels"][2]["target"]["node"] = 1; }); },
         "weights of a node without blend shapes"},
    };
    for (const Corruption& c : cases) {
        log.Clear();
        const Model model = Model::FromGlb(c.bytes(), "broken.glb");
        EXPECT_TRUE(model.empty()) << c.name;
        EXPECT_THAT(log.texts(), ElementsAre(AllOf(StartsWith("cannot load broken.glb: "), HasSubstr(c.problem),
                                                   ::testing::Not(HasSubstr("\n")))))
            << c.name;
    }
}

}  // namespace
}  // namespace tuvik
