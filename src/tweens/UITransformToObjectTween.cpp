#include "tweens/UITransformToObjectTween.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace tuvik {

void UITransformToObjectTween::Awake() {
    if (const auto* rect = gameObject().GetComponent<RectTransform>()) OriginalPosition = rect->canvasPivot();
    OriginalRotation = gameObject().transform().rotation();
}

void UITransformToObjectTween::OnEnable() {
    PairTween::OnEnable();
    if (auto* rect = gameObject().GetComponent<RectTransform>()) rect->SetCanvasPivot(OriginalPosition);
    gameObject().transform().SetRotation(OriginalRotation);
}

void UITransformToObjectTween::Write(float fraction) {
    const RectTransform* target = Target.get();
    if (!target) return;
    const float c = std::clamp(fraction, 0.0f, 1.0f);
    if (auto* rect = gameObject().GetComponent<RectTransform>())
        rect->SetCanvasPivot(OriginalPosition + c * (target->canvasPivot() - OriginalPosition));
    // The normalised blend, the short way round.
    glm::quat to = target->gameObject().transform().rotation();
    if (glm::dot(OriginalRotation, to) < 0) to = -to;
    gameObject().transform().SetRotation(glm::normalize(OriginalRotation * (1 - c) + to * c));
}

void UITransformToObjectTween::PlayTween() {
    Note("PlayTween");
    Forward(false);
}

void UITransformToObjectTween::ReverseTween() {
    Note("ReverseTween");
    Reverse(false, OnReverseStart, OnReverseCompleted);
}

void UITransformToObjectTween::ToggleTween() {
    Note("ToggleTween");
    Toggle(OnReverseStart, OnReverseCompleted);
}

}  // namespace tuvik
