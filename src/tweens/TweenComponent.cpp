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

}  // namespace tuvik
