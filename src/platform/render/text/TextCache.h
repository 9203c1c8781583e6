#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "platform/render/text/TextLayout.h"

namespace tuvik {

// The app's one set of fonts and glyph atlas, with the texts laid out lately: a text drawn every
// frame in the same box is shaped once. Fonts are looked for only when the first text is laid out,
// so a run that draws none never pays for them.
class TextCache {
public:
    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    const LaidOutText& Lay(std::string_view text, glm::vec2 boxPosition, glm::vec2 boxSize, const TextStyle& style);

private:
    std::unique_ptr<FontSet> fonts_;
    std::unique_ptr<GlyphAtlas> atlas_;
    std::unique_ptr<TextLayout> layout_;
    std::map<std::string, LaidOutText> laid_;
};

}  // namespace tuvik
