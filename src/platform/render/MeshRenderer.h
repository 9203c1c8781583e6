#pragma once
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace tuvik {

class GameObject;

// Draws a mesh at its object's place: submesh i with material i (the last material serves the
// submeshes past the list).
class MeshRenderer : public Component {
public:
    std::shared_ptr<const Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;
    bool outline = true;  // the cartoon outline around the silhouette

    const Material* MaterialOf(std::size_t submesh) const;
};

// A mesh deformed by a skeleton of scene objects and by blend-shape weights.
class SkinnedMeshRenderer : public MeshRenderer {
public:
    std::vector<Ref<GameObject>> bones;  // the mesh's joint i is bones[i]
    std::vector<glm::mat4> bindposes;    // joint i's inverse bind matrix

    int blendShapeCount() const;
    // 0 to 100 is the authored range; other values extrapolate. An index the mesh lacks is ignored.
    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;  // 0 for an index the mesh lacks

    // The mesh as it stands this frame, in the renderer's object space: blend shapes applied, then
    // skinned by the bones' current places. A bone that is gone leaves its vertices at rest.
    void Deform(std::vector<glm::vec3>& positions, std::vector<glm::vec3>& normals) const;

private:
    std::vector<float> weights_;
};

}  // namespace tuvik
