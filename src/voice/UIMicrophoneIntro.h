#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"

namespace tuvik {

class GameObject;

// The start-up scene's microphone prompt: Tuvik explains in his balloon why he wants to hear the
// child, the system is asked, and microphoneFinish tells the start-up sequence it is done, once,
// whatever the answer.
class UIMicrophoneIntro : public Component {
public:
    Ref<GameObject> tuvikBalloon;  // optional; its button calls closeTuvikBalloon
    Notification<> microphoneFinish;

    void showMicrophoneDialog();
    void closeTuvikBalloon();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationFocus(bool focus) override;

private:
    void checkPermissions();
    void launchPermission();
    void permissionFinish();
    // The platform answered a request; a dialog's answer also comes back as focus regained, and
    // whichever comes first finishes the prompt.
    void Answered(const std::string& permission);
    void RequestDone();
};

}  // namespace tuvik
