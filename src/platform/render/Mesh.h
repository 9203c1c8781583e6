#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace tuvik {

// Triangles in the mesh's own space, in submeshes that each take one material of the renderer.
// Skinned meshes carry up to four joint influences per vertex; blend shapes (morph targets) are
// offsets added at their weight (0 to 100 is the authored range; weights are not clamped).
struct Mesh {
    struct Submesh {
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
    };
    struct BlendShape {
        std::string name;
        std::vector<glm::vec3> positions;  // offsets, one per vertex (or empty)
        std::vector<glm::vec3> normals;
    };

    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;                       // empty, or one per vertex
    std::vector<std::array<std::uint16_t, 4>> joints;  // empty, or one per vertex
    std::vector<glm::vec4> weights;                    // with joints
    std::vector<std::uint32_t> indices;
    std::vector<Submesh> submeshes;
    std::vector<BlendShape> blendShapes;

    int BlendShapeIndex(const std::string& shape) const;  // -1 when the mesh has none of that name
};

}  // namespace tuvik
