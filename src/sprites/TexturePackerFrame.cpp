#include "sprites/TexturePackerFrame.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/storage/JsonError.h"

namespace tuvik {
namespace {
using Json = nlohmann::json;

// `count` finite numbers under `key`, or the fault.
template <std::size_t N>
bool Numbers(const Json& record, const char* key, float (&out)[N], const std::string& at, std::string& problem) {
    const auto it = record.find(key);
    if (it == record.end() || !it->is_array() || it->size() != N) {
        problem = at + key + " is not a list of " + std::to_string(N) + " numbers";
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (!(*it)[i].is_number() || !std::isfinite((*it)[i].get<double>())) {
            problem = at + key + "[" + std::to_string(i) + "] is not a finite number";
            return false;
        }
        out[i] = (*it)[i].get<float>();
    }
    return true;
}
}  // namespace

std::optional<TexturePackerFrame> TexturePackerFrame::FromJson(std::string_view text, std::string& problem) {
    auto json = ParseJsonObject<Json>(text, problem);
    if (!json) return std::nullopt;
    const auto frames = json->find("frames");
    if (frames == json->end() || !frames->is_array()) {
        problem = "frames is not a list";
        return std::nullopt;
    }
    TexturePackerFrame table;
    for (std::size_t i = 0; i < frames->size(); ++i) {
        const Json& record = (*frames)[i];
        const std::string at = "frames[" + std::to_string(i) + "].";
        if (!record.is_object() || !record.contains("name") || !record["name"].is_string()) {
            problem = at + "name is not a string";
            return std::nullopt;
        }
        float rect[4], size[2];
        if (!Numbers(record, "spriteSourceSize", rect, at, problem) || !Numbers(record, "sourceSize", size, at, problem))
            return std::nullopt;
        table.frames.push_back({record["name"].get<std::string>(), {rect[0], rect[1], rect[2], rect[3]}, {size[0], size[1]}});
    }
    return table;
}

std::shared_ptr<const TexturePackerFrame> TexturePackerFrame::Load(std::string_view asset) {
    const std::string named = "frame table \"" + std::string(asset) + "\": ";
    auto text = Assets::Text(asset);
    if (!text || !text.value()) {
        Log::Error(named + (text ? "there is no such asset" : text.error()));
        return nullptr;
    }
    std::string problem;
    auto table = FromJson(*text.value(), problem);
    if (!table) {
        Log::Error(named + problem);
        return nullptr;
    }
    return std::make_shared<const TexturePackerFrame>(std::move(*table));
}

}  // namespace tuvik
