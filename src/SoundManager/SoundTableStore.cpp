#include "SoundManager/SoundTableStore.h"

#include <map>
#include <string>

#include "SoundManager/ClipStore.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"

namespace tuvik::SoundManager::SoundTableStore {
namespace {

template <class Table>
using Cache = std::map<std::string, std::shared_ptr<const Table>, std::less<>>;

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
    if (auto it = loaded.find(name); it != loaded.end()) return it->second;
    std::shared_ptr<const Table> table;
    const std::string prefix = std::string("cannot load ") + kind + " \"" + std::string(name) + "\": ";
    auto text = Assets::Text(name);
    if (!text) {
        Log::Error(prefix + text.error());
    } else if (!text.value()) {
        Log::Error(prefix + "there is no such asset");
    } else {
        std::string problem;
        if (auto read = Table::FromJson(*text.value(), ClipStore::Get, problem))
            table = std::make_shared<const Table>(std::move(*read));
        else
            Log::Error(prefix + problem);
    }
    loaded.emplace(std::string(name), table);
    return table;
}

}  // namespace

std::shared_ptr<const SoundsData> Sounds(std::string_view name) { return Get<SoundsData>(name, "sound table"); }
std::shared_ptr<const TrSoundsData> Voices(std::string_view name) { return Get<TrSoundsData>(name, "voice table"); }

}  // namespace tuvik::SoundManager::SoundTableStore
