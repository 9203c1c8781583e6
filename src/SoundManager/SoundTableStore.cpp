#include "SoundManager/SoundTableStore.h"

#include <map>
#include <string>

#include "SoundManager/ClipStore.h"
#include "localisation/Translation.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"

namespace tuvik::SoundManager::SoundTableStore {
namespace {

// By table name, then by the language its clips were resolved in: "" for a table that names no
// "{lang}" and so is the same in every language.
template <class Table>
using Cache = std::map<std::string, std::map<std::string, std::shared_ptr<const Table>>, std::less<>>;

constexpr std::string_view kLanguage = "{lang}";

template <class Table>
Cache<Table>& Loaded() {
    static Cache<Table> loaded;
    return loaded;
}

ProcessStateReset resetLoaded{"SoundTableStore", ResetStage::Records, [] {
                                  Loaded<SoundsData>().clear();
                                  Loaded<TrSoundsData>().clear();
                              }};

template <class Table>
std::shared_ptr<const Table> Get(std::string_view name, const char* kind) {
    auto& loaded = Loaded<Table>();
    auto forName = loaded.find(name);
    if (forName == loaded.end()) forName = loaded.try_emplace(std::string(name)).first;
    auto& byLanguage = forName->second;
    if (auto it = byLanguage.find(""); it != byLanguage.end()) return it->second;
    const std::string language = Translation::GetInstance().getSystemLanguage();
    if (auto it = byLanguage.find(language); it != byLanguage.end()) return it->second;

    bool perLanguage = false;
    const auto resolve = [&](std::string_view clip) {
        std::string resolved(clip);
        for (auto at = resolved.find(kLanguage); at != std::string::npos;
             at = resolved.find(kLanguage, at + language.size())) {
            resolved.replace(at, kLanguage.size(), language);
            perLanguage = true;
        }
        return ClipStore::Get(resolved);
    };
    std::shared_ptr<const Table> table;
    const std::string prefix = std::string("cannot load ") + kind + " \"" + std::string(name) + "\": ";
    auto text = Assets::Text(name);
    if (!text) {
        Log::Error(prefix + text.error());
    } else if (!text.value()) {
        Log::Error(prefix + "there is no such asset");
    } else {
        std::string problem;
        if (auto read = Table::FromJson(*text.value(), resolve, problem))
            table = std::make_shared<const Table>(std::move(*read));
        else
            Log::Error(prefix + problem);
    }
    byLanguage.emplace(perLanguage ? language : "", table);
    return table;
}

}  // namespace

std::shared_ptr<const SoundsData> Sounds(std::string_view name) { return Get<SoundsData>(name, "sound table"); }
std::shared_ptr<const TrSoundsData> Voices(std::string_view name) { return Get<TrSoundsData>(name, "voice table"); }

}  // namespace tuvik::SoundManager::SoundTableStore
