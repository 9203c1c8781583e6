#include "scenes/MainScene.h"

#include <string>

#include "SoundManager/SSoundManager.h"
#include "SoundManager/SoundBank.h"
#include "SoundManager/SoundStateMachine.h"
#include "SoundManager/SoundTableStore.h"
#include "SoundManager/UISound.h"
#include "ads/SAdsManager.h"
#include "character/AnimationCtrl.h"
#include "character/CharacterBehaviours.h"
#include "platform/anim/Animator.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PointerTarget.h"
#include "platform/render/Camera.h"
#include "platform/render/Model.h"
#include "scenes/PlayScreen.h"
#include "startup/SGamePackageSave.h"
#include "startup/SSaveLoad.h"
#include "voice/TalkListen.h"

namespace tuvik {
namespace {

// A controller asset, or null with one error line.
std::shared_ptr<const AnimatorController> Controller(const std::string& name) {
    auto text = Assets::Text(name);
    if (!text || !text.value()) {
        Log::Error("main scene: no controller \"" + name + "\"" + (text ? "" : ": " + text.error()));
        return nullptr;
    }
    auto controller = AnimatorController::FromJson(*text.value(), name);
    if (!controller) {
        Log::Error(controller.error());
        return nullptr;
    }
    return controller.value();
}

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

// The main screen's ad policy as far as the home mode needs it, until the main screen controller
// exists: the first interstitial is loaded once ads are set up, and the next after each one closes.
class HomeAdsPolicy : public Component {
protected:
    void Awake() override {
        if (auto* ads = SAdsManager::instance.get()) {
            ads->m_AdsInitialized.AddListener(this, &HomeAdsPolicy::Load);
            ads->m_InterstitialClose.AddListener(this, &HomeAdsPolicy::Load);
        }
    }

private:
    void Load() {
        if (auto* ads = SAdsManager::instance.get()) ads->LoadInterstitial();
    }
};

// Back on the main screen leaves the app, keeping the saved game: until the start-up scene reads it,
// the file is read just before it is written, so that leaving never replaces it with defaults.
class HomeBackKey : public Component {
protected:
    void Awake() override { InputSystem::Of(engine()).KeyPressed.AddListener(this, &HomeBackKey::Key); }

private:
    void Key(const std::string& name) {
        if (name != "escape") return;
        if (!SGamePackageSave::current) {
            SGamePackageSave::GetInstance();
            SSaveLoad::load(false);
        }
        SSaveLoad::save();
        engine().application().Quit();
    }
};

// The first object named so under `root`, depth first, or null.
GameObject* FindUnder(GameObject& root, std::string_view name) {
    for (GameObject* child : root.children()) {
        if (child->name() == name) return child;
        if (GameObject* found = FindUnder(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace

MainScene BuildMainScene(Engine& engine) {
    RegisterCharacterBehaviours();
    SoundManager::RegisterSoundBehaviours();
    SoundManager::SSoundManager::GetInstance();

    // The start-up scene's ad manager, which moves itself to the persistent scene when it wakes.
    engine.CreateScene("StartUp").CreateObject("SAdsManager").AddComponent<SAdsManager>();

    Scene& scene = engine.CreateScene("Main");
    MainScene main;
    auto& mainObject = scene.CreateObject("Main");
    mainObject.AddComponent<HomeAdsPolicy>();
    mainObject.AddComponent<HomeBackKey>();
    auto& cameraObject = scene.CreateObject("Main Camera");
    // Tuvik is about one unit tall at the origin: in a phone's portrait he stands in the lower half,
    // leaving the top for the interface.
    cameraObject.transform().localPosition = {0.0f, 0.62f, 3.4f};
    cameraObject.AddComponent<Camera>();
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
    const Model tuvikModel = Model::Load("models/tuvik");
    tuvikModel.Instantiate(scene, &tuvik);
    auto& animator = tuvik.AddComponent<Animator>();
    animator.SetClips(tuvikModel.clips());
    main.animator = Ref<Animator>(animator);
    tuvik.AddComponent<AudioSource>();
    auto& talk = tuvik.AddComponent<TalkListen>();
    main.talk = Ref<TalkListen>(talk);

    auto& carObject = scene.CreateObject("Car");
    carObject.transform().localPosition = {-0.13f, 0.0f, 0.25f};  // under his right hand, in front of him
    const Model carModel = Model::Load("models/car");
    carModel.Instantiate(scene, &carObject);
    auto& car = carObject.AddComponent<Animator>();
    car.SetClips(carModel.clips());
    car.SetController(Controller("controllers/car"));

    // The instruments he picks up: each a model in his own space, so it stands where he does, with
    // a state machine that his mirrors while he holds it.
    std::vector<Ref<Animator>> props;
    for (const char* name : {"piano", "trumpet", "cymbals", "guitar", "drum"}) {
        std::string title = name;
        title[0] = static_cast<char>(title[0] - 'a' + 'A');
        auto& object = scene.CreateObject(title);
        const Model model = Model::Load(std::string("models/") + name);
        model.Instantiate(scene, &object);
        auto& prop = object.AddComponent<Animator>();
        prop.SetClips(model.clips());
        prop.SetController(Controller(std::string("controllers/") + name + "-prop"));
        props.emplace_back(prop);
    }

    auto& character = scene.CreateObject("AnimationCtrl").AddComponent<AnimationCtrl>({.settings = [&](AnimationCtrl& c) {
        c.TuvikAnimator = Ref<Animator>(animator);
        c.Car = Ref<Animator>(car);
        c.raycaster = main.raycaster;
        c.Instruments = props;
        for (const char* mode : {"home", "piano", "trumpet", "cymbals", "guitar", "drum", "animals", "dances"})
            c.animators.push_back(Controller(std::string("controllers/") + mode));
    }});
    main.character = Ref<AnimationCtrl>(character);

    talk.StartListening.AddListener(&character, &AnimationCtrl::StartListen);
    talk.StopListening.AddListener(&character, &AnimationCtrl::EndListen);
    talk.StartSpeaking.AddListener(&character, &AnimationCtrl::StartRepeat);
    talk.StopSpeaking.AddListener(&character, &AnimationCtrl::EndRepeat);

    // Each body part's pointer target starts its reaction (the main screen will route them). Their
    // spheres ride on his joints, so they follow him as he moves; both hands and both feet count.
    // The parts are objects of their own beside him, so that his animations, which find what they
    // move by name under him, never move them. Without his model the spheres stay where he stands.
    struct Part {
        const char* name;
        const char* joint;
        glm::vec3 center;  // in the joint's space
        float radius;
        void (AnimationCtrl::*reaction)();
    };
    for (const Part part : {Part{"Head", "Head", {0.0f, 0.16f, 0.02f}, 0.23f, &AnimationCtrl::PlayHeadTouch},
                            Part{"Toe", "Toe.R", {0.0f, 0.005f, 0.0f}, 0.07f, &AnimationCtrl::PlayToeTouch},
                            Part{"Toe", "Toe.L", {0.0f, 0.005f, 0.0f}, 0.07f, &AnimationCtrl::PlayToeTouch},
                            Part{"Hand", "Hand.R", {-0.02f, -0.045f, 0.015f}, 0.07f, &AnimationCtrl::PlayHandTouch},
                            Part{"Hand", "Hand.L", {0.02f, -0.045f, 0.015f}, 0.07f, &AnimationCtrl::PlayHandTouch},
                            Part{"Torso", "Chest", {0.0f, -0.07f, 0.03f}, 0.19f, &AnimationCtrl::PlayChestTouch}}) {
        auto& object = scene.CreateObject(part.name);
        auto& target = object.AddComponent<PointerTarget>();
        target.PointerClick.AddListener(&character, part.reaction);
        auto& collider = object.AddComponent<SphereCollider>();
        collider.bone = Ref<GameObject>(FindUnder(tuvik, part.joint));
        collider.center = part.center;
        collider.radius = part.radius;
    }
    main.play = BuildPlayScreen(scene, dance);
    return main;
}

}  // namespace tuvik
