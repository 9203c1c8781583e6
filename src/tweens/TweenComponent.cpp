#include "tweens/TweenComponent.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/ProcessState.h"
#include "platform/tween/TweenSystem.h"

namespace tuvik {

Notification<const TweenCallEvent&> TweenComponent::Called;

namespace {
ProcessStateReset resetCalled{"TweenComponent.Called", ResetStage::SceneInstances,
                              [] { TweenComponent::Called.RemoveAllListeners(); }};
}  // namespace

void TweenComponent::Update() {
    if (!AutoStart || AutoLaunched) return;
    AutoLaunched = true;
    AutoPlay();
}

void TweenComponent::OnDisable() { StopTweens(); }

TweenSystem& TweenComponent::tweens() const { return TweenSystem::Of(engine()); }

void TweenComponent::StopTweens() const { tweens().Stop(gameObject()); }

void TweenComponent::Note(std::string_view operation) const {
    if (!Called.HasListeners()) return;
    const std::string call = std::string(operation) + "()";
    Called.Raise({gameObject(), call});
}

void TweenComponent::Note(std::string_view operation, bool flag) const {
    if (!Called.HasListeners()) return;
    const std::string call = std::string(operation) + (flag ? "(true)" : "(false)");
    Called.Raise({gameObject(), call});
}

void TweenComponent::StartPass(int width, glm::vec4 from, glm::vec4 to, const PassTiming& timing, Writer write,
                               Notification<>& started, Notification<>& completed) {
    TweenSettings settings;
    settings.width = width;
    settings.from = from;
    settings.to = to;
    settings.delay = timing.delay;
    settings.duration = timing.duration;
    settings.ease = TweenNames::Ease(timing.ease);
    settings.loop = TweenNames::Loop(static_cast<int>(timing.loop));
    settings.realTime = timing.realTime;
    // The library calls back only while this component lives, so the events it owns are there.
    settings.onStart = [&started] { started.Raise(); };
    settings.onUpdate = std::move(write);
    settings.onComplete = [this, &completed] {
        Completing();
        completed.Raise();
    };
    tweens().Start(gameObject(), *this, std::move(settings));
}

}  // namespace tuvik
