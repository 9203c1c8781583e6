// Feeds arbitrary bytes to the model loader. The promises checked: a refused file is exactly one
// error line naming it, on one line, and an empty model; a model that loads is placed in a scene
// under an animator that plays each of its clips, crossfading, and its skinned meshes deform,
// without a crash. A broken promise aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Model.h"

namespace {
using namespace tuvik;

std::vector<std::string> errors;

// A controller whose one layer runs through a state per clip, each crossfading into the next.
std::shared_ptr<const AnimatorController> Playing(const ClipSet& clips) {
    nlohmann::json states = nlohmann::json::array();
    for (std::size_t i = 0; i < clips.clips.size(); ++i) {
        states.push_back({{"name", "s" + std::to_string(i)},
                          {"clip", clips.clips[i].name},
                          {"length", 0.2},
                          {"loop", i % 2 == 0},
                          {"transitions", {{{"to", "s" + std::to_string((i + 1) % clips.clips.size())},
                                            {"exitTime", 1},
                                            {"duration", 0.1}}}}});
    }
    const nlohmann::json controller = {{"layers", {{{"name", "Base"}, {"defaultState", "s0"}, {"states", states}}}}};
    auto loaded = AnimatorController::FromJson(controller.dump(), "fuzz");
    if (!loaded.ok()) std::abort();
    return loaded.value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Engine engine;
    static const bool quiet = [] {
        Log::SetSink([](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
        return true;
    }();
    (void)quiet;
    errors.clear();

    const Model model = Model::FromGlb(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.glb");
    if (errors.size() > 1) std::abort();
    if (!errors.empty()) {
        if (!model.empty() || !errors[0].starts_with("cannot load fuzz.glb: ") ||
            errors[0].find('\n') != std::string::npos)
            std::abort();
        return 0;
    }
    if (model.empty()) return 0;

    Scene& scene = engine.CreateScene("fuzz");
    GameObject& holder = scene.CreateObject("holder");
    Animator& animator = holder.AddComponent<Animator>();
    model.Instantiate(scene, &holder);
    if (!model.clips()->clips.empty()) {
        animator.SetController(Playing(*model.clips()));
        animator.SetClips(model.clips());
    }
    std::vector<glm::vec3> positions, normals;
    for (int frame = 0; frame < 12; ++frame) {
        engine.Step();
        for (const auto& object : scene.objects())
            if (const auto* skin = object->GetComponent<SkinnedMeshRenderer>()) skin->Deform(positions, normals);
    }
    if (!errors.empty()) std::abort();
    engine.UnloadScene(scene);
    engine.Step();
    return 0;
}
