#pragma once
#include <map>
#include <memory>
#include <string>

#include <glm/vec4.hpp>

#include "platform/render/Texture.h"

namespace tuvik {

// How a surface is drawn: a colour and textures by property name. Every shader of ours reads
// "_BaseMap" (the base colour texture, multiplied by `color`); a material without one is flat.
class Material {
public:
    std::string name;
    glm::vec4 color{1.0f};
    // False for a surface that sinks into another where the outline would thin into dark dots.
    bool outline = true;

    void SetTexture(const std::string& property, std::shared_ptr<const Texture> texture);
    // Null when the material has no texture of that name.
    const std::shared_ptr<const Texture>& GetTexture(const std::string& property) const;

private:
    std::map<std::string, std::shared_ptr<const Texture>> textures_;
};

}  // namespace tuvik
