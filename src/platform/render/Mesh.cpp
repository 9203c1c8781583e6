#include "platform/render/Mesh.h"

namespace tuvik {

int Mesh::BlendShapeIndex(const std::string& shape) const {
    for (std::size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i].name == shape) return static_cast<int>(i);
    return -1;
}

}  // namespace tuvik
