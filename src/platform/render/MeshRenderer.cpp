#include "platform/render/MeshRenderer.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "platform/core/GameObject.h"

namespace tuvik {

const Material* MeshRenderer::MaterialOf(std::size_t submesh) const {
    if (materials.empty()) return nullptr;
    return materials[std::min(submesh, materials.size() - 1)].get();
}

int SkinnedMeshRenderer::blendShapeCount() const { return mesh ? static_cast<int>(mesh->blendShapes.size()) : 0; }

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= blendShapeCount()) return;
    if (weights_.size() <= static_cast<std::size_t>(index)) weights_.resize(static_cast<std::size_t>(index) + 1, 0.0f);
    weights_[static_cast<std::size_t>(index)] = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (index < 0 || index >= blendShapeCount() || static_cast<std::size_t>(index) >= weights_.size()) return 0.0f;
    return weights_[static_cast<std::size_t>(index)];
}

void SkinnedMeshRenderer::Deform(std::vector<glm::vec3>& positions, std::vector<glm::vec3>& normals) const {
    positions.clear();
    normals.clear();
    if (!mesh) return;
    positions = mesh->positions;
    normals = mesh->normals;
    normals.resize(positions.size(), glm::vec3(0, 1, 0));

    for (std::size_t s = 0; s < weights_.size() && s < mesh->blendShapes.size(); ++s) {
        const float w = weights_[s] / 100.0f;
        if (w == 0.0f) continue;
        const auto& shape = mesh->blendShapes[s];
        for (std::size_t v = 0; v < shape.positions.size() && v < positions.size(); ++v) positions[v] += w * shape.positions[v];
        for (std::size_t v = 0; v < shape.normals.size() && v < normals.size(); ++v) normals[v] += w * shape.normals[v];
    }

    if (mesh->joints.size() != positions.size() || mesh->weights.size() != positions.size()) return;
    // Joint matrices into this object's space; a missing bone holds its vertices at rest.
    const glm::mat4 toLocal = gameObject().transform().worldToLocal();
    std::vector<glm::mat4> joints(bones.size(), glm::mat4(1.0f));
    std::vector<bool> live(bones.size(), false);
    for (std::size_t j = 0; j < bones.size(); ++j) {
        const GameObject* bone = bones[j].get();
        if (!bone || j >= bindposes.size()) continue;
        joints[j] = toLocal * bone->transform().localToWorld() * bindposes[j];
        live[j] = true;
    }
    for (std::size_t v = 0; v < positions.size(); ++v) {
        glm::mat4 m(0.0f);
        float total = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float w = mesh->weights[v][k];
            const std::size_t j = mesh->joints[v][k];
            if (w <= 0.0f || j >= joints.size() || !live[j]) continue;
            m += w * joints[j];
            total += w;
        }
        if (total <= 0.0f) continue;
        m /= total;
        positions[v] = glm::vec3(m * glm::vec4(positions[v], 1.0f));
        const glm::vec3 n = glm::mat3(m) * normals[v];
        const float length = glm::length(n);
        if (length > 0.0f) normals[v] = n / length;
    }
}

}  // namespace tuvik
