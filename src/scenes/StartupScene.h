#pragma once
#include "platform/core/Ref.h"

namespace tuvik {

class Intro;
class LogoAnimation;
class Scene;
class UIMicrophoneIntro;

// The start-up scene, composed in code: the logo that plays first, Tuvik's balloon asking to hear
// the child, the bar of the main scene's load, the start-up controller with its microphone prompt,
// and the ad manager, which moves itself to the persistent scene when it wakes. It reads no model
// and no sound, so that its first frame comes at once.
struct StartupScene {
    Ref<Intro> intro;
    Ref<UIMicrophoneIntro> prompt;
    Ref<LogoAnimation> logo;
};

// Objects a script names: "Balloon" (the balloon's button).
StartupScene BuildStartupScene(Scene& scene);

}  // namespace tuvik
