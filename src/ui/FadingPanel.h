#pragma once
#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"

namespace tuvik {

class CanvasGroup;
class UIAlphaTween;

// Shows and hides its object by fading it (its CanvasGroup, through a UIAlphaTween) instead of
// switching it on and off. It fades in whenever the object is shown, by Open or by anyone's
// SetActive; Close fades it out and then hides it. While it fades out nothing on it takes input,
// and an Open meanwhile turns it back from where the fade has got to.
class FadingPanel : public Component {
public:
    Ref<CanvasGroup> group;
    Ref<UIAlphaTween> fade;
    Notification<> Closed;  // hidden at the end of a fade out

    // Adds the group (transparent), its fade of `seconds` and the panel to an object that is hidden,
    // so that its first showing fades in.
    static FadingPanel& AddTo(GameObject& object, float seconds);

    void Open();
    void Close();
    // Shown and not fading out.
    bool IsOpen() const;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void FadeIn();
    void FadedOut();

    bool closing_ = false;
};

}  // namespace tuvik
