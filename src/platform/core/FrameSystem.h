#pragma once

namespace tuvik {

struct Time;

// A subsystem that works once per frame in fixed slots of the frame order (docs/engine.md): audio,
// and later input, animators, tweens and rendering. The core knows no device; each subsystem
// registers its system with the engine, and whoever sets the engine up decides which are there.
// Within a slot, systems run in the order they were added. A system must not add or remove
// systems from inside a slot.
class FrameSystem {
public:
    virtual ~FrameSystem() = default;

    virtual void Capture(const Time&) {}  // step 2: devices deliver what they captured last frame
    virtual void Input(const Time&) {}    // step 3: key states and pointer events
    virtual void Animate(const Time&) {}  // step 8: animators
    virtual void Tween(const Time&) {}    // step 9: tweens
    virtual void Layout(const Time&) {}   // step 9, after the tweens: the interface's sizes settled
    virtual void Mix(const Time&) {}      // step 10: the frame's audio
    virtual void Render(const Time&) {}   // step 10, after the audio: the frame's picture
};

}  // namespace tuvik
