// Feeds arbitrary bytes to the controller loader. The promises checked: a refused text gives one
// error naming the controller, and a controller that loads runs: an animator takes it, steps it
// with its parameters pushed about and its states played, without a crash. A broken promise aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "character/CharacterBehaviours.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace {
using namespace tuvik;

struct World {
    World() {
        Log::SetSink([](LogLevel, std::string_view) {});
        RegisterCharacterBehaviours();
    }
    Engine engine;
    Animator& animator = engine.CreateScene("s").CreateObject("o").AddComponent<Animator>();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto loaded = AnimatorController::FromJson(text, "fuzz");
    if (!loaded.ok()) {
        if (!loaded.error().starts_with("controller \"fuzz\": ")) std::abort();
        return 0;
    }
    const auto& controller = *loaded.value();
    Animator& animator = world.animator;
    animator.SetController(loaded.value());
    for (int frame = 0; frame < 4; ++frame) {
        for (const auto& p : controller.parameters()) {
            switch (p.type) {
                case AnimatorParameterType::Trigger: animator.SetTrigger(p.name); break;
                case AnimatorParameterType::Bool: animator.SetBool(p.name, frame % 2 == 0); break;
                case AnimatorParameterType::Int: animator.SetInteger(p.name, frame - 1); break;
                case AnimatorParameterType::Float: animator.SetFloat(p.name, static_cast<float>(frame) * 0.5f); break;
            }
        }
        if (frame == 2) {
            for (int layer = 0; layer < animator.layerCount(); ++layer) {
                const auto& states = controller.layers()[static_cast<std::size_t>(layer)].states;
                animator.Play(states.back().name, layer, 0.5f);
            }
        }
        world.engine.Step();
    }
    animator.SetController(nullptr);
    return 0;
}
