#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/anim/AnimationClip.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace tuvik {

class GameObject;
class Scene;

// A glTF 2.0 binary model (.glb): its node tree, meshes (one submesh per primitive), materials,
// skins and animations, in memory and immutable, to be placed in a scene as often as needed.
// Models come from outside, so every index and range in the file is checked: a file that breaks
// any of them gives one error line naming the file and the problem, and an empty model.
class Model {
public:
    struct Node {
        std::string name;  // the file's, or "node <index>" when it has none
        int parent = -1;   // index in nodes(), -1 at the top
        glm::vec3 translation{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        int mesh = -1;  // index in meshes()
        int skin = -1;  // index in skins()
        std::vector<float> weights;  // the blend shapes' weights, 0 to 100
    };
    struct MeshEntry {
        std::shared_ptr<const Mesh> mesh;
        std::vector<int> materials;  // per submesh, an index in materials() or -1 for plain white
    };
    struct Skin {
        std::vector<int> joints;                   // node indices; the mesh's joint i is joints[i]
        std::vector<glm::mat4> inverseBindMatrices;  // one per joint
    };

    // The asset `name` + ".glb" (Assets::Read: the assets folder, the generated one, or a
    // registration). Absent or broken, one error line and an empty model. Load and FromGlb share no
    // state, so a scene's preparation may call them on its worker; Instantiate is the main thread's.
    static Model Load(std::string_view name);
    // The model in `bytes`; `source` names them in the error line.
    static Model FromGlb(std::string_view bytes, const std::string& source);

    bool empty() const { return nodes_.empty(); }
    const std::vector<Node>& nodes() const { return nodes_; }
    const std::vector<MeshEntry>& meshes() const { return meshes_; }
    const std::vector<Material>& materials() const { return materials_; }
    const std::vector<Skin>& skins() const { return skins_; }
    // The animations as clips named as in the file, their channels naming nodes as nodes() does.
    const std::shared_ptr<const ClipSet>& clips() const { return clips_; }

    // One object per node, named as the node, under `parent` (null: at the top of the scene), with
    // the node's transform; a node with a mesh gets a MeshRenderer, or a SkinnedMeshRenderer when
    // it has a skin (bones: the joints' objects) or blend shapes. Every renderer has copies of its
    // materials of its own. Returns the objects of the top nodes, in file order.
    std::vector<GameObject*> Instantiate(Scene& scene, GameObject* parent = nullptr) const;

private:
    friend class ModelLoader;

    std::vector<Node> nodes_;
    std::vector<MeshEntry> meshes_;
    std::vector<Material> materials_;
    std::vector<Skin> skins_;
    std::shared_ptr<const ClipSet> clips_ = std::make_shared<const ClipSet>();
};

}  // namespace tuvik
