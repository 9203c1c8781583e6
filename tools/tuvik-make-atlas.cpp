// tuvik-make-atlas: makes the sprite atlases into a folder, as <folder>/sprites/<atlas>.png and
// .json in the format Sprites reads. The keys, menu and startup atlases are the SVGs of
// <pictures>/<atlas>/<sprite>.svg, each drawn at its own size by librsvg; the animals atlas is the
// animals drawn from the colour emoji font by the app's own text code, 150 pixels square (as the
// cards show them). Each sprite keeps a 2-pixel transparent gutter round it. A panel drawn sliced
// names its border on its SVG's root, data-border="left bottom right top" in pixels: the tool draws
// it whole, checks that what lies between the borders is plain (every column between the left and
// right borders alike, every row between the top and bottom ones), keeps a few of those columns and
// rows and writes the border into the JSON after the rectangle. A flip-book's frames (the sparkles
// atlas's, the twinkle's) are packed trimmed of their transparent border, and where each lay in its
// whole picture goes into <folder>/sprites/<atlas>-frames.json, in the form TexturePackerFrame reads,
// turned y-up as the interface places them. Deterministic: the same build gives the same bytes, so
// the build can make them rather than keep them in the source tree.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include "app/CliParse.h"
#include "platform/render/text/FontSet.h"
#include "platform/storage/AtomicFile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kGutter = 2;
constexpr int kAnimalSide = 150;  // as the cards draw them
constexpr int kSlicedMiddle = 8;  // the pixels kept between a sliced sprite's borders, each way
constexpr int kPlainEnough = 2;   // the most a texel between the borders may differ from the one kept

// A sprite's picture, or an atlas's: RGBA8, straight alpha (as the renderer blends), rows from the top.
struct Picture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    std::array<int, 4> border{};  // left, bottom, right, top; all 0 but for a sliced sprite
    // A trimmed frame's place in the picture it was cut from: left, top (y down), width, height of
    // that whole picture.
    std::optional<std::array<int, 4>> source{};

    const std::uint8_t* at(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    bool sliced() const { return border != std::array<int, 4>{}; }
};

// Counts from 0: Numbered("pad", 4, "-pressed") gives "pad0-pressed" to "pad3-pressed".
std::vector<std::string> Numbered(const std::string& stem, int count, const std::string& suffix = "") {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(stem + std::to_string(i) + suffix);
    return names;
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> lists) {
    std::vector<std::string> all;
    for (const auto& list : lists) all.insert(all.end(), list.begin(), list.end());
    return all;
}

// The SVG atlases and the sprites each must have, in the order their JSON lists them.
struct SvgAtlas {
    std::string name;
    std::vector<std::string> sprites;
    bool flipBook = false;  // frames trimmed, with a frame table
};

const std::vector<SvgAtlas>& SvgAtlases() {
    static const std::vector<SvgAtlas> atlases{
        {"keys", Joined({Numbered("key", 8), Numbered("key", 8, "-pressed"), Numbered("pad", 4),
                         Numbered("pad", 4, "-pressed")})},
        {"menu", Joined({{"mode-home", "mode-piano", "mode-trumpet", "mode-cymbals", "mode-guitar", "mode-drum",
                          "mode-animals", "mode-dances"},
                         Numbered("song", 4),
                         Numbered("song", 4, "-on"),
                         Numbered("dance", 4),
                         {"card-back", "card-face", "panel", "gate-button", "gate-popup", "answer", "close", "replay"},
                         {"mode-instruments", "mode-home-on", "mode-piano-on", "mode-trumpet-on", "mode-cymbals-on",
                          "mode-guitar-on", "mode-drum-on", "mode-animals-on", "mode-dances-on", "mode-instruments-on"},
                         Numbered("dance", 4, "-on"),
                         {"mic-button", "info-button", "screen-panel", "app1-icon", "app2-icon", "store-button"},
                         {"arrow-up", "arrow-down", "arrow-left", "arrow-right", "menu-pattern"},
                         {"stars-empty", "stars-full", "song-progress-back", "song-progress-fill"},
                         Numbered("mic-level", 4)})},
        {"startup", {"wordmark", "logo-tuvik", "logo-hand", "balloon", "balloon-button", "pointing-hand",
                     "progress-back", "progress-fill"}},
        {"sparkles", Numbered("sparkle", 10), true},
        {"twinkle", Numbered("twinkle", 8), true},
    };
    return atlases;
}

// The animals in their fixed order, each as a whole-animal emoji (there is no face emoji for every
// one of them).
struct Animal {
    const char* name;
    char32_t emoji;
};
constexpr Animal kAnimals[] = {{"dog", U'\U0001F415'},   {"cat", U'\U0001F408'},   {"cow", U'\U0001F404'},
                               {"pig", U'\U0001F416'},   {"sheep", U'\U0001F411'}, {"horse", U'\U0001F40E'},
                               {"duck", U'\U0001F986'},  {"rooster", U'\U0001F413'}};

// The freeing function is a template argument, not a stored pointer, so the deleter has no state.
// unique_ptr does not call it for null.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, Freer<cairo_surface_t, cairo_surface_destroy>>;
using Context = std::unique_ptr<cairo_t, Freer<cairo_t, cairo_destroy>>;

// g_object_unref takes an untyped pointer, while Freer needs a function that takes exactly
// RsvgHandle*.
void Unref(RsvgHandle* handle) { g_object_unref(handle); }
using Svg = std::unique_ptr<RsvgHandle, Freer<RsvgHandle, Unref>>;

// librsvg's message on one line, as every error of the tool is.
std::string TakeMessage(GError* error) {
    // Takes over the error: the text is copied before the error is freed, and the caller must not
    // use the pointer again. Null gives "unknown error".
    std::string message = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    // Newlines become spaces first, so that the loop below also strips those that ended the
    // message.
    std::replace(message.begin(), message.end(), '\n', ' ');
    while (!message.empty() && message.back() == ' ') message.pop_back();
    return message;
}

// Cairo keeps premultiplied native-endian ARGB; the atlas wants straight RGBA bytes.
void ToStraight(cairo_surface_t* surface, Picture& picture) {
    // Cairo may hold drawing back; the flush makes sure it has reached memory before the pixels
    // are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo may pad its rows, so the source steps by stride while the output is packed tight.
    const int stride = cairo_image_surface_get_stride(surface);
    picture.rgba.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
    for (int y = 0; y < picture.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < picture.width; ++x) {
            // Read as a whole 32-bit number, so the shifts find alpha on top, then red, green and
            // blue, whatever the machine's byte order.
            const std::uint32_t argb = row[x];
            const unsigned alpha = argb >> 24;
            std::uint8_t* out = picture.rgba.data() + (static_cast<std::size_t>(y) * picture.width + x) * 4;
            for (int c = 0; c < 3; ++c) {
                const unsigned value = (argb >> (16 - 8 * c)) & 0xff;
                // Undoes the premultiplication, rounding to nearest: 64 at alpha 128 gives (64 *
                // 255 + 64) / 128 = 128. Alpha 0 has no colour to recover and would divide by
                // zero, so it gives black; BleedEdges recolours such texels at a sprite's edge
                // later.
                out[c] = alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (value * 255u + alpha / 2) / alpha));
            }
            out[3] = static_cast<std::uint8_t>(alpha);
        }
    }
}

// The border a sliced panel's SVG names on its root, data-border="left bottom right top", if any.
std::optional<std::array<int, 4>> BorderOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    const auto open = svg.find("<svg"), close = svg.find('>', open);
    if (open == std::string::npos || close == std::string::npos) return std::nullopt;
    const std::string root = svg.substr(open, close - open);
    std::smatch found;
    if (!std::regex_search(root, found, std::regex(R"re(\sdata-border\s*=\s*"([^"]*)")re"))) return std::nullopt;
    std::smatch numbers;
    const std::string value = found[1].str();
    if (!std::regex_match(value, numbers, std::regex(R"re(\s*(\d{1,4})\s+(\d{1,4})\s+(\d{1,4})\s+(\d{1,4})\s*)re")))
        throw std::runtime_error(file.string() + ": data-border is not four whole pixels, left bottom right top");
    return std::array<int, 4>{std::stoi(numbers[1]), std::stoi(numbers[2]), std::stoi(numbers[3]), std::stoi(numbers[4])};
}

// The picture cut to its corners, its edges and a few pixels between them, once what is cut away is
// found plain: every column between the left and right borders alike, every row between the top
// and bottom ones, so that drawn sliced at its own size it is the picture it was.
template <class Fail>
void Slice(Picture& picture, const std::array<int, 4>& border, const Fail& fail) {
    const auto [left, bottom, right, top] = border;
    const int w = picture.width, h = picture.height;
    if (left + right + 1 > w || top + bottom + 1 > h)
        throw fail("its data-border leaves nothing between the borders of its " + std::to_string(w) + "x" +
                   std::to_string(h) + " pixels");
    const auto differ = [](const std::uint8_t* a, const std::uint8_t* b) {
        int most = 0;
        for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(int(a[c]) - int(b[c])));
        return most;
    };
    for (int y = 0; y < h; ++y)
        for (int x = left + 1; x < w - right; ++x)
            if (differ(picture.at(x, y), picture.at(left, y)) > kPlainEnough)
                throw fail("not plain between its left and right borders: (" + std::to_string(x) + ", " +
                           std::to_string(y) + ") is not as (" + std::to_string(left) + ", " + std::to_string(y) + ")");
    for (int y = top + 1; y < h - bottom; ++y)
        for (int x = 0; x < w; ++x)
            if (differ(picture.at(x, y), picture.at(x, top)) > kPlainEnough)
                throw fail("not plain between its top and bottom borders: (" + std::to_string(x) + ", " +
                           std::to_string(y) + ") is not as (" + std::to_string(x) + ", " + std::to_string(top) + ")");
    const int middleX = std::min(kSlicedMiddle, w - left - right), middleY = std::min(kSlicedMiddle, h - top - bottom);
    Picture cut{picture.name, left + middleX + right, top + middleY + bottom, {}, border};
    for (int y = 0; y < cut.height; ++y) {
        const int from = y < top + middleY ? y : y - cut.height + h;
        for (int x = 0; x < cut.width; ++x) {
            const int fromX = x < left + middleX ? x : x - cut.width + w;
            cut.rgba.insert(cut.rgba.end(), picture.at(fromX, from), picture.at(fromX, from) + 4);
        }
    }
    picture = std::move(cut);
}

// The SVG drawn at its own size (its width and height in pixels).
Picture DrawSvg(const fs::path& file, const std::string& name) {
    const auto fail = [&](const std::string& problem) { return std::runtime_error(file.string() + ": " + problem); };
    if (!fs::is_regular_file(file)) throw fail("there is no such picture");
    GError* error = nullptr;
    Svg svg(rsvg_handle_new_from_file(file.c_str(), &error));
    if (!svg) throw fail(TakeMessage(error));
    gdouble width = 0, height = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(svg.get(), &width, &height) || width < 1 || height < 1 ||
        width > 4096 || height > 4096 || width != std::floor(width) || height != std::floor(height))
        throw fail("needs a width and a height in whole pixels, 1 to 4096");
    Picture picture{name, static_cast<int>(width), static_cast<int>(height), {}};
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height));
    Context cairo(cairo_create(surface.get()));
    const RsvgRectangle viewport{0, 0, width, height};
    if (!rsvg_handle_render_document(svg.get(), cairo.get(), &viewport, &error)) throw fail(TakeMessage(error));
    if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS) throw fail(cairo_status_to_string(cairo_status(cairo.get())));
    ToStraight(surface.get(), picture);
    if (const auto border = BorderOf(file)) Slice(picture, *border, fail);
    return picture;
}

// The picture cut to the smallest rectangle that holds every texel not wholly transparent: the atlas
// keeps only what is drawn, and `source` says where it lay.
template <class Fail>
void Trim(Picture& picture, const Fail& fail) {
    int left = picture.width, top = picture.height, right = -1, bottom = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.at(x, y)[3] != 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) throw fail("a frame with nothing drawn in it");
    Picture cut{picture.name, right - left + 1, bottom - top + 1, {}, {}, std::array{left, top, picture.width, picture.height}};
    for (int y = top; y <= bottom; ++y) cut.rgba.insert(cut.rgba.end(), picture.at(left, y), picture.at(right, y) + 4);
    picture = std::move(cut);
}

std::vector<Picture> SvgPictures(const fs::path& pictures, const SvgAtlas& atlas) {
    const fs::path folder = pictures / atlas.name;
    const std::set<std::string> known(atlas.sprites.begin(), atlas.sprites.end());
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (!known.contains(entry.path().stem().string()) || entry.path().extension() != ".svg")
                throw std::runtime_error(entry.path().string() + ": not a picture of the " + atlas.name + " atlas");
    std::vector<Picture> out;
    for (const std::string& sprite : atlas.sprites) {
        const fs::path file = folder / (sprite + ".svg");
        out.push_back(DrawSvg(file, sprite));
        if (atlas.flipBook)
            Trim(out.back(), [&](const std::string& problem) { return std::runtime_error(file.string() + ": " + problem); });
    }
    return out;
}

// Each animal's emoji as large as fits the square, centred in it.
std::vector<Picture> AnimalPictures() {
    const std::string_view family = "Noto Color Emoji";
    // Just one family is asked for, so index 0 means the emoji font in every call below.
    tuvik::FontSet fonts(std::span<const std::string_view>(&family, 1));
    if (fonts.size() != 1 || !fonts.colour(0))
        throw std::runtime_error("the colour emoji font \"Noto Color Emoji\" is not installed (fonts-noto-color-emoji)");
    std::vector<Picture> out;
    for (const Animal& animal : kAnimals) {
        const auto fail = [&](const std::string& problem) {
            return std::runtime_error(std::string("animal \"") + animal.name + "\": " + problem);
        };
        // Glyph 0 is the font's "missing" glyph, so it counts as not found.
        const std::uint32_t glyph = fonts.GlyphFor(0, animal.emoji);
        if (glyph == 0) throw fail("the emoji font has no glyph for it");
        tuvik::GlyphBitmap bitmap;
        // Fills the shared bitmap and returns its longer side. The first call, at 256, measures
        // the scale: a side of 300 gives 256 * 256 / 300 = 218 as the size to start from, which
        // then drops until the side is at most 256. The last call is the one that fits, so the
        // bitmap it leaves is the one copied below.
        const auto draw = [&](int pixelSize) {
            if (!fonts.Rasterise(0, glyph, pixelSize, bitmap) || bitmap.width == 0)
                throw fail("the emoji font cannot draw it");
            return std::max(bitmap.width, bitmap.height);
        };
        // The bitmap's side follows the pixel size by rounding, so the largest size that still fits.
        int pixelSize = kAnimalSide * kAnimalSide / draw(kAnimalSide);
        while (draw(pixelSize) > kAnimalSide) --pixelSize;
        Picture picture{animal.name, kAnimalSide, kAnimalSide, {}};
        picture.rgba.assign(static_cast<std::size_t>(kAnimalSide) * kAnimalSide * 4, 0);
        // Neither offset can be negative, since the longer side is at most 256. An odd pixel left
        // over goes to the right or the bottom: a width of 253 leaves 1 on the left and 2 on the
        // right.
        const int left = (kAnimalSide - bitmap.width) / 2, top = (kAnimalSide - bitmap.height) / 2;
        for (int y = 0; y < bitmap.height; ++y)
            std::copy_n(bitmap.rgba.data() + static_cast<std::size_t>(y) * bitmap.width * 4, bitmap.width * 4,
                        picture.rgba.data() + (static_cast<std::size_t>(top + y) * kAnimalSide + left) * 4);
        out.push_back(std::move(picture));
    }
    return out;
}

// Points into the caller's vector, which must not grow or move while placements are in use.
// WriteAtlas also relies on the address to tell which picture a placement belongs to.
struct Placed {
    const Picture* picture;
    int x = 0, y = 0;
};

// A skyline packing (stb_rect_pack), each sprite with its gutter, at the width that gives the
// smallest picture: the GPU holds every texel of it, drawn or not.
std::vector<Placed> Pack(const std::vector<Picture>& pictures, int& width, int& height) {
    double area = 0;
    int widest = 0;
    for (const Picture& p : pictures) {
        area += static_cast<double>(p.width + kGutter) * (p.height + kGutter);
        widest = std::max(widest, p.width);
    }
    constexpr int kMaxSide = 4096;
    std::vector<Placed> best;
    long long bestArea = 0;
    const int narrowest = std::max(widest + 2 * kGutter, static_cast<int>(std::ceil(std::sqrt(area) * 0.8)));
    for (int w = narrowest; w <= std::min(kMaxSide, 2 * narrowest); w += 4) {
        std::vector<stbrp_node> nodes(static_cast<std::size_t>(w));
        stbrp_context packer{};
        stbrp_init_target(&packer, w - kGutter, kMaxSide - kGutter, nodes.data(), static_cast<int>(nodes.size()));
        std::vector<stbrp_rect> rects(pictures.size());
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            rects[i].id = static_cast<int>(i);
            rects[i].w = pictures[i].width + kGutter;
            rects[i].h = pictures[i].height + kGutter;
        }
        if (!stbrp_pack_rects(&packer, rects.data(), static_cast<int>(rects.size()))) continue;
        int h = 0;
        for (const stbrp_rect& r : rects) h = std::max(h, r.y + r.h + kGutter);
        if (!best.empty() && static_cast<long long>(w) * h >= bestArea) continue;
        best.clear();
        for (const stbrp_rect& r : rects)
            best.push_back({&pictures[static_cast<std::size_t>(r.id)], r.x + kGutter, r.y + kGutter});
        bestArea = static_cast<long long>(w) * h;
        width = w;
        height = h;
    }
    if (best.empty()) throw std::runtime_error("the sprites do not fit a picture of 4096 pixels a side");
    return best;
}

// Transparent texels next to a sprite take its colour (alpha stays 0), so that filtering across the
// edge fades the sprite's own colour out rather than blending in black.
void BleedEdges(Picture& frame) {
    const std::vector<std::uint8_t> from = frame.rgba;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            std::uint8_t* texel = frame.rgba.data() + (static_cast<std::size_t>(y) * frame.width + x) * 4;
            // Texels with any alpha at all belong to a sprite and keep their colour.
            if (texel[3] != 0) continue;
            unsigned sum[3] = {0, 0, 0}, weight = 0;
            // The reach is one texel each way. With a gutter of 2, the texel next to one sprite is
            // out of reach of the sprite beyond it, so their colours do not mix.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= frame.width || ny >= frame.height) continue;
                    const std::uint8_t* n = from.data() + (static_cast<std::size_t>(ny) * frame.width + nx) * 4;
                    // Weighted by alpha, so solid neighbours count most and transparent ones not
                    // at all. Red 200 at alpha 255 and red 100 at alpha 51 give (56100 + 153) /
                    // 306 = 183.
                    for (int c = 0; c < 3; ++c) sum[c] += n[c] * n[3];
                    weight += n[3];
                }
            // No visible neighbour: the texel stays as it is, and the division below cannot be by
            // zero.
            if (weight == 0) continue;
            for (int c = 0; c < 3; ++c) texel[c] = static_cast<std::uint8_t>((sum[c] + weight / 2) / weight);
        }
}

void WriteAtlas(const fs::path& folder, const std::string& atlas, const std::vector<Picture>& pictures) {
    Picture frame;
    const std::vector<Placed> placed = Pack(pictures, frame.width, frame.height);
    frame.rgba.assign(static_cast<std::size_t>(frame.width) * frame.height * 4, 0);
    for (const Placed& p : placed)
        for (int y = 0; y < p.picture->height; ++y)
            std::copy_n(p.picture->rgba.data() + static_cast<std::size_t>(y) * p.picture->width * 4,
                        p.picture->width * 4,
                        frame.rgba.data() + (static_cast<std::size_t>(p.y + y) * frame.width + p.x) * 4);
    BleedEdges(frame);

    // One line a sprite, in the order given, so that the file reads (and diffs) well.
    const std::string name = "sprites/" + atlas;
    std::string json = "{\n \"picture\": " + nlohmann::json(name).dump() + ",\n \"sprites\": {";
    for (const Picture& picture : pictures) {
        const auto at = std::find_if(placed.begin(), placed.end(), [&](const Placed& p) { return p.picture == &picture; });
        json += std::string(&picture == &pictures.front() ? "\n  " : ",\n  ") + nlohmann::json(picture.name).dump() +
                ": [" + std::to_string(at->x) + ", " + std::to_string(at->y) + ", " + std::to_string(picture.width) +
                ", " + std::to_string(picture.height);
        if (picture.sliced())
            for (const int side : picture.border) json += ", " + std::to_string(side);
        json += "]";
    }
    json += "\n }\n}\n";
    // The frame table of a flip-book: the interface places by it y-up from the container's top-left
    // corner and flips nothing, so a frame's top, y-down in the picture, is written as its negative.
    std::string frames;
    for (const Picture& picture : pictures) {
        if (!picture.source) continue;
        const auto [left, top, width, height] = *picture.source;
        frames += std::string(frames.empty() ? "{\n \"frames\": [\n  " : ",\n  ") + "{\"name\": " +
                  nlohmann::json(name + "/" + picture.name).dump() + ", \"spriteSourceSize\": [" + std::to_string(left) +
                  ", " + std::to_string(-top) + ", " + std::to_string(picture.width) + ", " +
                  std::to_string(picture.height) + "], \"sourceSize\": [" + std::to_string(width) + ", " +
                  std::to_string(height) + "]}";
    }
    if (!frames.empty()) frames += "\n ]\n}\n";
    std::string png;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4))
        throw std::runtime_error("atlas \"" + atlas + "\": the picture cannot be encoded");
    fs::create_directories(folder / "sprites");
    for (const auto& [extension, bytes] : {std::pair{".png", png}, std::pair{".json", json}, std::pair{"-frames.json", frames}}) {
        if (bytes.empty()) continue;
        tuvik::AtomicFile file(folder / (name + extension));
        file.Write(bytes);
        file.Commit();
    }
}

// Every sprite on one sheet, each shrunk into a cell over a light grey that shows white parts, atlas
// after atlas.
void WriteSheet(const fs::path& path, const std::vector<std::vector<Picture>>& atlases) {
    constexpr int kCell = 112, kPad = 6, kColumns = 10;
    int rows = 0;
    // Rounded up for each atlas separately, because each starts on a new row: 24 sprites take 3
    // rows of 10.
    for (const auto& atlas : atlases) rows += (static_cast<int>(atlas.size()) + kColumns - 1) / kColumns;
    const int width = kColumns * (kCell + kPad) + kPad, height = rows * (kCell + kPad) + kPad;
    // A format without alpha, so the sheet is opaque and the sprites blend onto its background.
    Surface sheet(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    Context cairo(cairo_create(sheet.get()));
    cairo_set_source_rgb(cairo.get(), 0.86, 0.88, 0.92);
    cairo_paint(cairo.get());
    int row = 0;
    for (const auto& atlas : atlases) {
        for (std::size_t i = 0; i < atlas.size(); ++i) {
            const Picture& p = atlas[i];
            Surface sprite(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height));
            unsigned char* data = cairo_image_surface_get_data(sprite.get());
            const int stride = cairo_image_surface_get_stride(sprite.get());
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    const std::uint8_t* s = p.rgba.data() + (static_cast<std::size_t>(y) * p.width + x) * 4;
                    // The reverse of ToStraight, as cairo blends premultiplied colour: 128 at
                    // alpha 128 gives (16384 + 127) / 255 = 64.
                    const auto pre = [&](int c) { return static_cast<std::uint32_t>((s[c] * s[3] + 127) / 255); };
                    reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x] =
                        std::uint32_t{s[3]} << 24 | pre(0) << 16 | pre(1) << 8 | pre(2);
                }
            // The pixels were written behind cairo's back, so it must be told before it uses the
            // surface as a source.
            cairo_surface_mark_dirty(sprite.get());
            // Shrinks the longer side to the cell and never enlarges: 256 pixels give 112 / 256 =
            // 0.4375, while a 50-pixel sprite stays at 1.
            const double scale = std::min(1.0, static_cast<double>(kCell) / std::max(p.width, p.height));
            // Sprite 13 of an atlas goes in column 3, one row below the atlas's first.
            const int column = static_cast<int>(i) % kColumns, line = row + static_cast<int>(i) / kColumns;
            // Saved and restored for each sprite, or the moves and scales would pile up from one
            // to the next.
            cairo_save(cairo.get());
            // The last term centres the shrunk sprite: one of 256 x 128 becomes 112 x 56, so it
            // moves 0 across and 28 down within its cell. The translation comes before the
            // scaling, so these are sheet pixels.
            cairo_translate(cairo.get(), kPad + column * (kCell + kPad) + (kCell - p.width * scale) / 2,
                            kPad + line * (kCell + kPad) + (kCell - p.height * scale) / 2);
            cairo_scale(cairo.get(), scale, scale);
            cairo_set_source_surface(cairo.get(), sprite.get(), 0, 0);
            // The filter belongs to the source pattern, which the line above has just replaced, so
            // it has to be set again for each sprite.
            cairo_pattern_set_filter(cairo_get_source(cairo.get()), CAIRO_FILTER_BEST);
            cairo_paint(cairo.get());
            cairo_restore(cairo.get());
        }
        // Must round the same way as the count at the top, or the sheet's height would not match
        // the rows used.
        row += (static_cast<int>(atlas.size()) + kColumns - 1) / kColumns;
    }
    if (cairo_surface_write_to_png(sheet.get(), path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Makes the panels' sprite atlases from SVG pictures and the animals from the colour emoji font, "
                 "as <folder>/sprites/<atlas>.png and .json.",
                 "tuvik-make-atlas"};
    std::string pictures, out, sheet;
    cli.add_option("pictures", pictures, "the folder of <atlas>/<sprite>.svg pictures")->required();
    cli.add_option("folder", out, "the folder to write sprites/<atlas>.png and .json into")->required();
    cli.add_option("--sheet", sheet, "also write every sprite on one contact sheet, a PNG file");
    if (auto exit = tuvik::ParseCommandLine(cli, std::vector<std::string>(argv, argv + argc), "tuvik-make-atlas",
                                            std::cout, std::cerr))
        return *exit;

    try {
        // Every atlas is drawn into memory before the first is written, so a bad SVG or a missing
        // font ends the run with the output folder untouched.
        std::vector<std::pair<std::string, std::vector<Picture>>> atlases;
        for (const SvgAtlas& atlas : SvgAtlases()) atlases.emplace_back(atlas.name, SvgPictures(pictures, atlas));
        atlases.emplace_back("animals", AnimalPictures());
        for (const auto& [name, atlas] : atlases) WriteAtlas(out, name, atlas);
        if (!sheet.empty()) {
            std::vector<std::vector<Picture>> all;
            // Copies the pictures, as WriteSheet takes them without the atlas names.
            for (const auto& atlas : atlases) all.push_back(atlas.second);
            WriteSheet(sheet, all);
        }
    } catch (const std::exception& e) {
        // The helpers report failure by throwing, so every problem ends here as one message and
        // exit code 2.
        std::cerr << "tuvik-make-atlas: " << e.what() << "\n";
        return 2;
    }
    return 0;
}
