/*
 * Turns showing and hiding into passes of a UIAlphaTween. The end of its reverse pass calls
 * FadedOut, which deactivates the object and raises Closed. The object stays active during a fade
 * out, so closing_ is what tells a closing panel from an open one.
 */
#include "ui/FadingPanel.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Controls.h"
#include "tweens/UIAlphaTween.h"

namespace tuvik {

FadingPanel& FadingPanel::AddTo(GameObject& object, float seconds) {
    object.SetActive(false);
    auto& group = object.AddComponent<CanvasGroup>({.settings = [](CanvasGroup& g) { g.alpha = 0; }});
    auto& fade = object.AddComponent<UIAlphaTween>({.settings = [&](UIAlphaTween& t) { t.Duration = seconds; }});
    return object.AddComponent<FadingPanel>({.settings = [&](FadingPanel& p) {
        p.group = Ref<CanvasGroup>(group);
        p.fade = Ref<UIAlphaTween>(fade);
    }});
}

void FadingPanel::Awake() {
    if (UIAlphaTween* tween = fade.get()) tween->OnReverseCompleted.AddListener(this, &FadingPanel::FadedOut);
}

void FadingPanel::OnEnable() { FadeIn(); }

void FadingPanel::Open() {
    if (!gameObject().activeSelf())
        gameObject().SetActive(true);  // OnEnable fades it in
    else if (closing_)
        FadeIn();
}

bool FadingPanel::IsOpen() const { return gameObject().activeSelf() && !closing_; }

// Each fade runs from where the group is, so a turn midway does not jump.
void FadingPanel::FadeIn() {
    closing_ = false;
    CanvasGroup* g = group.get();
    UIAlphaTween* tween = fade.get();
    if (!g || !tween) return;
    g->interactable = true;
    // A fade out left running would end in FadedOut and hide the panel again.
    tween->Stop();
    tween->SetFrom();
    tween->To = 1;
    tween->PlayTween();
}

void FadingPanel::Close() {
    if (!IsOpen()) return;
    closing_ = true;
    CanvasGroup* g = group.get();
    UIAlphaTween* tween = fade.get();
    // With nothing to fade, the panel is hidden at once and Closed is still raised.
    if (!g || !tween) {
        FadedOut();
        return;
    }
    g->interactable = false;
    tween->Stop();
    // The reverse pass runs To -> From, so the present opacity becomes To: closed at 0.6, it fades
    // from 0.6 to 0.
    tween->SetTo();
    tween->From = 0;
    tween->ReverseTween();
}

void FadingPanel::FadedOut() {
    closing_ = false;
    gameObject().SetActive(false);
    // Raised last, so a listener that calls Open finds the object inactive and starts a fresh fade
    // in.
    Closed.Raise();
}

}  // namespace tuvik
