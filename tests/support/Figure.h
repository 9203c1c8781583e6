#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/Glb.h"

namespace tuvik::test {

// A small skinned figure as a model file holds it:
//   "Figure" (the top) with "Hips" at (0,1,0), "Head" above it at (0,2,0), and "Body", a mesh of two
//   primitives skinned to Hips and Head, with blend shapes "open" and "smile" (starting at 25 and 0);
//   material "Skin" (colour (1, .5, .25, 1) and a 2x1 picture, red then half-clear blue) and
//   "Eyes" (plain);
//   animations "wave" (Head turns a quarter about z over 2 s, linear; Hips steps up 0.5 at 1 s;
//   "open" goes 0 to 100 and "smile" 0 to 50 over 2 s), "nod" (Head turns a quarter about x over
//   1 s) and "blink" (Head's y scale 1 to 0 over 1 s).
inline Glb Figure() {
    Glb g;
    const float s = std::sqrt(0.5f);
    using V = std::vector<float>;
    const std::string png("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
                          "\x01\x08\x06\x00\x00\x00\xf4\x22\x7f\x8a\x00\x00\x00\x0e\x49\x44\x41\x54\x78\xda\x63\xf8\xcf"
                          "\xc0\x00\x42\x0d\x00\x0f\x7a\x03\x7e\x6a\x81\x31\xe1\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42"
                          "\x60\x82",
                          71);
    g.doc["nodes"] = {{{"name", "Figure"}, {"children", {1, 3}}},
                      {{"name", "Hips"}, {"translation", {0, 1, 0}}, {"children", {2}}},
                      {{"name", "Head"}, {"translation", {0, 1, 0}}},
                      {{"name", "Body"}, {"mesh", 0}, {"skin", 0}}};
    g.doc["scenes"] = {{{"nodes", {0}}}};
    g.doc["scene"] = 0;

    nlohmann::json lower = {
        {"attributes",
         {{"POSITION", g.Accessor(V{0, 1, 0, 1, 1, 0, 0, 2, 0}, "VEC3")},
          {"NORMAL", g.Accessor(V{0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3")},
          {"TEXCOORD_0", g.Accessor(V{0, 0, 1, 0, 0, 1}, "VEC2")},
          {"JOINTS_0", g.Accessor(std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, "VEC4")},
          {"WEIGHTS_0", g.Accessor(V{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4")}}},
        {"indices", g.Accessor(std::vector<std::uint16_t>{0, 1, 2}, "SCALAR")},
        {"material", 0},
        {"targets",
         {{{"POSITION", g.Accessor(V{0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3")}},
          {{"POSITION", g.Accessor(V{1, 0, 0, 1, 0, 0, 1, 0, 0}, "VEC3")}}}}};
    nlohmann::json upper = {
        {"attributes",
         {{"POSITION", g.Accessor(V{0, 2, 0, 1, 2, 0, 0, 3, 0}, "VEC3")},
          {"JOINTS_0", g.Accessor(std::vector<std::uint16_t>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4")},
          {"WEIGHTS_0", g.Accessor(V{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4")}}},
        {"material", 1},
        {"targets", {{{"POSITION", g.Accessor(V{0, 0, 2, 0, 0, 2, 0, 0, 2}, "VEC3")}}, nlohmann::json::object()}}};
    g.doc["meshes"] = {{{"name", "Body"},
                        {"primitives", {lower, upper}},
                        {"weights", {0.25, 0}},
                        {"extras", {{"targetNames", {"open", "smile"}}}}}};
    g.doc["skins"] = {{{"joints", {1, 2}},
                       {"inverseBindMatrices",
                        g.Accessor(V{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1,  //
                                     1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2, 0, 1},
                                   "MAT4")}}};
    g.doc["materials"] = {{{"name", "Skin"},
                           {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0.5, 0.25, 1}}, {"baseColorTexture", {{"index", 0}}}}}},
                          {{"name", "Eyes"}, {"extras", {{"outline", false}}}}};
    g.doc["samplers"] = {{{"magFilter", 9728}}};
    g.doc["textures"] = {{{"source", 0}, {"sampler", 0}}};
    g.doc["images"] = {{{"bufferView", g.View(png.data(), png.size())}, {"mimeType", "image/png"}}};

    const auto sampler = [&](V times, V values, const char* type, const char* interpolation) {
        return nlohmann::json{{"input", g.Accessor(times, "SCALAR")},
                              {"output", g.Accessor(values, type)},
                              {"interpolation", interpolation}};
    };
    const auto channel = [](int sampler, int node, const char* path) {
        return nlohmann::json{{"sampler", sampler}, {"target", {{"node", node}, {"path", path}}}};
    };
    g.doc["animations"] = {
        {{"name", "wave"},
         {"samplers",
          {sampler({0, 2}, {0, 0, 0, 1, 0, 0, s, s}, "VEC4", "LINEAR"),
           sampler({0, 1}, {0, 1, 0, 0, 1.5f, 0}, "VEC3", "STEP"),
           sampler({0, 2}, {0, 0, 1, 0.5f}, "SCALAR", "LINEAR")}},
         {"channels", {channel(0, 2, "rotation"), channel(1, 1, "translation"), channel(2, 3, "weights")}}},
        {{"name", "nod"},
         {"samplers", {sampler({0, 1}, {0, 0, 0, 1, s, 0, 0, s}, "VEC4", "LINEAR")}},
         {"channels", {channel(0, 2, "rotation")}}},
        {{"name", "blink"},
         {"samplers", {sampler({0, 1}, {1, 1, 1, 1, 0, 1}, "VEC3", "LINEAR")}},
         {"channels", {channel(0, 2, "scale")}}}};
    return g;
}

}  // namespace tuvik::test
