#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/FrameSystem.h"

namespace tuvik {

class Engine;
class PointerTarget;

// The frame's pointer input, delivered in the input slot. The headless run (and tests) press a
// target by the name of its object; a device front end turns pixels into the same presses once it
// has found what lies under the finger.
class InputSystem final : public FrameSystem {
public:
    static InputSystem& Of(Engine& engine);

    explicit InputSystem(Engine& engine) : engine_(engine) {}

    // A tap on the live target of the object named `objectName` (in any scene, the first found),
    // delivered in the next frame's input slot: PointerDown, PointerUp, PointerClick. A World target
    // is reached only through a live PhysicsRaycaster (enabled, on an active object).
    void Tap(std::string objectName);
    // Told of every tap as it is delivered, and whether it reached its target.
    void SetObserver(std::function<void(const std::string& objectName, bool reached)> observer);

    // The target a tap on that object would reach now, or null.
    PointerTarget* Reachable(const std::string& objectName) const;

    void Input(const Time& time) override;

private:
    Engine& engine_;
    std::vector<std::string> taps_;
    std::function<void(const std::string&, bool)> observer_;
};

}  // namespace tuvik
