#pragma once
#include <memory>

#include <glm/vec4.hpp>

#include "platform/core/Component.h"

namespace tuvik {

class Canvas;
class DesktopPermissions;
class GameObject;
class RawImage;
class Text;
class Toggle;
struct Texture;

// The desktop's permission dialog, drawn over the app as a phone's system dialog is: on a canvas over
// every other, a dimming blocker over the whole screen that takes every touch (nothing behind it
// reacts) and a card with the question, a "Don't ask again" checkbox and the "Don't allow" and
// "Allow" buttons, in the service's texts. Its pieces are named so that scripts can press them:
// "PermissionAllow", "PermissionDeny", "PermissionNever". The card is 300 x 232 units of a screen
// whose shorter side is 360, so it fits a portrait phone, a tablet and a landscape window alike.
class PermissionDialog : public Component {
public:
    // Set at creation; the dialog shows nothing without one.
    DesktopPermissions* permissions = nullptr;

    // Shows the dialog the service has open, or hides it; a dialog just opened starts with its
    // checkbox clear and the service's present texts.
    void Refresh();

protected:
    void Awake() override;
    void Update() override;

private:
    GameObject& Element(const char* name, GameObject& parent);
    Text& Label(const char* name, GameObject& parent, int fontSize, glm::vec4 colour);
    // The canvas measured by the screen's shorter side, and the checkbox's look by its state.
    void Fit();
    void AllowClicked();
    void DenyClicked();

    Canvas* canvas_ = nullptr;
    GameObject* blocker_ = nullptr;
    Text* title_ = nullptr;
    Text* allowLabel_ = nullptr;
    Text* denyLabel_ = nullptr;
    Text* neverLabel_ = nullptr;
    Toggle* never_ = nullptr;
    RawImage* box_ = nullptr;
    GameObject* tick_ = nullptr;
    std::shared_ptr<const Texture> fill_, outline_, tickPicture_;
};

}  // namespace tuvik
