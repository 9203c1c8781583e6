#pragma once
#include "platform/render/TinyGltf.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Geometry.h"

namespace tuvik::model {

// One primitive of a mesh: a painted surface in one material.
struct PrimitiveData {
    int material = -1;
    const Painted* surface = nullptr;
    // Four joint influences a vertex (indices into the skin's joints, weights summing to 1);
    // empty for a mesh that is not skinned.
    std::vector<std::array<std::uint16_t, 4>> joints = {};
    std::vector<std::array<float, 4>> weights = {};
    // A position offset for each vertex for each of the mesh's morph targets.
    std::vector<std::vector<dvec3>> targets = {};
    // Each vertex's place (u, v from the top left) in its material's picture; empty for a material
    // that shows the palette, where each vertex takes its swatch's.
    std::vector<std::array<float, 2>> uvs = {};
};

// A picture in code, rows from the top, RGB.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// Mesh data for one glTF mesh.
struct MeshData {
    std::string name;
    std::vector<PrimitiveData> primitives;
    std::vector<std::string> targetNames = {};  // the morph targets every primitive has
};

// One animated property of a node: keys × (4 for rotation as x, y, z, w, else 3) values.
struct Track {
    int node;
    std::string path;  // "translation", "rotation" or "scale"
    std::vector<double> values;
    bool step = false;  // each key held to the next, for a value that must not pass through others
};

// A glTF model put together in one binary buffer, with the palette texture and its sampler.
// Everything goes in in the order added, so the same calls give the same bytes.
class GltfFile {
public:
    // The file's one scene holds one root node of this name (node 0).
    explicit GltfFile(const std::string& rootName);

    int root() const { return 0; }
    int AddNode(const std::string& name, int parent, const dvec3& translation = dvec3(0), const dvec3& scale = dvec3(1));
    // A texture of `picture`, smoothly filtered, for AddMaterial.
    int AddPicture(const Picture& picture);
    // A material that shows the palette, or the texture `texture` (from AddPicture) when it is not
    // -1, rough and not metallic; drawn without the cartoon outline when `outline` is false.
    int AddMaterial(const std::string& name, bool outline = true, int texture = -1);
    int AddMesh(const MeshData& mesh);
    // Shows `mesh` at `node`, deformed by `skin` when it is not -1.
    void Attach(int node, int mesh, int skin = -1);
    // A skin over `joints` (nodes) whose rest positions in model space are `restPositions`; the
    // rest pose has no rotation, so each inverse bind matrix is a translation.
    int AddSkin(const std::string& name, const std::vector<int>& joints, const std::vector<dvec3>& restPositions);
    // A clip whose keys are at `times`; a track that holds still gets only its first and last key.
    void AddAnimation(const std::string& name, const std::vector<double>& times, const std::vector<Track>& tracks);
    // Throws std::runtime_error when the file cannot be written.
    void Write(const std::filesystem::path& file) const;

private:
    int AddView(const void* data, std::size_t bytes, int target);
    int AddAccessor(const std::vector<float>& values, int type, int target, bool bounds);
    int AddTexture(const Picture& picture, bool smooth);
    tinygltf::Primitive AddPrimitive(const PrimitiveData& data);

    tinygltf::Model model_;
    int palette_ = -1;  // the palette's texture, once a material shows it
};

}  // namespace tuvik::model
