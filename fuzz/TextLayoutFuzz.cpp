// Lays arbitrary bytes out in a box and style taken from the input's first bytes, through a small
// atlas so that it fills and starts afresh often. The promise checked: no crash, and what comes out
// is sane (at least one line, lines covering the text in order, quads with a page and coordinates
// inside it, a text said to fit within its box).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/render/text/TextLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tuvik;
    static FontSet fonts;
    static GlyphAtlas atlas(256, 2);
    static TextLayout layout(fonts, atlas);
    if (size < 6) return 0;
    const glm::vec2 box{static_cast<float>(data[0] * 4), static_cast<float>(data[1] * 2)};
    TextStyle style;
    style.fontSize = 1 + data[2] % 96;
    style.minFontSize = data[3] % 48;
    style.horizontal = static_cast<HorizontalAlign>(data[4] % 3);
    style.vertical = static_cast<VerticalAlign>(data[4] / 3 % 3);
    style.wrap = data[5] & 1;
    style.bestFit = data[5] & 2;
    style.lineSpacing = 0.5f + static_cast<float>(data[5] >> 2) / 32;
    const std::string_view text(reinterpret_cast<const char*>(data + 6), size - 6);

    const LaidOutText out = layout.Lay(text, {10, 20}, box, style);
    if (out.lines.empty() || out.fontSize < 1 || out.fontSize > style.fontSize) std::abort();
    if (out.fits && (out.width > box.x + 0.5f || out.height > box.y + 0.5f)) std::abort();
    std::uint32_t end = 0;
    for (const TextLine& line : out.lines) {
        if (line.textBegin < end || line.textEnd < line.textBegin || line.textEnd > text.size()) std::abort();
        if (!std::isfinite(line.x) || !std::isfinite(line.baseline) || line.width < 0) std::abort();
        end = line.textEnd;
    }
    for (const OverlayQuad& quad : out.quads) {
        if (!quad.texture || quad.size.x <= 0 || quad.size.y <= 0) std::abort();
        if (quad.uvMin.x < 0 || quad.uvMin.y < 0 || quad.uvMax.x > 1 || quad.uvMax.y > 1) std::abort();
        if (quad.uvMin.x >= quad.uvMax.x || quad.uvMin.y >= quad.uvMax.y) std::abort();
        if (!std::isfinite(quad.position.x) || !std::isfinite(quad.position.y)) std::abort();
    }
    return 0;
}
