#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"

namespace tuvik {

class CheckParental;
class FadingPanel;
class GameObject;
class Toggle;
class ToggleGroup;
class UIMicrophoneMain;
class UIPositionTween;

// The main screen: its mode, the panels each mode slides in, the touches on Tuvik's body, the three
// screens over it (information, parental gate, market), the Back key and the ads policy. A pick in
// the main menu first offers an interstitial and takes effect when it has closed; a pick in the
// instrument bar takes effect at once.
class Main : public Component {
public:
    enum class UIModes : std::int32_t {
        UIMODE_NULL = -1,
        UIMODE_DEFAULT = 0,
        UIMODE_PIANO = 1,
        UIMODE_TROMPETA = 2,
        UIMODE_PLATILLOS = 3,
        UIMODE_GUITARRA = 4,
        UIMODE_TAMBOR = 5,
        UIMODE_ANIMALS = 6,
        UIMODE_BAILE = 7,
    };
    enum class TouchAnimation : std::int32_t { TA_HEAD = 0, TA_TOE = 1, TA_HAND = 2, TA_TORSO = 3 };

    // Settings, set by the scene.
    // The screens fade in and out; one fading out counts as closed.
    Ref<FadingPanel> InfoScreen;
    Ref<FadingPanel> MarketScreen;
    Ref<FadingPanel> ParentalControlPopup;
    Ref<::tuvik::CheckParental> CheckParental;
    Ref<UIPositionTween> Instrumentos, Bailes, Canciones, Piano, Percusion, Animales;
    Ref<Toggle> DefaultInstrument;
    Ref<Toggle> DefaultDance;
    Ref<ToggleGroup> songList;
    // The store pages of the two sibling apps: an https address, or a store's own scheme.
    std::string App1Address;
    std::string App2Address;
    // The microphone button, asked to show itself when the screen opens without the permission.
    Ref<UIMicrophoneMain> microphone;
    Ref<GameObject> blockScreen;
    // Raised with each new mode, for observers.
    Notification<UIModes> ModeChanged;

    // The main menu's toggles.
    void MainMenu(bool value);
    void Instrument(bool value);
    void Animals(bool value);
    void Dance(bool value);
    // The instrument bar's toggles.
    void Keyboard(bool value);
    void Trumpet(bool value);
    void Plates(bool value);
    void Guitar(bool value);
    void Drum(bool value);

    void SetUIMode(UIModes uiMode);
    void PlayTouchEvent(TouchAnimation typeIdx);
    void GotoInfoScreen();
    void GotoParentalControl();
    void GotoMarketScreen();
    void Back();
    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    void GotoApp1();
    void GotoApp2();

    UIModes LastUIMode() const { return LastUIMode_; }
    UIModes AdsUIMode() const { return AdsUIMode_; }
    // "home", "piano", "trumpet", "cymbals", "guitar", "drum", "animals", "dances"; "none" otherwise.
    static const char* ModeName(UIModes mode);

protected:
    void Start() override;
    void Update() override;

private:
    void ClosedInterstitial();
    void salirDeInstrumento(UIModes uiMode);
    void salirDePercusion(UIModes uiMode);
    void ocultaTodo();
    void muestraPiano();
    void ocultaPiano();
    void muestraNumeros();
    void ocultaNumeros();
    void muestraInstrumentos();
    void ocultaInstrumentos();
    void muestraPercusion();
    void ocultaPercusion();
    void muestraAnimales();
    void ocultaAnimales();
    void muestraBailes();
    void ocultaBailes();
    // Back from the gate or the market screen.
    void ReturnToMainScreen();
    void MenuPick(UIModes mode);
    void OpenStorePage(const std::string& address, const char* setting);

    UIModes LastUIMode_ = UIModes::UIMODE_NULL;
    UIModes AdsUIMode_ = UIModes::UIMODE_NULL;
    // A menu pick, or Back on the information screen, waits for the interstitial's close; a close
    // with nothing waiting only reloads.
    bool awaitingClose_ = false;
};

using UIModes = Main::UIModes;

}  // namespace tuvik
