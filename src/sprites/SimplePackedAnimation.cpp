#include "sprites/SimplePackedAnimation.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"

namespace tuvik {

Notification<const FlipBookFrameEvent&> SimplePackedAnimation::Shown;

namespace {
constexpr const char* kTick = "AdvanceAnimation";
ProcessStateReset resetShown{"SimplePackedAnimation.Shown", ResetStage::SceneInstances,
                             [] { SimplePackedAnimation::Shown.RemoveAllListeners(); }};
}  // namespace

void SimplePackedAnimation::Awake() {
    index_ = 0;
    seconds_ = 1.0f / frameRate;
    RegisterInvokable(kTick, &SimplePackedAnimation::AdvanceAnimation);
    InterfaceLayout::Of(engine()).Watch(*this, *this);
}

std::string SimplePackedAnimation::anim() const {
    return index_ < static_cast<int>(animations.size()) ? animations[static_cast<std::size_t>(index_)].name : "";
}

void SimplePackedAnimation::anim(std::string_view name) {
    for (std::size_t i = 0; i < animations.size(); ++i)
        if (animations[i].name == name) {
            index_ = static_cast<int>(i);
            ResetToClipStart();
            return;
        }
    Log::Error("SimplePackedAnimation on \"" + gameObject().name() + "\": there is no clip \"" + std::string(name) +
               "\"; it plays \"" + anim() + "\" still");
}

void SimplePackedAnimation::ResetToClipStart() {
    if (index_ >= static_cast<int>(animations.size())) return;
    const PackedAnimation& clip = animations[static_cast<std::size_t>(index_)];
    CurrentFrame_ = StartFrame_ = clip.start;
    EndFrame_ = clip.end;
    loop_ = clip.loops;
}

void SimplePackedAnimation::StartTicking() {
    // Two ticks side by side would each show a frame, skipping every other one.
    CancelInvoke(kTick);
    ResetToClipStart();
    if (animations.empty()) return;
    // A rate of 0 or less (or not a number) has no period: nothing is scheduled.
    if (!(seconds_ > 0) || !std::isfinite(seconds_)) return;
    InvokeRepeating(kTick, 0, seconds_);
}

void SimplePackedAnimation::OnEnable() { StartTicking(); }

void SimplePackedAnimation::Play() { StartTicking(); }

void SimplePackedAnimation::OnDisable() { CancelInvoke(); }

void SimplePackedAnimation::AdvanceAnimation() {
    PacketImage* shown = image.get();
    // A frame outside the list (a clip authored past it) is not shown; the clip still keeps time.
    if (shown && CurrentFrame_ >= 0 && CurrentFrame_ < static_cast<int>(Sprites.size())) {
        const auto& sprite = Sprites[static_cast<std::size_t>(CurrentFrame_)];
        shown->SetSprite(sprite);
        shown->SetPosition(false);
        if (sprite && Shown.HasListeners()) Shown.Raise({gameObject(), sprite->name});
    }
    CurrentFrame_ += 1;
    if (CurrentFrame_ <= EndFrame_) return;
    // A pass count of 0 or less is never counted down: the clip repeats until disabled.
    const bool counted = loop_ > 0;
    if (counted) loop_ -= 1;
    AnimationLoop.Raise();
    if (counted && loop_ == 0) {
        CancelInvoke();
        AnimationEnded.Raise();
    } else {
        CurrentFrame_ = StartFrame_;
    }
}

void SimplePackedAnimation::OnRectTransformDimensionsChange() {
    if (PacketImage* shown = image.get()) shown->SetPosition(true);
}

}  // namespace tuvik
