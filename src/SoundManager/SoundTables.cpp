#include "SoundManager/SoundTables.h"

#include <nlohmann/json.hpp>

#include "localisation/Translation.h"
#include "platform/audio/AudioClip.h"
#include "platform/storage/JsonError.h"

namespace tuvik::SoundManager {
namespace {
using Json = nlohmann::json;

// Reads the list under `key` of an object, each element an object; names the first fault.
template <class F>
bool EachObject(const Json& owner, const char* key, const std::string& where, std::string& problem, F&& f) {
    auto it = owner.find(key);
    if (it == owner.end()) return true;
    if (!it->is_array()) {
        problem = where + key + " is not a list";
        return false;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const std::string at = where + key + "[" + std::to_string(i) + "]";
        if (!(*it)[i].is_object()) {
            problem = at + " is not an object";
            return false;
        }
        if (!f((*it)[i], at + ".")) return false;
    }
    return true;
}

bool ReadString(const Json& object, const char* key, std::string& out, const std::string& where, std::string& problem) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_string()) {
        problem = where + key + " is not a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

std::shared_ptr<AudioClip> Clip(const std::string& name, const ClipResolver& clips) {
    return name.empty() || !clips ? nullptr : clips(name);
}
}  // namespace

std::shared_ptr<AudioClip> SoundsData::getAudioClip(int index) const {
    if (index < 0 || index >= static_cast<int>(sounds.size())) return nullptr;
    const auto at = static_cast<std::size_t>(index);
    return findOnPlay && at < onPlayNames.size() ? Clip(onPlayNames[at], findOnPlay) : sounds[at].audio;
}

std::shared_ptr<AudioClip> TrSoundsData::getAudioClip(std::string_view id) const {
    if (useLanguage == no_language) return nullptr;
    const std::string language = useLanguage.empty() ? Translation::GetInstance().getSystemLanguage() : useLanguage;
    for (const Narration& narration : voicesCollection) {
        if (narration.languageId != language) continue;
        // Only the first record of a language is searched.
        for (const AudioEntry& entry : narration.narrations)
            if (entry.stringId == id) return entry.voice;
        return nullptr;
    }
    return nullptr;
}

std::optional<SoundsData> SoundsData::FromJson(std::string_view text, const ClipResolver& clips, std::string& problem) {
    auto json = ParseJsonObject<Json>(text, problem);
    if (!json) return std::nullopt;
    SoundsData data;
    if (auto onPlay = json->find("findOnPlay"); onPlay != json->end() && !onPlay->is_null()) {
        if (!onPlay->is_boolean()) {
            problem = "findOnPlay is not true or false";
            return std::nullopt;
        }
        if (onPlay->get<bool>()) data.findOnPlay = clips;
    }
    const bool read = EachObject(*json, "sounds", "", problem, [&](const Json& e, const std::string& at) {
        soundInfo info;
        std::string audio;
        if (!ReadString(e, "name", info.name, at, problem) || !ReadString(e, "audio", audio, at, problem)) return false;
        if (data.findOnPlay)
            data.onPlayNames.push_back(std::move(audio));
        else
            info.audio = Clip(audio, clips);
        data.sounds.push_back(std::move(info));
        return true;
    });
    if (!read) return std::nullopt;
    return data;
}

std::optional<TrSoundsData> TrSoundsData::FromJson(std::string_view text, const ClipResolver& clips, std::string& problem) {
    auto json = ParseJsonObject<Json>(text, problem);
    if (!json) return std::nullopt;
    TrSoundsData data;
    if (!ReadString(*json, "useLanguage", data.useLanguage, "", problem)) return std::nullopt;
    const bool read = EachObject(*json, "voicesCollection", "", problem, [&](const Json& n, const std::string& at) {
        Narration narration;
        if (!ReadString(n, "languageId", narration.languageId, at, problem)) return false;
        const bool entries = EachObject(n, "narrations", at, problem, [&](const Json& e, const std::string& entryAt) {
            AudioEntry entry;
            std::string voice;
            if (!ReadString(e, "stringId", entry.stringId, entryAt, problem) ||
                !ReadString(e, "voice", voice, entryAt, problem))
                return false;
            entry.voice = Clip(voice, clips);
            narration.narrations.push_back(std::move(entry));
            return true;
        });
        if (!entries) return false;
        data.voicesCollection.push_back(std::move(narration));
        return true;
    });
    if (!read) return std::nullopt;
    return data;
}

}  // namespace tuvik::SoundManager
