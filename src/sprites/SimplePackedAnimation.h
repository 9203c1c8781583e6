#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"
#include "platform/ui/InterfaceLayout.h"
#include "sprites/PacketImage.h"

namespace tuvik {

// One frame shown by a flip-book, for whoever watches them all (the headless event log).
struct FlipBookFrameEvent {
    const GameObject& object;
    const std::string& frame;  // the sprite's name
};

// A flip-book of trimmed sprites on the interface: one frame of the current clip a tick, at
// `frameRate` ticks a second from its enable or Play, through a PacketImage that places each where
// it lay in its picture; its passes and its end are raised as events. The last frame stays shown.
class SimplePackedAnimation : public Component, public RectSizeListener {
public:
    struct PackedAnimation {
        std::string name;
        int start = 0;  // index in Sprites of its first frame
        int end = 0;    // of its last, inclusive
        int loops = 0;  // passes; 0 or less repeats without end
    };

    std::vector<std::shared_ptr<const Sprite>> Sprites;
    std::vector<PackedAnimation> animations;
    float frameRate = 12;  // read once, when it wakes
    Ref<PacketImage> image;
    Notification<> AnimationEnded;  // once, when the last pass ends
    Notification<> AnimationLoop;   // at the end of every pass, the last one included

    // Raised for every frame any flip-book shows (process state).
    static Notification<const FlipBookFrameEvent&> Shown;

    // The current clip's name ("" without clips).
    std::string anim() const;
    // Selects the first clip of that name (compared exactly) and goes back to its start, without
    // starting or stopping the tick. A name no clip has keeps the current clip, with an error line.
    void anim(std::string_view name);
    // Back to the start of the current clip, ticking from now (a tick already running is replaced).
    void Play();
    // One tick: what the repeating "AdvanceAnimation" call runs.
    void AdvanceAnimation();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

private:
    void ResetToClipStart();
    void StartTicking();

    int index_ = 0;
    float seconds_ = 0;
    int CurrentFrame_ = 0, StartFrame_ = 0, EndFrame_ = 0;
    int loop_ = 0;
};

}  // namespace tuvik
