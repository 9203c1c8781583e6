#include "scenes/StartupScene.h"

#include <string>

#include "ads/SAdsManager.h"
#include "localisation/TranslatedComponents.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/assets/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "startup/Intro.h"
#include "startup/LogoAnimation.h"
#include "voice/UIMicrophoneIntro.h"

namespace tuvik {
namespace {

RectTransform& Element(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                       glm::vec2 pivot = {0.5f, 0.5f}) {
    GameObject& object = parent.scene().CreateObject(name, &parent);
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = anchor;
    rect.pivot = pivot;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return rect;
}

Image& Picture(RectTransform& rect, const std::string& sprite) {
    auto& image = rect.gameObject().AddComponent<Image>();
    image.sprite = std::make_shared<const Sprite>(Sprite{"sprites/startup/" + sprite});
    return image;
}

Text& Translated(RectTransform& rect, const std::string& stringId, int fontSize) {
    auto& text = rect.gameObject().AddComponent<Text>();
    text.fontSize = fontSize;
    text.raycastTarget = false;
    rect.gameObject().AddComponent<TrText>({.settings = [&](TrText& t) { t.stringId = stringId; }});
    return text;
}

std::shared_ptr<const AnimatorController> LogoController() {
    auto text = Assets::Text("controllers/logo");
    if (!text || !text.value()) {
        Log::Error("start-up scene: no controller \"controllers/logo\"" + (text ? "" : ": " + text.error()));
        return nullptr;
    }
    auto controller = AnimatorController::FromJson(*text.value(), "controllers/logo");
    if (!controller) {
        Log::Error(controller.error());
        return nullptr;
    }
    return controller.value();
}

// The fill of the load's bar follows the main scene's load; the bar shows once it has begun.
class LoadProgressBar : public Component {
public:
    Ref<Intro> intro;
    Ref<RectTransform> fill;
    float width = 0;

protected:
    void Update() override {
        const Intro* i = intro.get();
        RectTransform* f = fill.get();
        if (!i || !f) return;
        const auto progress = i->LoadProgress();
        for (GameObject* child : gameObject().children()) child->SetActive(progress.has_value());
        if (progress) f->sizeDelta.x = width * *progress;
    }
};

}  // namespace

StartupScene BuildStartupScene(Scene& scene) {
    StartupScene startup;
    scene.CreateObject("SAdsManager").AddComponent<SAdsManager>();
    scene.CreateObject("Camera").AddComponent<Camera>().backgroundColor = {1.0f, 0.86f, 0.42f, 1.0f};

    GameObject& canvasObject = scene.CreateObject("StartupCanvas");
    canvasObject.AddComponent<RectTransform>();
    canvasObject.AddComponent<Canvas>().matchWidthOrHeight = 0.5f;

    // The logo: the wordmark, and Tuvik waving beside it; its clip's end event goes on to the
    // saved game.
    RectTransform& logo = Element(canvasObject, "Logo", {0.5f, 0.5f}, {0.0f, -60.0f}, {600.0f, 520.0f});
    RectTransform& face = Element(logo.gameObject(), "LogoTuvik", {0.5f, 1.0f}, {0.0f, -150.0f}, {280.0f, 280.0f});
    Picture(face, "logo-tuvik").raycastTarget = false;
    RectTransform& hand = Element(logo.gameObject(), "LogoHand", {0.5f, 1.0f}, {170.0f, -170.0f}, {120.0f, 160.0f},
                                  {0.5f, 0.1f});
    Picture(hand, "logo-hand").raycastTarget = false;
    RectTransform& wordmark = Element(logo.gameObject(), "Wordmark", {0.5f, 0.0f}, {0.0f, 100.0f}, {520.0f, 180.0f});
    Picture(wordmark, "wordmark").raycastTarget = false;
    auto& logoAnimation = logo.gameObject().AddComponent<LogoAnimation>();
    auto& animator = logo.gameObject().AddComponent<Animator>();
    animator.SetClips(ClipSet::Load("logo"));
    animator.SetController(LogoController());
    startup.logo = Ref<LogoAnimation>(logoAnimation);

    // Tuvik's balloon over his head, shown by the prompt when the permission is not there yet; its
    // tick goes on to the system's question.
    RectTransform& balloon = Element(canvasObject, "TuvikBalloon", {0.5f, 1.0f}, {50.0f, -230.0f}, {560.0f, 300.0f});
    Picture(balloon, "balloon");
    RectTransform& words = Element(balloon.gameObject(), "BalloonText", {0.5f, 0.5f}, {0.0f, 45.0f}, {480.0f, 150.0f});
    Translated(words, "mic_intro", 30);
    RectTransform& ok = Element(balloon.gameObject(), "Balloon", {0.5f, 0.0f}, {60.0f, 72.0f}, {104.0f, 104.0f});
    Picture(ok, "balloon-button");
    balloon.gameObject().SetActive(false);

    GameObject& introObject = scene.CreateObject("Intro");
    auto& prompt = introObject.AddComponent<UIMicrophoneIntro>(
        {.settings = [&](UIMicrophoneIntro& p) { p.tuvikBalloon = Ref<GameObject>(balloon.gameObject()); }});
    ok.gameObject().AddComponent<Button>().onClick.AddListener(&prompt, &UIMicrophoneIntro::closeTuvikBalloon);
    auto& intro = introObject.AddComponent<Intro>(
        {.settings = [&](Intro& i) { i.microIntro = Ref<UIMicrophoneIntro>(prompt); }});
    logoAnimation.AnimationEnded.AddListener(&intro, &Intro::LoadData);
    startup.intro = Ref<Intro>(intro);
    startup.prompt = Ref<UIMicrophoneIntro>(prompt);

    // The bar of the main scene's load, near the bottom.
    constexpr float kBar = 420.0f;
    RectTransform& bar = Element(canvasObject, "LoadProgress", {0.5f, 0.0f}, {0.0f, 120.0f}, {kBar, 36.0f});
    RectTransform& track = Element(bar.gameObject(), "LoadTrack", {0.5f, 0.5f}, {0.0f, 0.0f}, {kBar, 36.0f});
    Picture(track, "progress-back");
    RectTransform& fill = Element(bar.gameObject(), "LoadFill", {0.0f, 0.5f}, {0.0f, 0.0f}, {0.0f, 36.0f}, {0.0f, 0.5f});
    Picture(fill, "progress-fill");
    bar.gameObject().AddComponent<LoadProgressBar>({.settings = [&](LoadProgressBar& b) {
        b.intro = Ref<Intro>(intro);
        b.fill = Ref<RectTransform>(fill);
        b.width = kBar;
    }});
    return startup;
}

}  // namespace tuvik
