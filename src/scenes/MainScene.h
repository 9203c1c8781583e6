#pragma once
#include <array>
#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/render/Model.h"
#include "scenes/MainScreen.h"

namespace tuvik {

class Animator;
class AnimatorController;
class AnimationCtrl;
class PhysicsRaycaster;
class Scene;
class TalkListen;

// What the main scene is made of that takes reading and decoding: read on the loader's worker
// thread, while the start-up scene plays.
struct MainSceneAssets {
    Model tuvik, car;
    std::array<Model, 5> props;  // piano, trumpet, cymbals, guitar, drum
    std::vector<std::shared_ptr<const AnimatorController>> controllers;  // home, piano, ..., dances
    std::shared_ptr<const AnimatorController> carController;
    std::vector<std::shared_ptr<const AnimatorController>> propControllers;
};

// The main scene, composed in code as a scene editor would hold it: Tuvik with his animator, his
// controllers for every mode, his listen-and-repeat engine and the pointer targets on his body, the
// car and the instruments he picks up, the camera with its raycaster and field of view, the sound
// bank and the main screen. What the parts need from each other is bound here.
struct MainScene {
    Ref<Animator> animator;
    Ref<AnimationCtrl> character;
    Ref<TalkListen> talk;
    Ref<PhysicsRaycaster> raycaster;
    MainScreen screen;
};

// The state behaviours its controllers name; on the main thread, before the scene is prepared.
void RegisterMainSceneBehaviours();
// Reads and decodes; touches no engine state, so it runs off the main thread.
std::shared_ptr<const MainSceneAssets> PrepareMainScene();
// The body parts' objects, which a tap names: "Head", "Toe", "Hand", "Torso".
MainScene BuildMainScene(Scene& scene, const MainSceneAssets& assets);

}  // namespace tuvik
