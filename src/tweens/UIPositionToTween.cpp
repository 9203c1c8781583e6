/*
 * Plays an element from its present anchored position to To, writing each value the pass delivers
 * back to its RectTransform.
 */
#include "tweens/UIPositionToTween.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace tuvik {

void UIPositionToTween::PlayTween(bool force) {
    Note("PlayTween", force);
    if (!ForwardAllowed(force)) return;
    // Read only after the play is allowed, so a refused call leaves From as it was.
    if (const auto* rect = gameObject().GetComponent<RectTransform>()) From = rect->anchoredPosition;
    RunForward(2, glm::vec4(From, 0, 0), glm::vec4(To, 0, 0), [this](const glm::vec4& v) {
        if (auto* rect = gameObject().GetComponent<RectTransform>()) rect->anchoredPosition = v;
    });
}

void UIPositionToTween::SetTo() {
    if (const auto* rect = gameObject().GetComponent<RectTransform>()) To = rect->anchoredPosition;
}

}  // namespace tuvik
