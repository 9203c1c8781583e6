#include "tweens/TweenComponent.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/ProcessState.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/NumberText.h"

namespace tuvik {

Notification<const TweenCallEvent&> TweenComponent::Called;

namespace {
ProcessStateReset resetCalled{"TweenComponent.Called", ResetStage::SceneInstances,
                              [] { TweenComponent::Called.RemoveAllListeners(); }};
}  // namespace

void TweenComponent::OnDisable() { StopTweens(); }

TweenSystem& TweenComponent::tweens() const { return TweenSystem::Of(engine()); }

void TweenComponent::StopTweens() const { tweens().Stop(gameObject()); }

void TweenComponent::Note(std::string_view operation) const { Tell(operation, ""); }

void TweenComponent::Note(std::string_view operation, bool flag) const { Tell(operation, flag ? "true" : "false"); }

void TweenComponent::Note(std::string_view operation, float value) const {
    if (Called.HasListeners()) Tell(operation, NumberText::Float("", value));
}

void TweenComponent::Tell(std::string_view operation, std::string_view arguments) const {
    if (!Called.HasListeners()) return;
    const std::string call = std::string(operation) + "(" + std::string(arguments) + ")";
    Called.Raise({gameObject(), call});
}

TweenSettings TweenComponent::PassSettings(int width, glm::vec4 from, glm::vec4 to, const PassTiming& timing) {
    TweenSettings settings;
    settings.width = width;
    settings.from = from;
    settings.to = to;
    settings.delay = timing.delay;
    settings.duration = timing.duration;
    settings.ease = TweenNames::Ease(timing.ease);
    settings.loop = TweenNames::Loop(static_cast<int>(timing.loop));
    settings.realTime = timing.realTime;
    return settings;
}

void TweenComponent::StartPass(int width, glm::vec4 from, glm::vec4 to, const PassTiming& timing, Writer write,
                               Notification<>& started, Notification<>& completed) {
    TweenSettings settings = PassSettings(width, from, to, timing);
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
