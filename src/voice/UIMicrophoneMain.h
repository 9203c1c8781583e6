#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tuvik {

class GameObject;
class TalkListen;
class UIPositionTween;

// The main screen's microphone button: for a child who refused at start-up it asks again, and once
// the permission is there it switches the listen-and-repeat component on and slides away.
class UIMicrophoneMain : public Component {
public:
    Ref<UIPositionTween> buttonMicrophone;  // optional: played forward it slides the button in
    Ref<GameObject> adviceBalloon;          // optional
    Ref<TalkListen> talkListener;
    Ref<GameObject> blockScreen;            // optional

    void showRequestPermission();
    void closeTuvikBalloon();
    void showButton();
    void hideButton();
    void checkButtonMicrophoneShow(Ref<TalkListen> listener, Ref<GameObject> _blockScreen);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationFocus(bool focus) override;

private:
    void launchPermission();
    void permissionFinish();
    void showAdvice();
    void Answered(const std::string& permission);
    void RequestDone();
    // Granted: the listener starts and the button goes. Both the button and the advice check so.
    bool CheckGranted();
    // Granted: the flag first (the listener's calibration reads it when it first runs), then the
    // listener; the button goes when asked to.
    void StartListener();
    Routine KeepCharactersWish(Ref<TalkListen> talk);
};

}  // namespace tuvik
