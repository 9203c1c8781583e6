// Feeds arbitrary bytes to the clip asset loader, as the asset "animations/fuzz". The promises
// checked: a refused asset is null with exactly one error line, one that loads with none, and a set
// that loads plays: an animator runs each of its clips, looping or not, over the objects its channels
// name, calling its events on a component that has every one of them. A broken promise aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/anim/Animator.h"
#include "platform/assets/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace {
using namespace tuvik;

int errors = 0;

class Listener : public Component {
public:
    void Listen(const ClipSet& set) {
        for (const auto& clip : set.clips)
            for (const auto& e : clip.events) RegisterInvokable(e.function, &Listener::Heard);
    }

private:
    void Heard() {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        Log::SetSink([](LogLevel level, std::string_view) { errors += level == LogLevel::Error; });
        return true;
    }();
    (void)quiet;
    Assets::Register("animations/fuzz", std::string(reinterpret_cast<const char*>(data), size));
    errors = 0;
    const auto set = ClipSet::Load("fuzz");
    if (errors != (set ? 0 : 1)) std::abort();
    if (!set) return 0;

    // One state a clip (a few at most), every other one looping.
    nlohmann::json states = nlohmann::json::array();
    const std::size_t count = std::min<std::size_t>(set->clips.size(), 4);
    for (std::size_t i = 0; i < count; ++i)
        states.push_back({{"name", "s" + std::to_string(i)}, {"clip", set->clips[i].name},
                          {"length", std::max(0.01, static_cast<double>(set->clips[i].length()))}, {"loop", i % 2 == 1}});
    const nlohmann::json controller = {{"layers", {{{"name", "L"}, {"defaultState", "s0"}, {"states", states}}}}};
    auto loaded = AnimatorController::FromJson(controller.dump(), "fuzz");
    if (!loaded) std::abort();

    Engine engine;
    GameObject& root = engine.CreateScene("s").CreateObject("root");
    // The first clip's targets are there; the others' are missing, which a pose skips.
    for (std::size_t i = 0; i < std::min<std::size_t>(set->clips[0].channels.size(), 8); ++i)
        root.scene().CreateObject(set->clips[0].channels[i].target, &root);
    root.AddComponent<Listener>().Listen(*set);
    auto& animator = root.AddComponent<Animator>();
    animator.SetController(loaded.value());
    animator.SetClips(set);
    for (std::size_t i = 0; i < count; ++i) {
        animator.Play("s" + std::to_string(i));
        engine.RunFrames(6);
    }
    if (errors != 0) std::abort();
    return 0;
}
