#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace tuvik {

// Where the trimmed sprites of a packed atlas lay in their untrimmed pictures: one record a sprite
// name, and "*" for every sprite without one of its own. The offsets are along the interface's axes
// (y up), as the element placed by them applies them unchanged; the atlas tool turns its y-down
// measures into these.
struct TexturePackerFrame {
    struct FrameData {
        std::string name;
        glm::vec4 spriteSourceSize{0.0f};  // x, y, width, height of the trimmed picture, in source pixels
        glm::vec2 sourceSize{0.0f};        // width, height of the untrimmed picture
    };
    std::vector<FrameData> frames;

    // {"frames": [{"name": "...", "spriteSourceSize": [x, y, w, h], "sourceSize": [w, h]}, ...]}; a
    // missing key, a wrong type or a number that is not finite names the first fault.
    static std::optional<TexturePackerFrame> FromJson(std::string_view json, std::string& problem);
    // The table asset of that name ("sprites/sparkles-frames", as the atlas tool writes it), or null
    // with one error line naming it: absent, unreadable or broken.
    static std::shared_ptr<const TexturePackerFrame> Load(std::string_view asset);
};

}  // namespace tuvik
