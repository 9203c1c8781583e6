#include "scenes/StartupScene.h"
#include "scenes/SceneParts.h"

#include <algorithm>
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
#include "sprites/FlipBookBurst.h"
#include "startup/Intro.h"
#include "startup/LogoAnimation.h"
#include "tweens/PositionAxisTween.h"
#include "tweens/UINumberTween.h"
#include "tweens/UISliderToTween.h"
#include "ui/FadingPanel.h"
#include "ui/SliderFill.h"
#include "voice/UIMicrophoneIntro.h"

namespace tuvik {
namespace {

Image& StartupPicture(RectTransform& rect, const std::string& sprite) {
    return Picture(rect.gameObject(), "sprites/startup/" + sprite);
}

// The load's bar shows once the load has begun and slides to each new progress from where it is,
// full once the main scene is prepared (the load then waits at 0.9 to be switched to), its
// percentage counting along. Its tween takes no call while a pass runs: the latest progress waits
// and a pass to it starts in the frame after the one before has completed; the count's pass, as
// long, completes in the same frame.
class LoadProgressBar : public Component {
public:
    Ref<Intro> intro;
    Ref<Slider> slider;
    Ref<UISliderToTween> slide;
    Ref<UINumberTween> percent;

    void Arrived() { sliding_ = false; }

protected:
    void Awake() override {
        if (UISliderToTween* t = slide.get()) t->OnCompleted.AddListener(this, &LoadProgressBar::Arrived);
    }
    void Update() override {
        const Intro* i = intro.get();
        const Slider* s = slider.get();
        UISliderToTween* t = slide.get();
        if (!i || !s || !t) return;
        const auto progress = i->LoadProgress();
        for (GameObject* child : gameObject().children()) child->SetActive(progress.has_value());
        if (!progress || sliding_) return;
        const float target = std::min(1.0f, *progress / 0.9f);
        if (target == s->value()) return;
        sliding_ = true;
        t->PlayTween(target);
        if (UINumberTween* n = percent.get()) n->PlayTween(100.0f * target);
    }

private:
    bool sliding_ = false;
};

}  // namespace

StartupScene BuildStartupScene(Scene& scene) {
    StartupScene startup;
    scene.CreateObject("SAdsManager").AddComponent<SAdsManager>();
    scene.CreateObject("Camera").AddComponent<Camera>().backgroundColor = {1.0f, 0.86f, 0.42f, 1.0f};

    GameObject& canvasObject = scene.CreateObject("StartupCanvas");
    canvasObject.AddComponent<RectTransform>();
    canvasObject.AddComponent<Canvas>().matchWidthOrHeight = 0.5f;
    // The main scene draws none of the start-up pictures: they go with this scene.
    ReleaseAtlasWith(canvasObject, "sprites/startup");

    // The logo: the wordmark, and Tuvik waving beside it; its clip's end event goes on to the
    // saved game.
    constexpr glm::vec2 kMiddle{0.5f, 0.5f};
    RectTransform& logo = Element(canvasObject, "Logo", kMiddle, kMiddle, {0.0f, -60.0f}, {600.0f, 520.0f});
    RectTransform& face = Element(logo.gameObject(), "LogoTuvik", {0.5f, 1.0f}, kMiddle, {0.0f, -150.0f}, {280.0f, 280.0f});
    StartupPicture(face, "logo-tuvik").raycastTarget = false;
    // Turned about its shoulder.
    RectTransform& hand = Element(logo.gameObject(), "LogoHand", {0.5f, 1.0f}, {0.5f, 0.15f}, {170.0f, -170.0f}, {120.0f, 160.0f});
    StartupPicture(hand, "logo-hand").raycastTarget = false;
    RectTransform& wordmark = Element(logo.gameObject(), "Wordmark", {0.5f, 0.0f}, kMiddle, {0.0f, 100.0f}, {520.0f, 180.0f});
    StartupPicture(wordmark, "wordmark").raycastTarget = false;
    auto& logoAnimation = logo.gameObject().AddComponent<LogoAnimation>();
    // A twinkle on the star over the wordmark's i, where the picture has it (0.69, 0.27 of it).
    if (FlipBookBurst* twinkle = FlipBookBurst::Build(wordmark.gameObject(), "LogoTwinkle", "twinkle", {96.0f, 96.0f}, 15)) {
        twinkle->gameObject().GetComponent<RectTransform>()->anchoredPosition = {(0.69f - 0.5f) * 520.0f, (0.5f - 0.27f) * 180.0f};
        ReleaseAtlasWith(twinkle->gameObject(), "sprites/twinkle");
        logoAnimation.twinkle = Ref<FlipBookBurst>(*twinkle);
    }
    auto& animator = logo.gameObject().AddComponent<Animator>();
    animator.SetClips(ClipSet::Load("logo"));
    animator.SetController(LoadController("controllers/logo"));
    startup.logo = Ref<LogoAnimation>(logoAnimation);

    // Tuvik's balloon over his head, shown by the prompt when the permission is not there yet and
    // fading in and out; its tick goes on to the system's question once it has faded out.
    RectTransform& balloon = Element(canvasObject, "TuvikBalloon", {0.5f, 1.0f}, kMiddle, {50.0f, -230.0f}, {560.0f, 300.0f});
    StartupPicture(balloon, "balloon");
    TranslatedBox(balloon.gameObject(), "mic_intro", kMiddle, {0.0f, 45.0f}, {480.0f, 150.0f}, 30);
    RectTransform& ok = Element(balloon.gameObject(), "Balloon", {0.5f, 0.0f}, kMiddle, {60.0f, 72.0f}, {104.0f, 104.0f});
    StartupPicture(ok, "balloon-button");
    // A hand under the button points up at it, bobbing, while the balloon is there.
    RectTransform& pointer =
        Element(balloon.gameObject(), "PointingHand", {0.5f, 0.0f}, {0.5f, 1.0f}, {60.0f, 22.0f}, {100.0f, 130.0f});
    StartupPicture(pointer, "pointing-hand").raycastTarget = false;
    pointer.gameObject().AddComponent<PositionAxisTween>({.settings = [](PositionAxisTween& t) {
        t.From = {60.0f, 8.0f, 0.0f};
        t.To = {60.0f, 22.0f, 0.0f};
        t.UseXAxis = t.UseZAxis = false;
        t.YDuration = 0.45f;
        t.YEase = EaseInOutSine;
        t.YLoop = LoopType::PingPong;
        t.AutoStart = true;
    }});
    auto& balloonFade = FadingPanel::AddTo(balloon.gameObject(), 0.3f);
    ok.gameObject().AddComponent<Button>().onClick.AddListener(&balloonFade, &FadingPanel::Close);

    GameObject& introObject = scene.CreateObject("Intro");
    auto& prompt = introObject.AddComponent<UIMicrophoneIntro>(
        {.settings = [&](UIMicrophoneIntro& p) { p.tuvikBalloon = Ref<GameObject>(balloon.gameObject()); }});
    balloonFade.Closed.AddListener(&prompt, &UIMicrophoneIntro::closeTuvikBalloon);
    auto& intro = introObject.AddComponent<Intro>(
        {.settings = [&](Intro& i) { i.microIntro = Ref<UIMicrophoneIntro>(prompt); }});
    logoAnimation.AnimationEnded.AddListener(&intro, &Intro::LoadData);
    startup.intro = Ref<Intro>(intro);
    startup.prompt = Ref<UIMicrophoneIntro>(prompt);

    // The bar of the main scene's load, near the bottom.
    constexpr float kBar = 420.0f;
    RectTransform& bar = Element(canvasObject, "LoadProgress", {0.5f, 0.0f}, kMiddle, {0.0f, 120.0f}, {kBar, 36.0f});
    RectTransform& track = Element(bar.gameObject(), "LoadTrack", kMiddle, kMiddle, {0.0f, 0.0f}, {kBar, 36.0f});
    StartupPicture(track, "progress-back");
    RectTransform& fill = Element(bar.gameObject(), "LoadFill", {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {0.0f, 36.0f});
    StartupPicture(fill, "progress-fill");
    RectTransform& percentBox =
        Element(bar.gameObject(), "LoadPercent", {0.5f, 1.0f}, kMiddle, {0.0f, 26.0f}, {200.0f, 40.0f});
    Text& percentText = percentBox.gameObject().AddComponent<Text>();
    percentText.fontSize = 30;
    percentText.raycastTarget = false;
    constexpr float kSlide = 0.3f;  // seconds the bar, and its count, take to each new progress
    auto& percent = percentBox.gameObject().AddComponent<UINumberTween>({.settings = [&](UINumberTween& t) {
        t.StringFormat = "{0}%";
        t.ForceInteger = true;
        t.Duration = kSlide;
        t.Ease = EaseOutQuad;
    }});
    auto& slider = bar.gameObject().AddComponent<Slider>({.settings = [](Slider& s) { s.interactable = false; }});
    auto& slide = bar.gameObject().AddComponent<UISliderToTween>({.settings = [](UISliderToTween& t) {
        t.Duration = kSlide;
        t.Ease = EaseOutQuad;
    }});
    bar.gameObject().AddComponent<LoadProgressBar>({.settings = [&](LoadProgressBar& b) {
        b.intro = Ref<Intro>(intro);
        b.slider = Ref<Slider>(slider);
        b.slide = Ref<UISliderToTween>(slide);
        b.percent = Ref<UINumberTween>(percent);
    }});
    bar.gameObject().AddComponent<SliderFill>({.settings = [&](SliderFill& f) {
        f.slider = Ref<Slider>(slider);
        f.fill = Ref<RectTransform>(fill);
        f.width = kBar;
    }});
    intro.loadBar = Ref<Slider>(slider);
    return startup;
}

}  // namespace tuvik
