#pragma once
#include "platform/core/Ref.h"

namespace tuvik {

class Animator;
class AnimationCtrl;
class Engine;
class PhysicsRaycaster;
class TalkListen;

// The main scene's home mode, composed in code as a scene editor would hold it: Tuvik with his
// animator, his listen-and-repeat engine and the pointer targets on his body, the car prop, the
// camera's raycaster, the sound bank, the ads policy and, surviving scene loads, the ad manager
// and the sound manager. What the parts need from each other is bound here.
struct MainScene {
    Ref<Animator> animator;
    Ref<AnimationCtrl> character;
    Ref<TalkListen> talk;
    Ref<PhysicsRaycaster> raycaster;
};

// The body parts' objects, which a tap names: "Head", "Toe", "Hand", "Torso".
MainScene BuildMainScene(Engine& engine);

}  // namespace tuvik
