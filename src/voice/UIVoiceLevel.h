#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tuvik {

class Image;
class ImageLerp;
class TalkListen;
class UIMicrophoneMain;
struct Sprite;

// The microphone button while Tuvik listens: it comes in and shows how loud the child is through
// its level's pictures, the loudness smoothed so that they do not flicker (and taken as reached
// when close, so that a loud voice shows the last of them), and shows its plain
// picture and goes again when he stops listening, or is stopped.
class UIVoiceLevel : public Component {
public:
    static constexpr float kSmoothing = 0.2f;  // seconds the shown level takes to follow most of a change
    static constexpr float kClose = 0.02f;

    Ref<TalkListen> talk;
    Ref<UIMicrophoneMain> button;  // its slide
    Ref<ImageLerp> level;          // disabled until the first listen: its first run shows its first picture
    Ref<Image> image;
    std::shared_ptr<const Sprite> plain;

    // Joined to the listener's StartListening and StopListening.
    void Begin();
    void End();

protected:
    void Update() override;

private:
    bool listening_ = false;
    float shown_ = 0;
};

}  // namespace tuvik
