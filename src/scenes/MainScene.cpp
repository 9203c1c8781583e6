#include "scenes/MainScene.h"

#include <array>
#include <string>

#include "SoundManager/SSoundManager.h"
#include "SoundManager/SoundBank.h"
#include "SoundManager/SoundStateMachine.h"
#include "SoundManager/SoundTableStore.h"
#include "SoundManager/UISound.h"
#include "ads/SAdsManager.h"
#include "character/AnimationCtrl.h"
#include "character/CharacterBehaviours.h"
#include "character/RepeatMouth.h"
#include "platform/anim/Animator.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Sprites.h"
#include "platform/input/PointerTarget.h"
#include "platform/render/Camera.h"
#include "platform/render/Model.h"
#include "mainscreen/Main.h"
#include "scenes/MainScreen.h"
#include "scenes/SceneParts.h"
#include "sprites/AnimatedBlendShape.h"
#include "sprites/AnimatedTexture.h"
#include "startup/MobileCameraFOVCalculator.h"
#include "SoundManager/ClipStore.h"
#include "voice/TalkListen.h"
#include "voice/UIVoiceLevel.h"

namespace tuvik {
namespace {

constexpr std::array<const char*, 5> kProps{"piano", "trumpet", "cymbals", "guitar", "drum"};
constexpr std::array<const char*, 8> kControllers{"home", "piano", "trumpet", "cymbals", "guitar", "drum", "animals", "dances"};

// A category of the sound bank: a sound component playing a table's entries in order.
Ref<SoundManager::UISound> Category(Scene& scene, GameObject& bank, const char* table, bool loop = false) {
    auto& sound = scene.CreateObject(table, &bank).AddComponent<SoundManager::UISound>(
        {.settings = [&](SoundManager::UISound& s) {
            if (auto data = SoundManager::SoundTableStore::Sounds(std::string("sounds/") + table)) s.soundData = *data;
            for (int i = 0; i < static_cast<int>(s.soundData.sounds.size()); ++i) s.soundIndex.push_back(i);
            s.PlayOnLoop = loop;
        }});
    return Ref<SoundManager::UISound>(sound);
}

// The first object named so under `root`, depth first, or null.
GameObject* FindUnder(GameObject& root, std::string_view name) {
    for (GameObject* child : root.children()) {
        if (child->name() == name) return child;
        if (GameObject* found = FindUnder(*child, name)) return found;
    }
    return nullptr;
}

// His eyes' pictures, numbered as his clips number them: the model keeps each as the texture of a
// material of its own, named for it after this prefix, in that order.
std::vector<std::shared_ptr<const Texture>> EyeShapes(const Model& model) {
    std::vector<std::shared_ptr<const Texture>> shapes;
    for (const Material& material : model.materials())
        if (material.name.starts_with("Tuvik eyes: ")) shapes.push_back(material.GetTexture("_BaseMap"));
    return shapes;
}

}  // namespace

void RegisterMainSceneBehaviours() {
    RegisterCharacterBehaviours();
    SoundManager::RegisterSoundBehaviours();
}

std::shared_ptr<const MainSceneAssets> PrepareMainScene() {
    auto assets = std::make_shared<MainSceneAssets>();
    assets->tuvik = Model::Load("models/tuvik");
    assets->car = Model::Load("models/car");
    for (std::size_t i = 0; i < kProps.size(); ++i) assets->props[i] = Model::Load(std::string("models/") + kProps[i]);
    for (const char* name : kControllers) assets->controllers.push_back(LoadController(std::string("controllers/") + name));
    assets->carController = LoadController("controllers/car");
    for (const char* prop : kProps) assets->propControllers.push_back(LoadController(std::string("controllers/") + prop + "-prop"));
    // The pictures and the instruments' notes are read here too, off the frame loop: the build then
    // finds them in the caches. The card game's animals wait undecoded until it is first played.
    for (const char* atlas : {"sprites/menu", "sprites/keys"}) Sprites::Warm(atlas, true);
    Sprites::Warm("sprites/animals", false);
    for (const char* instrument : {"keys/piano", "keys/trumpet", "keys/guitar"})
        for (int key = 0; key < 8; ++key) SoundManager::ClipStore::Get(std::string("clips/") + instrument + "/" + std::to_string(key));
    for (const char* instrument : {"pads/cymbals", "pads/drum"})
        for (int pad = 0; pad < 4; ++pad) SoundManager::ClipStore::Get(std::string("clips/") + instrument + "/" + std::to_string(pad));
    return assets;
}

MainScene BuildMainScene(Scene& scene, const MainSceneAssets& assets) {
    SoundManager::SSoundManager::GetInstance();

    MainScene main;
    main.screen = BuildMainScreen(scene);
    Main& screen = *main.screen.main;
    auto& cameraObject = scene.CreateObject("Main Camera");
    // Tuvik is about one unit tall at the origin: in a phone's portrait he stands in the lower half,
    // leaving the top for the interface.
    cameraObject.transform().localPosition = {0.0f, 0.62f, 3.4f};
    cameraObject.AddComponent<Camera>();
    cameraObject.AddComponent<MobileCameraFOVCalculator>();
    main.raycaster = Ref<PhysicsRaycaster>(cameraObject.AddComponent<PhysicsRaycaster>());

    auto& bankObject = scene.CreateObject("SoundBank");
    auto ui = Category(scene, bankObject, "ui"), normal = Category(scene, bankObject, "normal"),
         inactive = Category(scene, bankObject, "normalInactive"), dance = Category(scene, bankObject, "danceLoop", true),
         animals = Category(scene, bankObject, "animals"), result = Category(scene, bankObject, "animalsResult"),
         enter = Category(scene, bankObject, "instruments"), exit = Category(scene, bankObject, "instrumentsExit");
    bankObject.AddComponent<SoundManager::SoundBank>({.settings = [&](SoundManager::SoundBank& b) {
        b.UI = ui, b.normal = normal, b.normalInactive = inactive, b.danceLoop = dance;
        b.animals = animals, b.animalsResult = result, b.instruments = enter, b.instrumentsExit = exit;
    }});

    auto& tuvik = scene.CreateObject("Tuvik");
    assets.tuvik.Instantiate(scene, &tuvik);
    auto& animator = tuvik.AddComponent<Animator>();
    animator.SetClips(assets.tuvik.clips());
    main.animator = Ref<Animator>(animator);
    auto& voice = tuvik.AddComponent<AudioSource>();
    GameObject* faceDrive = FindUnder(tuvik, "FaceDrive");
    // Made before the face drive's reader, so that the reader takes its mouth in the same frame.
    tuvik.AddComponent<RepeatMouth>({.settings = [&](RepeatMouth& m) {
        m.source = Ref<AudioSource>(voice);
        m.faceDrive = Ref<GameObject>(faceDrive);
    }});
    // His clips pose his face through the drive's scale. It is read every frame (a rate of 0): at the
    // app's 25 frames a second a rate of its own would sample only every other frame, and his mouth
    // would move in steps. His eyes' shape, by the eye drive's, likewise.
    if (GameObject* body = FindUnder(tuvik, "Body")) {
        body->AddComponent<AnimatedBlendShape>({.settings = [&](AnimatedBlendShape& b) {
            b.frameRate = 0;
            b.jointGameObj = Ref<GameObject>(faceDrive);
            b.UseYComponent = b.UseZComponent = true;
            b.xBlendShapeIndex = 0, b.yBlendShapeIndex = 1, b.zBlendShapeIndex = 2;
        }});
        body->AddComponent<AnimatedTexture>({.settings = [&](AnimatedTexture& t) {
            t.frameRate = 0;
            t.jointGameObj = Ref<GameObject>(FindUnder(tuvik, "EyeDrive"));
            t.xMaterialName = "Tuvik eyes";
            t.xTextures = EyeShapes(assets.tuvik);
        }});
    }
    // Switched on by the microphone button's component once the permission is there: it calibrates
    // when it first runs, which must come after that.
    auto& talk = tuvik.AddComponent<TalkListen>({.settings = {}, .enabled = false});
    main.talk = Ref<TalkListen>(talk);

    auto& carObject = scene.CreateObject("Car");
    carObject.transform().localPosition = {-0.13f, 0.0f, 0.25f};  // under his right hand, in front of him
    assets.car.Instantiate(scene, &carObject);
    auto& car = carObject.AddComponent<Animator>();
    car.SetClips(assets.car.clips());
    car.SetController(assets.carController);

    // The instruments he picks up: each a model in his own space, so it stands where he does, with
    // a state machine that his mirrors while he holds it.
    std::vector<Ref<Animator>> props;
    for (std::size_t i = 0; i < kProps.size(); ++i) {
        std::string title = kProps[i];
        title[0] = static_cast<char>(title[0] - 'a' + 'A');
        auto& object = scene.CreateObject(title);
        assets.props[i].Instantiate(scene, &object);
        auto& prop = object.AddComponent<Animator>();
        prop.SetClips(assets.props[i].clips());
        prop.SetController(assets.propControllers[i]);
        props.emplace_back(prop);
    }

    auto& character = scene.CreateObject("AnimationCtrl").AddComponent<AnimationCtrl>({.settings = [&](AnimationCtrl& c) {
        c.TuvikAnimator = Ref<Animator>(animator);
        c.Car = Ref<Animator>(car);
        c.raycaster = main.raycaster;
        c.Instruments = props;
        c.animators = assets.controllers;
    }});
    main.character = Ref<AnimationCtrl>(character);

    talk.StartListening.AddListener(&character, &AnimationCtrl::StartListen);
    talk.StopListening.AddListener(&character, &AnimationCtrl::EndListen);
    talk.StartSpeaking.AddListener(&character, &AnimationCtrl::StartRepeat);
    talk.StopSpeaking.AddListener(&character, &AnimationCtrl::EndRepeat);
    if (UIVoiceLevel* level = main.screen.voiceLevel.get()) {
        level->talk = Ref<TalkListen>(talk);
        talk.StartListening.AddListener(level, &UIVoiceLevel::Begin);
        talk.StopListening.AddListener(level, &UIVoiceLevel::End);
    }

    // Each body part's pointer target hands its touch to the main screen. Their spheres ride on his
    // joints, so they follow him as he moves; both hands and both feet count. The parts are objects
    // of their own beside him, so that his animations, which find what they move by name under him,
    // never move them. Without his model the spheres stay where he stands.
    struct Part {
        const char* name;
        const char* joint;
        glm::vec3 center;  // in the joint's space
        float radius;
        Main::TouchAnimation touch;
    };
    using Touch = Main::TouchAnimation;
    for (const Part part : {Part{"Head", "Head", {0.0f, 0.16f, 0.02f}, 0.23f, Touch::TA_HEAD},
                            Part{"Toe", "Toe.R", {0.0f, 0.005f, 0.0f}, 0.07f, Touch::TA_TOE},
                            Part{"Toe", "Toe.L", {0.0f, 0.005f, 0.0f}, 0.07f, Touch::TA_TOE},
                            Part{"Hand", "Hand.R", {-0.02f, -0.045f, 0.015f}, 0.07f, Touch::TA_HAND},
                            Part{"Hand", "Hand.L", {0.02f, -0.045f, 0.015f}, 0.07f, Touch::TA_HAND},
                            Part{"Torso", "Chest", {0.0f, -0.07f, 0.03f}, 0.19f, Touch::TA_TORSO}}) {
        auto& object = scene.CreateObject(part.name);
        auto& target = object.AddComponent<PointerTarget>();
        target.PointerClick.AddListener(&screen, &Main::PlayTouchEvent, part.touch);
        auto& collider = object.AddComponent<SphereCollider>();
        collider.bone = Ref<GameObject>(FindUnder(tuvik, part.joint));
        collider.center = part.center;
        collider.radius = part.radius;
    }
    return main;
}

}  // namespace tuvik
