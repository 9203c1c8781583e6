#include "activities/SongData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/storage/JsonError.h"

namespace tuvik {
namespace {
using Json = nlohmann::json;

// A misspelt key would otherwise read as a missing one, silently.
bool OnlyKeys(const Json& object, std::initializer_list<std::string_view> keys, const std::string& where,
              std::string& problem) {
    for (const auto& [key, value] : object.items())
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            problem = where + "\"" + key + "\" is not a key of " + (where.empty() ? "a song" : "a command");
            return false;
        }
    return true;
}

const Json* Field(const Json& object, const char* key, const std::string& where, std::string& problem) {
    auto it = object.find(key);
    if (it == object.end()) {
        problem = where + key + " is missing";
        return nullptr;
    }
    return &*it;
}

bool ReadCommand(const Json& json, const std::string& at, int keyCount, double previous, NoteCommand& command,
                 std::string& problem) {
    if (!json.is_object()) {
        problem = at + " is not an object";
        return false;
    }
    const std::string where = at + ".";
    if (!OnlyKeys(json, {"timeStamp", "isOn", "keyNote"}, where, problem)) return false;
    const Json* time = Field(json, "timeStamp", where, problem);
    const Json* on = Field(json, "isOn", where, problem);
    const Json* key = Field(json, "keyNote", where, problem);
    if (!time || !on || !key) return false;
    if (!time->is_number()) {
        problem = where + "timeStamp is not a number";
        return false;
    }
    command.timeStamp = time->get<double>();
    if (!std::isfinite(command.timeStamp) || command.timeStamp < 0) {
        problem = where + "timeStamp " + time->dump() + " is not a time from the song's start";
        return false;
    }
    if (command.timeStamp < previous) {
        problem = where + "timeStamp " + time->dump() + " comes before the previous command's " +
                  Json(previous).dump();
        return false;
    }
    if (!on->is_boolean()) {
        problem = where + "isOn is not true or false";
        return false;
    }
    command.isOn = on->get<bool>();
    // Positive integers read as unsigned, negative ones as signed.
    bool inRange = false;
    if (key->is_number_unsigned()) {
        inRange = key->get<std::uint64_t>() < static_cast<std::uint64_t>(std::max(keyCount, 0));
    } else if (key->is_number_integer()) {
        const auto k = key->get<std::int64_t>();
        inRange = k >= 0 && k < keyCount;
    }
    if (!inRange) {
        problem = where + "keyNote " + key->dump() + " is not a key (0 to " + std::to_string(keyCount - 1) + ")";
        return false;
    }
    command.keyNote = key->get<int>();
    return true;
}

std::string Prefix(std::string_view kind, std::string_view name) {
    return "cannot load " + std::string(kind) + " \"" + std::string(name) + "\": ";
}

// The asset's text, or nullopt after one error line.
std::optional<std::string> TextOf(std::string_view kind, std::string_view name) {
    auto text = Assets::Text(name);
    if (!text) {
        Log::Error(Prefix(kind, name) + text.error());
        return std::nullopt;
    }
    if (!text.value()) {
        Log::Error(Prefix(kind, name) + "there is no such asset");
        return std::nullopt;
    }
    return std::move(*text.value());
}

}  // namespace

std::optional<SongData> SongData::FromJson(std::string_view text, int keyCount, std::string& problem) {
    auto json = ParseJsonObject<Json>(text, problem);
    if (!json) return std::nullopt;
    if (!OnlyKeys(*json, {"KeyCommands"}, "", problem)) return std::nullopt;
    const Json* commands = Field(*json, "KeyCommands", "", problem);
    if (!commands) return std::nullopt;
    if (!commands->is_array() || commands->empty()) {
        problem = "KeyCommands is not a list of commands";
        return std::nullopt;
    }
    SongData song;
    song.KeyCommands.reserve(commands->size());
    double previous = 0;
    for (std::size_t i = 0; i < commands->size(); ++i) {
        NoteCommand command;
        const std::string at = "KeyCommands[" + std::to_string(i) + "]";
        if (!ReadCommand((*commands)[i], at, keyCount, previous, command, problem)) return std::nullopt;
        previous = command.timeStamp;
        song.KeyCommands.push_back(command);
    }
    return song;
}

std::shared_ptr<const SongData> SongData::Load(std::string_view name, int keyCount) {
    if (auto text = TextOf("song", name)) {
        std::string problem;
        if (auto song = FromJson(*text, keyCount, problem))
            return std::make_shared<const SongData>(std::move(*song));
        Log::Error(Prefix("song", name) + problem);
    }
    return std::make_shared<const SongData>();
}

std::vector<std::shared_ptr<const SongData>> SongData::LoadList(std::string_view name, int keyCount) {
    auto text = TextOf("song list", name);
    if (!text) return {};
    std::string problem;
    auto json = ParseJsonObject<Json>(*text, problem);
    const Json* names = json ? Field(*json, "songs", "", problem) : nullptr;
    if (names && !names->is_array()) {
        problem = "songs is not a list";
        names = nullptr;
    }
    if (!names) {
        Log::Error(Prefix("song list", name) + problem);
        return {};
    }
    std::vector<std::shared_ptr<const SongData>> songs;
    for (std::size_t i = 0; i < names->size(); ++i) {
        const Json& song = (*names)[i];
        if (song.is_string()) {
            songs.push_back(Load(song.get<std::string>(), keyCount));
        } else {
            Log::Error(Prefix("song list", name) + "songs[" + std::to_string(i) + "] is not a song's name");
            songs.push_back(std::make_shared<const SongData>());
        }
    }
    return songs;
}

}  // namespace tuvik
