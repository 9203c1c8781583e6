#include "mainscreen/Main.h"

#include <algorithm>

#include "SoundManager/SoundBank.h"
#include "activities/PianoKey.h"
#include "ads/SAdsManager.h"
#include "character/AnimationCtrl.h"
#include "mainscreen/CheckParental.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Controls.h"
#include "startup/SSaveLoad.h"
#include "tweens/UIPositionTween.h"
#include "ui/FadingPanel.h"
#include "voice/TalkListen.h"
#include "voice/UIMicrophoneMain.h"

namespace tuvik {
namespace {

bool KeyboardMode(UIModes mode) {
    return mode == UIModes::UIMODE_PIANO || mode == UIModes::UIMODE_TROMPETA || mode == UIModes::UIMODE_GUITARRA;
}
bool PercussionMode(UIModes mode) { return mode == UIModes::UIMODE_PLATILLOS || mode == UIModes::UIMODE_TAMBOR; }

bool IsOpen(const Ref<FadingPanel>& screen) { return screen && screen->IsOpen(); }
void Open(const Ref<FadingPanel>& screen) {
    if (FadingPanel* s = screen.get()) s->Open();
}
void Close(const Ref<FadingPanel>& screen) {
    if (FadingPanel* s = screen.get()) s->Close();
}
// A slide that turns a panel back first stops the one under way: that one would go on moving the
// panel and, at its end, report a slide that is over (the cards' deal of a visit already left).
void Slide(const Ref<UIPositionTween>& panel, bool in) {
    UIPositionTween* tween = panel.get();
    if (!tween) return;
    if (tween->Played != in) TweenSystem::Of(tween->engine()).Stop(tween->gameObject());
    if (in)
        tween->PlayTween(false);
    else
        tween->ReverseTween(false);
}
void Show(const Ref<UIPositionTween>& panel) { Slide(panel, true); }
void Hide(const Ref<UIPositionTween>& panel) { Slide(panel, false); }
AnimationCtrl* Character() { return AnimationCtrl::instance.get(); }

// Only an https page or a store's own page leaves the app, and only as one unbroken address: a
// setting that holds anything else (a file, a script, a command line) is refused.
bool OpenableAddress(const std::string& address) {
    static constexpr std::string_view kSchemes[] = {"https://", "market://", "itms-apps://"};
    const bool scheme = std::any_of(std::begin(kSchemes), std::end(kSchemes), [&](std::string_view s) {
        return address.size() > s.size() && address.compare(0, s.size(), s) == 0;
    });
    const bool unbroken = std::none_of(address.begin(), address.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
    return scheme && unbroken;
}

}  // namespace

const char* Main::ModeName(UIModes mode) {
    static constexpr const char* kNames[] = {"home", "piano", "trumpet", "cymbals", "guitar", "drum", "animals", "dances"};
    const int at = static_cast<int>(mode);
    return at >= 0 && at < 8 ? kNames[at] : "none";
}

void Main::Start() {
    if (SAdsManager* ads = SAdsManager::instance.get()) {
        ads->LoadBanner();
        ads->LoadInterstitial();
        ads->m_InterstitialClose.AddListener(this, &Main::ClosedInterstitial);
    }
    ShowBanner();
    SetUIMode(UIModes::UIMODE_DEFAULT);
    // Without the permission the microphone button comes in, for another try; with it the
    // listener is switched on.
    if (UIMicrophoneMain* button = microphone.get())
        button->checkButtonMicrophoneShow(TalkListen::instance, blockScreen);
}

void Main::Update() {
    if (InputSystem::Of(engine()).GetKeyDown("escape")) Back();
}

// ---- the menu and the instrument bar -------------------------------------------------------

void Main::MenuPick(UIModes mode) {
    AdsUIMode_ = mode;
    awaitingClose_ = true;
    HideBanner();
    ShowInterstitial();
}

void Main::MainMenu(bool value) {
    if (value) MenuPick(UIModes::UIMODE_DEFAULT);
}

void Main::Instrument(bool value) {
    if (!value) return;
    MenuPick(UIModes::UIMODE_PIANO);
    if (Toggle* piano = DefaultInstrument.get()) piano->SetIsOnWithoutNotify(true);
}

void Main::Animals(bool value) {
    if (value) MenuPick(UIModes::UIMODE_ANIMALS);
}

void Main::Dance(bool value) {
    if (!value) return;
    MenuPick(UIModes::UIMODE_BAILE);
    if (Toggle* first = DefaultDance.get()) first->SetIsOnWithoutNotify(true);
}

void Main::Keyboard(bool value) {
    if (value) SetUIMode(UIModes::UIMODE_PIANO);
}
void Main::Trumpet(bool value) {
    if (value) SetUIMode(UIModes::UIMODE_TROMPETA);
}
void Main::Plates(bool value) {
    if (value) SetUIMode(UIModes::UIMODE_PLATILLOS);
}
void Main::Guitar(bool value) {
    if (value) SetUIMode(UIModes::UIMODE_GUITARRA);
}
void Main::Drum(bool value) {
    if (value) SetUIMode(UIModes::UIMODE_TAMBOR);
}

// ---- modes and panels ----------------------------------------------------------------------

void Main::SetUIMode(UIModes uiMode) {
    if (uiMode == LastUIMode_) return;
    if (auto* bank = SoundManager::SoundBank::instance.get()) bank->StopAllSounds();
    if (AnimationCtrl* character = Character()) character->SetUIMode(uiMode);

    if (KeyboardMode(LastUIMode_))
        salirDeInstrumento(uiMode);
    else if (PercussionMode(LastUIMode_))
        salirDePercusion(uiMode);
    else if (LastUIMode_ == UIModes::UIMODE_ANIMALS)
        ocultaAnimales();
    else if (LastUIMode_ == UIModes::UIMODE_BAILE)
        ocultaBailes();

    if (ToggleGroup* songs = songList.get()) songs->SetAllTogglesOff(true);

    switch (uiMode) {
        case UIModes::UIMODE_DEFAULT: ocultaTodo(); break;
        case UIModes::UIMODE_PIANO:
        case UIModes::UIMODE_TROMPETA:
        case UIModes::UIMODE_GUITARRA:
            PianoKey::Instrument = uiMode == UIModes::UIMODE_PIANO      ? PianoKey::KEY_PIANO
                                   : uiMode == UIModes::UIMODE_TROMPETA ? PianoKey::KEY_TROMPETA
                                                                        : PianoKey::KEY_GUITARRA;
            if (!KeyboardMode(LastUIMode_)) {
                muestraPiano();
                muestraNumeros();
                muestraInstrumentos();
            }
            break;
        case UIModes::UIMODE_PLATILLOS:
        case UIModes::UIMODE_TAMBOR:
            PianoKey::Instrument =
                uiMode == UIModes::UIMODE_PLATILLOS ? PianoKey::KEY_PLATILLOS : PianoKey::KEY_TAMBOR;
            if (!PercussionMode(LastUIMode_)) {
                muestraPercusion();
                muestraInstrumentos();
            }
            break;
        case UIModes::UIMODE_ANIMALS:
            // The cards come once the instrument in his hands has been put down.
            if (KeyboardMode(LastUIMode_) || PercussionMode(LastUIMode_)) {
                if (AnimationCtrl* character = Character()) {
                    character->uiChanged.RemoveListener(this, &Main::muestraAnimales);
                    character->uiChanged.AddListener(this, &Main::muestraAnimales);
                }
            } else {
                muestraAnimales();
            }
            break;
        case UIModes::UIMODE_BAILE: muestraBailes(); break;
        default: break;
    }
    LastUIMode_ = uiMode;
    ModeChanged.Raise(uiMode);
}

void Main::salirDeInstrumento(UIModes uiMode) {
    if (KeyboardMode(uiMode)) return;
    ocultaPiano();
    ocultaNumeros();
    if (!PercussionMode(uiMode)) ocultaInstrumentos();
}

void Main::salirDePercusion(UIModes uiMode) {
    if (PercussionMode(uiMode)) return;
    ocultaPercusion();
    if (!KeyboardMode(uiMode)) ocultaInstrumentos();
}

void Main::ocultaTodo() {
    ocultaAnimales();
    ocultaInstrumentos();
    ocultaNumeros();
    ocultaPiano();
    ocultaPercusion();
    ocultaBailes();
}

void Main::muestraPiano() { Show(Piano); }
void Main::ocultaPiano() { Hide(Piano); }
void Main::muestraNumeros() { Show(Canciones); }
void Main::ocultaNumeros() { Hide(Canciones); }
void Main::muestraInstrumentos() { Show(Instrumentos); }
void Main::ocultaInstrumentos() { Hide(Instrumentos); }
void Main::muestraPercusion() { Show(Percusion); }
void Main::ocultaPercusion() { Hide(Percusion); }

void Main::muestraAnimales() {
    if (AnimationCtrl* character = Character()) character->uiChanged.RemoveListener(this, &Main::muestraAnimales);
    Show(Animales);
}

void Main::ocultaAnimales() {
    // A pick of the cards made before the instrument was down no longer brings them.
    if (AnimationCtrl* character = Character()) character->uiChanged.RemoveListener(this, &Main::muestraAnimales);
    Hide(Animales);
}

void Main::muestraBailes() { Show(Bailes); }

void Main::ocultaBailes() {
    if (auto* bank = SoundManager::SoundBank::instance.get()) bank->StopDanceLoop();
    Hide(Bailes);
}

// ---- touches on the body -------------------------------------------------------------------

void Main::PlayTouchEvent(TouchAnimation typeIdx) {
    AnimationCtrl* character = Character();
    if (!character) return;
    switch (typeIdx) {
        case TouchAnimation::TA_HEAD: character->PlayHeadTouch(); break;
        case TouchAnimation::TA_TOE: character->PlayToeTouch(); break;
        case TouchAnimation::TA_HAND: character->PlayHandTouch(); break;
        case TouchAnimation::TA_TORSO: character->PlayChestTouch(); break;
        default: break;
    }
}

// ---- ads -----------------------------------------------------------------------------------

void Main::ShowBanner() {
    if (SAdsManager* ads = SAdsManager::instance.get()) ads->ShowBanner();
}

void Main::HideBanner() {
    if (SAdsManager* ads = SAdsManager::instance.get()) ads->HideBanner();
}

void Main::ShowInterstitial() {
    SAdsManager* ads = SAdsManager::instance.get();
    if (ads && ads->IsInterstitialLoad())
        ads->ShowInterstitial();
    else
        ClosedInterstitial();
}

void Main::ClosedInterstitial() {
    if (SAdsManager* ads = SAdsManager::instance.get()) ads->LoadInterstitial();
    // A close that nothing waits for (a duplicate, or one with no pick behind it) applies nothing:
    // an old menu pick must never override what the child has picked since.
    if (awaitingClose_) {
        awaitingClose_ = false;
        if (IsOpen(InfoScreen)) {
            Close(InfoScreen);
            if (AnimationCtrl* character = Character()) character->BackToMainScreen();
            if (LastUIMode_ == UIModes::UIMODE_DEFAULT)
                if (TalkListen* talk = TalkListen::instance.get()) talk->EnableTalking();
        } else {
            SetUIMode(AdsUIMode_);
        }
    }
    ShowBanner();
}

// ---- the other screens ---------------------------------------------------------------------

void Main::GotoInfoScreen() {
    HideBanner();
    if (AnimationCtrl* character = Character()) character->NotInMainScreen();
    Open(InfoScreen);
    if (TalkListen* talk = TalkListen::instance.get()) talk->DisableTalking();
}

void Main::GotoParentalControl() {
    HideBanner();
    if (AnimationCtrl* character = Character()) character->NotInMainScreen();
    Open(ParentalControlPopup);
    if (::tuvik::CheckParental* gate = CheckParental.get()) gate->show();
    if (TalkListen* talk = TalkListen::instance.get()) talk->DisableTalking();
}

void Main::GotoMarketScreen() {
    HideBanner();
    if (AnimationCtrl* character = Character()) character->NotInMainScreen();
    Close(ParentalControlPopup);
    Open(MarketScreen);
}

void Main::Back() {
    if (IsOpen(ParentalControlPopup)) {
        Close(ParentalControlPopup);
        ReturnToMainScreen();
    } else if (IsOpen(MarketScreen)) {
        Close(MarketScreen);
        ReturnToMainScreen();
    } else if (IsOpen(InfoScreen)) {
        // The screen closes when the interstitial has (at once when none is ready).
        awaitingClose_ = true;
        ShowInterstitial();
    } else {
        SSaveLoad::save();
        engine().application().Quit();
    }
}

void Main::ReturnToMainScreen() {
    if (AnimationCtrl* character = Character()) character->BackToMainScreen();
    if (LastUIMode_ == UIModes::UIMODE_DEFAULT)
        if (TalkListen* talk = TalkListen::instance.get()) talk->EnableTalking();
    ShowBanner();
}

void Main::GotoApp1() { OpenStorePage(App1Address, "App1Address"); }
void Main::GotoApp2() { OpenStorePage(App2Address, "App2Address"); }

void Main::OpenStorePage(const std::string& address, const char* setting) {
    if (!OpenableAddress(address)) {
        Log::Error(std::string("Main: ") + setting +
                   " is not an https: or store address without spaces; nothing is opened");
        return;
    }
    engine().application().OpenURL(address);
}

}  // namespace tuvik
