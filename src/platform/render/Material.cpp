#include "platform/render/Material.h"

namespace tuvik {

void Material::SetTexture(const std::string& property, std::shared_ptr<const Texture> texture) {
    if (texture) textures_[property] = std::move(texture);
    else textures_.erase(property);
}

const std::shared_ptr<const Texture>& Material::GetTexture(const std::string& property) const {
    static const std::shared_ptr<const Texture> none;
    auto it = textures_.find(property);
    return it == textures_.end() ? none : it->second;
}

}  // namespace tuvik
