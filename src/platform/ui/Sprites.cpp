/*
 * Resolves an ATLAS/SPRITE name to its frame, reading the atlas's JSON and PNG on first need and
 * answering from a shared cache afterwards. Looking up and warming take the same path through
 * AtlasNamed, so an atlas warmed on a worker is the one a later lookup finds. The cache and the
 * set of names already reported are the shared state, and the process reset empties both.
 */
#include "platform/ui/Sprites.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/core/SharedCache.h"
#include "platform/render/Texture.h"

namespace tuvik {
namespace {

struct Atlas {
    std::map<std::string, SpriteFrame, std::less<>> sprites;
};

// Atlases by name; null for one that could not be read (said once). A scene's preparation may warm
// them on its worker while the main thread draws. The cache holds each until it is forgotten or the
// reset, which is as long as the frames handed out live.
SharedCache<std::shared_ptr<const Atlas>>& Atlases() {
    static SharedCache<std::shared_ptr<const Atlas>> atlases;
    return atlases;
}
// The names already said to be missing or malformed, under their own lock.
struct Missing {
    std::mutex mutex;
    std::set<std::string, std::less<>> names;

    // True for one caller per name until the reset: the test and the insertion are one step under
    // the lock, so two threads asking together cannot both report it.
    bool FirstTime(std::string_view name) {
        std::lock_guard lock(mutex);
        return names.emplace(name).second;
    }
};
Missing& Said() {
    static Missing said;
    return said;
}
ProcessStateReset reset{"Sprites", ResetStage::Records, [] {
                            Atlases().Clear();
                            std::lock_guard lock(Said().mutex);
                            Said().names.clear();
                        }};

// All or nothing: one bad rectangle refuses the whole atlas, so a cached atlas holds only checked
// frames.
std::shared_ptr<const Atlas> Load(const std::string& name, bool decodeNow) {
    const auto fail = [&](const std::string& problem) {
        Log::Error("sprite atlas \"" + name + "\": " + problem);
        return nullptr;
    };
    auto json = Assets::Json(name);  // says itself what is wrong with the file
    if (!json) return nullptr;
    // The object test must come first, since indexing an array or a number by a string key throws.
    if (!json->is_object() || !(*json)["picture"].is_string() || !(*json)["sprites"].is_object())
        return fail("not an object with a \"picture\" name and \"sprites\"");
    const std::string pictureName = (*json)["picture"];
    auto bytes = Assets::Read(pictureName, ".png");
    if (!bytes) return fail(bytes.error());
    if (!bytes.value()) return fail("there is no picture \"" + pictureName + "\"");
    // Decoded even when the pixels are not wanted yet: this proves the PNG readable and gives the
    // width and height needed below.
    auto picture = DecodePng(bytes.value()->data);
    if (!picture) return fail(bytes.value()->source + ": " + picture.error());
    // Left undecoded, the picture keeps its file's bytes alone, which the renderer decodes on upload.
    if (!decodeNow) std::vector<std::uint8_t>().swap(picture.value()->pixels);
    std::shared_ptr<const Texture> texture = std::move(picture).value();
    const glm::vec2 side(texture->width, texture->height);
    auto atlas = std::make_shared<Atlas>();
    for (const auto& [sprite, rect] : json->at("sprites").items()) {
        if (!rect.is_array() || (rect.size() != 4 && rect.size() != 8) ||
            !std::all_of(rect.begin(), rect.end(), [](const auto& v) { return v.is_number_integer(); }))
            return fail("sprite \"" + sprite +
                        "\" is not [x, y, width, height] or [x, y, width, height, left, bottom, right, top] in whole pixels");
        const long long x = rect[0], y = rect[1], w = rect[2], h = rect[3];
        // Touching the edge is allowed: in a picture 256 wide, x 200 with width 56 passes and
        // width 57 is refused.
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > texture->width || y + h > texture->height)
            return fail("sprite \"" + sprite + "\" is not inside the " + std::to_string(texture->width) + "x" +
                        std::to_string(texture->height) + " picture");
        glm::vec4 border(0.0f);
        if (rect.size() == 8) {
            const long long left = rect[4], bottom = rect[5], right = rect[6], top = rect[7];
            // Opposite borders may meet but not overlap: for a width of 10, left 4 and right 6
            // pass, leaving no middle.
            if (left < 0 || bottom < 0 || right < 0 || top < 0 || left + right > w || bottom + top > h)
                return fail("sprite \"" + sprite + "\": its border does not fit its " + std::to_string(w) + "x" +
                            std::to_string(h) + " pixels");
            border = glm::vec4(left, bottom, right, top);
        }
        const glm::vec2 at(x, y), size(w, h);
        // In a 256x128 picture, [64, 32, 32, 32] gives uvMin (0.25, 0.25) and uvMax (0.375, 0.5).
        atlas->sprites[sprite] = {texture, at / side, (at + size) / side, size, border};
    }
    return atlas;
}

// `decodeNow` counts only for the call that loads the atlas; one already cached comes back as it
// is.
std::shared_ptr<const Atlas> AtlasNamed(std::string_view name, bool decodeNow) {
    return Atlases().Get(name, [&] { return Load(std::string(name), decodeNow); });
}

}  // namespace

const SpriteFrame* Sprites::Find(std::string_view name) {
    // Split at the last slash, as atlas names may hold slashes: "sprites/menu/close" is "close" in
    // "sprites/menu". "close", "/close" and "sprites/" are refused.
    const auto slash = name.rfind('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == name.size()) {
        if (Said().FirstTime(name)) Log::Error("sprite \"" + std::string(name) + "\": not ATLAS/SPRITE");
        return nullptr;
    }
    const std::string_view atlasName = name.substr(0, slash), spriteName = name.substr(slash + 1);
    const auto atlas = AtlasNamed(atlasName, true);
    if (!atlas) return nullptr;
    const auto sprite = atlas->sprites.find(spriteName);
    // Points into the cached atlas's map, so it outlives the local `atlas` only because the cache
    // holds the atlas too.
    if (sprite != atlas->sprites.end()) return &sprite->second;
    if (Said().FirstTime(name))
        Log::Error("sprite \"" + std::string(name) + "\": the atlas has no sprite \"" + std::string(spriteName) + "\"");
    return nullptr;
}

void Sprites::Warm(std::string_view atlas, bool decodeNow) { AtlasNamed(atlas, decodeNow); }

// The reported names stay, so a sprite still missing when the atlas is read anew is not reported
// again.
void Sprites::Forget(std::string_view atlas) { Atlases().Forget(atlas); }

}  // namespace tuvik
