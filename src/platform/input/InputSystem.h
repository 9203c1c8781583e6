#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/FrameSystem.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"

namespace tuvik {

class Component;
class Engine;
class PointerTarget;

// The frame's pointer and key input, delivered in the input slot in the order it came. The
// headless run (and tests) press a target by the name of its object; a window sends the one
// pointer's presses at pixels, which find their target through the 3D raycaster, and keys by name.
// Key names are lower-case letters, digits and dashes, at most 32 of them: a window turns its keys'
// names into these, and a script can write every one of them.
bool IsKeyName(std::string_view name);

class InputSystem final : public FrameSystem {
public:
    static InputSystem& Of(Engine& engine);

    explicit InputSystem(Engine& engine) : engine_(engine) {}

    // A tap on the live target of the object named `objectName` (in any scene, the first found),
    // delivered in the next frame's input slot: PointerDown, PointerUp, PointerClick. A World target
    // is reached only through a live PhysicsRaycaster (enabled, on an active object), and no target
    // whose middle (see CentreOf) is off the screen.
    void Tap(std::string objectName);

    // The one pointer at a pixel of the screen (y down from the top-left; one off the screen is over
    // nothing). Down presses the target under it; up goes to the pressed target, with a click when
    // it is still over that target. While it is held, the targets it slides over get enter and exit,
    // and the pressed one a drag at each move.
    void PointerDown(glm::vec2 pixel);
    void PointerMove(glm::vec2 pixel);
    void PointerUp(glm::vec2 pixel);
    // The same by object, as scripts press keys and slide over them: down on, or a move to, the
    // middle of the named object's target (its interface rectangle, or its collider as the camera
    // sees it) when it is delivered; nothing when there is none or it is off the screen. Release
    // lifts where the pointer is.
    void Press(std::string objectName);
    void Slide(std::string objectName);
    void Release();
    // Where a press on that object would land now, if anywhere on the screen.
    std::optional<glm::vec2> CentreOf(const std::string& objectName) const;
    // A key by name ("escape", "space", "a", ...; see IsKeyName), raised as KeyPressed in the input slot.
    void Key(std::string name);
    Notification<const std::string&> KeyPressed;
    // Whether the key was delivered in this frame's input slot (true until the next frame's).
    bool GetKeyDown(std::string_view name) const;

    // A layer over the whole screen (an interstitial ad, a permission dialog) takes the keys while it
    // is open: each key is offered to the takers of live owners, the newest first, and one that
    // `take` answers true for goes no further (neither KeyPressed nor GetKeyDown sees it). A taker
    // stays until it is removed or its owner is destroyed.
    void AddKeyTaker(Component& owner, std::function<bool(const std::string& key)> take);
    void RemoveKeyTakers(Component& owner);

    // The application's screen size, which pointer positions are in.
    glm::vec2 screenSize() const;
    // Where the pointer was last delivered, in pixels.
    glm::vec2 pointerPosition() const { return pointer_; }

    // Told of every tap and click as it is delivered: the object, and whether a target took it.
    void SetObserver(std::function<void(const std::string& objectName, bool reached)> observer);

    // The target a tap on that object would reach now, or null.
    PointerTarget* Reachable(const std::string& objectName) const;
    // The target a press at that pixel would reach now, or null: through the topmost interface
    // element there that takes the pointer (see Graphic), else (only then: any interface hit hides
    // the scene behind) the World target whose collider the camera's ray meets first.
    PointerTarget* TargetAt(glm::vec2 pixel) const;

    void Input(const Time& time) override;

private:
    struct Event {
        enum class Kind { Tap, Down, Move, Up, Key, Release } kind;
        std::string name;  // Down and Move by object: the object
        glm::vec2 pixel{0.0f};
    };

    struct KeyTaker {
        Ref<Component> owner;
        std::function<bool(const std::string&)> take;
    };

    Engine& engine_;
    std::vector<Event> events_;
    std::vector<std::string> keysDown_;  // delivered in this frame's input slot
    std::vector<KeyTaker> keyTakers_;    // oldest first
    bool Taken(const std::string& key);
    // The first object of that name with a live target.
    PointerTarget* NamedTarget(const std::string& objectName) const;
    // The middle of the target's rectangle, or of its collider as the main camera sees it, on the
    // screen or not; none when it has neither.
    std::optional<glm::vec2> PlaceOf(const PointerTarget& target) const;
    // 0 <= x < width and 0 <= y < height of the application's screen.
    bool OnScreen(glm::vec2 pixel) const;
    // Puts the pointer where the event says (at its object, by name); false when that is nowhere.
    bool Place(const Event& event);
    void Hover(PointerTarget* target);

    Ref<PointerTarget> pressed_;
    Ref<PointerTarget> hovered_;
    glm::vec2 pointer_{0.0f};
    bool held_ = false;
    std::function<void(const std::string&, bool)> observer_;
};

}  // namespace tuvik
