/*
 * Slides an element between From and To in either direction. Public calls report themselves
 * through Note, then test whether the direction is allowed, and hand the pass to the base class,
 * which delivers positions to Place. The Played flag decides which way a toggle goes.
 */
#include "tweens/UIPositionTween.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace tuvik {

RectTransform* UIPositionTween::element() const { return gameObject().GetComponent<RectTransform>(); }

void UIPositionTween::Place(glm::vec2 position) const {
    if (auto* rect = element()) rect->anchoredPosition = position;
}

void UIPositionTween::Start() { Place(From); }

void UIPositionTween::PlayTween(bool force) {
    Note("PlayTween", force);
    Forward(force);
}

// Kept apart from PlayTween so that ToggleTween can use it without reporting a second call.
void UIPositionTween::Forward(bool force) {
    if (!ForwardAllowed(force)) return;
    RunForward(2, glm::vec4(From, 0, 0), glm::vec4(To, 0, 0), [this](const glm::vec4& v) { Place(v); });
}

void UIPositionTween::ReverseTween(bool force) {
    Note("ReverseTween", force);
    if (ReverseAllowed(force)) ReverseFrom(To);
}

void UIPositionTween::PlaybackTween(bool force) {
    Note("PlaybackTween", force);
    if (!ReverseAllowed(force)) return;
    const RectTransform* rect = element();
    // With no RectTransform there is no present position, so the pass starts from To.
    ReverseFrom(rect ? rect->anchoredPosition : To);
}

void UIPositionTween::ReverseFrom(glm::vec2 start) {
    RunReverse(2, glm::vec4(start, 0, 0), glm::vec4(From, 0, 0), [this](const glm::vec4& v) { Place(v); },
               OnReverseStart, OnReverseCompleted);
}

void UIPositionTween::ToggleTween() {
    Note("ToggleTween");
    if (Played)
        ReverseFrom(To);
    else
        Forward(false);
}

void UIPositionTween::Reset() {
    Note("Reset");
    // Stopped first, since a pass still running would move the element away from From again.
    StopTweens();
    Place(From);
    AutoLaunched = false;
    Played = false;
}

void UIPositionTween::SetFrom() {
    if (const auto* rect = element()) From = rect->anchoredPosition;
}

void UIPositionTween::SetTo() {
    if (const auto* rect = element()) To = rect->anchoredPosition;
}

}  // namespace tuvik
