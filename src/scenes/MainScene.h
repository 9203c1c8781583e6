#pragma once
#include "platform/core/Ref.h"
#include "scenes/PlayScreen.h"

namespace tuvik {

class Animator;
class AnimationCtrl;
class Engine;
class PhysicsRaycaster;
class TalkListen;

// The main scene, composed in code as a scene editor would hold it: Tuvik with his animator, his
// controllers for every mode, his listen-and-repeat engine and the pointer targets on his body, the
// car and the instruments he picks up, the camera's raycaster, the sound bank, the play screen's
// interface, the ads policy and, surviving scene loads, the ad manager and the sound manager. What
// the parts need from each other is bound here.
struct MainScene {
    Ref<Animator> animator;
    Ref<AnimationCtrl> character;
    Ref<TalkListen> talk;
    Ref<PhysicsRaycaster> raycaster;
    PlayScreen play;
};

// The body parts' objects, which a tap names: "Head", "Toe", "Hand", "Torso".
MainScene BuildMainScene(Engine& engine);

}  // namespace tuvik
