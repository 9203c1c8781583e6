#include "scenes/PlayScreen.h"

#include <array>
#include <string>

#include "SoundManager/ClipStore.h"
#include "SoundManager/UISound.h"
#include "activities/Animales.h"
#include "activities/Bailes.h"
#include "activities/Canciones.h"
#include "activities/Piano.h"
#include "activities/PianoKey.h"
#include "activities/Platillos.h"
#include "activities/SongData.h"
#include "mainscreen/CheckParental.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/PointerTarget.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/PlayMenu.h"
#include "tweens/UIPositionTween.h"
#include "tweens/UIRotationTween.h"

namespace tuvik {
namespace {

constexpr int kKeys = 8;
constexpr int kPads = 4;
constexpr int kSongs = 4;
constexpr int kDances = 4;
constexpr float kSlide = 0.35f;  // seconds a panel takes to slide in or out
constexpr float kTurn = 0.18f;   // seconds each half of a card's turn takes

std::shared_ptr<const Sprite> SpriteNamed(std::string name) { return std::make_shared<const Sprite>(Sprite{std::move(name)}); }

// An element of `parent`, its pivot at `position` from the anchor point (both fractions of the
// parent), `size` units.
RectTransform& Element(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pivot,
                       glm::vec2 position, glm::vec2 size) {
    GameObject& object = parent.scene().CreateObject(name, &parent);
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = anchor;
    rect.pivot = pivot;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return rect;
}

Image& Picture(GameObject& object, const std::string& sprite) {
    auto& image = object.AddComponent<Image>();
    image.sprite = SpriteNamed(sprite);
    return image;
}

// A text over the whole of `parent` less `margin` a side, its middle `lift` units up.
Text& Label(GameObject& parent, const std::string& name, int fontSize, glm::vec2 margin = {0, 0}, float lift = 0) {
    RectTransform& rect = Element(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, lift}, -2.0f * margin);
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {1.0f, 1.0f};
    auto& text = rect.gameObject().AddComponent<Text>();
    text.fontSize = fontSize;
    text.raycastTarget = false;  // the button under it takes the touch
    return text;
}

// A panel that slides between `out` (off the screen) and `in`, starting out.
UIPositionTween& Slide(RectTransform& panel, glm::vec2 out, glm::vec2 in) {
    panel.anchoredPosition = out;
    return panel.gameObject().AddComponent<UIPositionTween>({.settings = [&](UIPositionTween& t) {
        t.From = out;
        t.To = in;
        t.Duration = kSlide;
        t.Ease = EaseOutBack;
    }});
}

// A bottom panel's background and its slide up from below the screen.
RectTransform& BottomPanel(GameObject& canvas, const std::string& name, glm::vec2 size, Ref<UIPositionTween>& slide) {
    RectTransform& panel = Element(canvas, name, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 0}, size);
    Picture(panel.gameObject(), "sprites/menu/panel");
    slide = Ref<UIPositionTween>(Slide(panel, {0.0f, -size.y - 40.0f}, {0.0f, 14.0f}));
    return panel;
}

// A column of round controls at one side of the screen, sliding in from beyond that side.
RectTransform& SideColumn(GameObject& canvas, const std::string& name, float side, glm::vec2 size,
                          Ref<UIPositionTween>& slide) {
    RectTransform& column = Element(canvas, name, {side, 0.56f}, {side, 0.5f}, {0, 0}, size);
    const float away = side == 0.0f ? -1.0f : 1.0f;
    slide = Ref<UIPositionTween>(Slide(column, {away * (size.x + 40.0f), 0.0f}, {-away * 10.0f, 0.0f}));
    return column;
}

// Toggles show their "-on" picture while on.
class ToggleLook : public Component {
public:
    Ref<Toggle> toggle;
    Ref<Image> image;
    std::shared_ptr<const Sprite> off, on;

protected:
    void Update() override {
        if (Toggle* t = toggle.get())
            if (Image* i = image.get()) i->sprite = t->isOn() ? on : off;
    }
};

// A key or pad: its picture, its player and its note for each instrument.
PianoKey& Key(RectTransform& rect, const std::string& rest, const std::string& pressed,
              const std::vector<std::string>& clips, bool percussion) {
    GameObject& object = rect.gameObject();
    Image& image = Picture(object, rest);
    object.AddComponent<PointerTarget>().layer = PointerTarget::Layer::UI;
    auto& player = object.AddComponent<AudioSource>();
    return object.AddComponent<PianoKey>({.settings = [&](PianoKey& k) {
        k.target = Ref<Image>(image);
        k.UnpressedSprite = SpriteNamed(rest);
        k.PressedSprite = SpriteNamed(pressed);
        k.isPercusion = percussion;
        k.audioTarget = Ref<AudioSource>(player);
        for (const std::string& clip : clips) k.Sounds.push_back(SoundManager::ClipStore::Get(clip));
    }});
}

Button& RoundButton(GameObject& parent, const std::string& name, const std::string& sprite, glm::vec2 anchor,
                    glm::vec2 position, float size) {
    RectTransform& rect = Element(parent, name, anchor, {0.5f, 0.5f}, position, {size, size});
    Picture(rect.gameObject(), sprite);
    return rect.gameObject().AddComponent<Button>();
}

}  // namespace

PlayScreen BuildPlayScreen(Scene& scene, const Ref<SoundManager::UISound>& danceLoop) {
    PlayScreen screen;
    GameObject& canvasObject = scene.CreateObject("PlayCanvas");
    canvasObject.AddComponent<RectTransform>();
    canvasObject.AddComponent<Canvas>().matchWidthOrHeight = 0.5f;
    PlayMenu& menu = canvasObject.AddComponent<PlayMenu>({.settings = [&](PlayMenu& m) { m.danceLoop = danceLoop; }});
    screen.menu = Ref<PlayMenu>(menu);

    // The menu: a button per mode along the top, and the gate's padlock under its right end.
    static constexpr std::array<UIModes, 8> kModeValues{
        UIModes::UIMODE_DEFAULT, UIModes::UIMODE_PIANO, UIModes::UIMODE_TROMPETA, UIModes::UIMODE_PLATILLOS,
        UIModes::UIMODE_GUITARRA, UIModes::UIMODE_TAMBOR, UIModes::UIMODE_ANIMALS, UIModes::UIMODE_BAILE};
    for (std::size_t i = 0; i < kModeValues.size(); ++i) {
        const std::string mode = PlayMenu::ModeName(kModeValues[i]);
        Button& button = RoundButton(canvasObject, "Mode-" + mode, "sprites/menu/mode-" + mode, {0.5f, 1.0f},
                                     {(static_cast<float>(i) - 3.5f) * 86.0f, -56.0f}, 80.0f);
        button.onClick.AddListener(&menu, &PlayMenu::SetUIMode, kModeValues[i]);
    }
    RoundButton(canvasObject, "Gate", "sprites/menu/gate-button", {1.0f, 1.0f}, {-50.0f, -146.0f}, 72.0f)
        .onClick.AddListener(&menu, &PlayMenu::GotoParentalControl);

    // The keyboard: eight keys C4 to C5, each with its piano, trumpet and guitar note.
    RectTransform& keyboard = BottomPanel(canvasObject, "Keyboard", {712.0f, 290.0f}, menu.Piano);
    auto& piano = keyboard.gameObject().AddComponent<Piano>();
    for (int i = 0; i < kKeys; ++i) {
        const std::string n = std::to_string(i);
        RectTransform& rect = Element(keyboard.gameObject(), "Key" + n, {0.5f, 0.5f}, {0.5f, 0.5f},
                                      {(static_cast<float>(i) - 3.5f) * 87.0f, 0.0f}, {84.0f, 262.0f});
        piano.pianoKeys.emplace_back(Key(rect, "sprites/keys/key" + n, "sprites/keys/key" + n + "-pressed",
                                         {"clips/keys/piano/" + n, "clips/keys/trumpet/" + n, "clips/keys/guitar/" + n},
                                         false));
    }
    piano.songs = SongData::LoadList("songs/list", kKeys);

    // The percussion pads: cymbals and drum sounds on four pads.
    RectTransform& pads = BottomPanel(canvasObject, "Percussion", {712.0f, 200.0f}, menu.Percusion);
    pads.gameObject().AddComponent<Platillos>();
    for (int i = 0; i < kPads; ++i) {
        const std::string n = std::to_string(i);
        RectTransform& rect = Element(pads.gameObject(), "Pad" + n, {0.5f, 0.5f}, {0.5f, 0.5f},
                                      {(static_cast<float>(i) - 1.5f) * 172.0f, 0.0f}, {166.0f, 166.0f});
        Key(rect, "sprites/keys/pad" + n, "sprites/keys/pad" + n + "-pressed",
            {"clips/pads/cymbals/" + n, "clips/pads/drum/" + n}, true);
    }

    // The instrument bar down the left side.
    RectTransform& bar = SideColumn(canvasObject, "Instruments", 0.0f, {104.0f, 520.0f}, menu.Instrumentos);
    for (std::size_t i = 1; i <= 5; ++i) {
        const std::string instrument = PlayMenu::ModeName(kModeValues[i]);
        Button& button = RoundButton(bar.gameObject(), "Instrument-" + instrument, "sprites/menu/mode-" + instrument,
                                     {0.5f, 1.0f},
                                     {0.0f, -52.0f - static_cast<float>(i - 1) * 104.0f}, 96.0f);
        button.onClick.AddListener(&menu, &PlayMenu::SetUIMode, kModeValues[i]);
    }

    // The song list down the right side: at most one song on, which the keyboard plays by itself.
    RectTransform& songs = SideColumn(canvasObject, "Songs", 1.0f, {112.0f, 440.0f}, menu.Canciones);
    auto& group = songs.gameObject().AddComponent<ToggleGroup>();
    group.allowSwitchOff = true;
    menu.songList = Ref<ToggleGroup>(group);
    auto& canciones = songs.gameObject().AddComponent<Canciones>();
    canciones.onSongSelected.AddListener(&piano, &Piano::PlaySong);
    for (int i = 0; i < kSongs; ++i) {
        const std::string n = std::to_string(i);
        RectTransform& rect = Element(songs.gameObject(), "Song" + n, {0.5f, 1.0f}, {0.5f, 0.5f},
                                      {0.0f, -55.0f - static_cast<float>(i) * 110.0f}, {104.0f, 104.0f});
        Image& image = Picture(rect.gameObject(), "sprites/menu/song" + n);
        auto& toggle = rect.gameObject().AddComponent<Toggle>();
        toggle.SetGroup(&group);
        toggle.onValueChanged.AddListener(&canciones, &Canciones::ToggleChange);
        canciones.toggleList.emplace_back(toggle);
        rect.gameObject().AddComponent<ToggleLook>({.settings = [&](ToggleLook& look) {
            look.toggle = Ref<Toggle>(toggle);
            look.image = Ref<Image>(image);
            look.off = SpriteNamed("sprites/menu/song" + n);
            look.on = SpriteNamed("sprites/menu/song" + n + "-on");
        }});
    }

    // The dance list. The first call the dances panel gets is swallowed; the scene makes it, so
    // that the child's first pick dances.
    RectTransform& dances = BottomPanel(canvasObject, "Dances", {712.0f, 176.0f}, menu.Bailes);
    auto& bailes = dances.gameObject().AddComponent<Bailes>();
    bailes.SetDance(0);
    for (int i = 0; i < kDances; ++i) {
        const std::string n = std::to_string(i);
        RoundButton(dances.gameObject(), "Dance" + n, "sprites/menu/dance" + n, {0.5f, 0.5f},
                    {(static_cast<float>(i) - 1.5f) * 172.0f, 0.0f}, 140.0f)
            .onClick.AddListener(&bailes, &Bailes::SetDance, i);
    }

    // The animal cards: each a button whose back turns away, then its face turns into view.
    RectTransform& cards = BottomPanel(canvasObject, "Animals", {712.0f, 300.0f}, menu.Animales);
    auto& game = cards.gameObject().AddComponent<Animales>();
    for (const char* animal : {"dog", "cat", "cow", "pig", "sheep", "horse", "duck", "rooster"})
        game.AnimalsImg.push_back(SpriteNamed(std::string("sprites/animals/") + animal));
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        RectTransform& card = Element(cards.gameObject(), "Card" + n, {0.5f, 0.5f}, {0.5f, 0.5f},
                                      {(static_cast<float>(i) - 1.0f) * 212.0f - 40.0f, 0.0f}, {190.0f, 266.0f});
        auto& button = card.gameObject().AddComponent<Button>();
        button.onClick.AddListener(&game, &Animales::CardClicked, i);
        game.Buttons.emplace_back(button);

        RectTransform& face = Element(card.gameObject(), "Face" + n, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {190.0f, 266.0f});
        Picture(face.gameObject(), "sprites/menu/card-face");
        RectTransform& animal = Element(face.gameObject(), "Animal" + n, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {150.0f, 150.0f});
        Image& picture = animal.gameObject().AddComponent<Image>();
        picture.raycastTarget = false;
        game.AnimalsCards.emplace_back(picture);
        game.FaceSideCard.emplace_back(face.gameObject());
        auto& faceTurn = face.gameObject().AddComponent<UIRotationTween>({.settings = [](UIRotationTween& t) {
            t.UseLocalRotation = true;
            t.From = {0.0f, 90.0f, 0.0f};
            t.Duration = kTurn;
            t.Ease = EaseOutQuad;
        }});

        RectTransform& back = Element(card.gameObject(), "Back" + n, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {190.0f, 266.0f});
        Picture(back.gameObject(), "sprites/menu/card-back");
        auto& backTurn = back.gameObject().AddComponent<UIRotationTween>({.settings = [](UIRotationTween& t) {
            t.UseLocalRotation = true;
            t.To = {0.0f, 90.0f, 0.0f};
            t.Duration = kTurn;
            t.Ease = EaseInQuad;
        }});
        backTurn.OnCompleted.AddListener(&faceTurn, &UIRotationTween::PlayTween, true);
        game.BackSideCardTween.emplace_back(backTurn);
    }
    RoundButton(cards.gameObject(), "Replay", "sprites/menu/replay", {1.0f, 0.5f}, {-54.0f, 0.0f}, 88.0f)
        .onClick.AddListener(&game, &Animales::Replay);
    // The first game starts when the cards have slid in.
    if (UIPositionTween* slide = menu.Animales.get()) slide->OnCompleted.AddListener(&game, &Animales::NewGame);
    screen.cards = Ref<Animales>(game);

    // The parental gate's popup over everything: a question and three answers.
    GameObject& gateCanvas = scene.CreateObject("GateCanvas");
    gateCanvas.AddComponent<RectTransform>();
    auto& gateLayer = gateCanvas.AddComponent<Canvas>();
    gateLayer.matchWidthOrHeight = 0.5f;
    gateLayer.sortingOrder = 10;
    RectTransform& popup = Element(gateCanvas, "ParentalControlPopup", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {560.0f, 400.0f});
    Picture(popup.gameObject(), "sprites/menu/gate-popup");
    auto& gate = popup.gameObject().AddComponent<CheckParental>();
    Text& question = Label(popup.gameObject(), "Question", 72, {40.0f, 120.0f}, 90.0f);
    gate.textResult = Ref<Text>(question);
    for (int i = 0; i < 3; ++i) {
        Button& answer = RoundButton(popup.gameObject(), "Answer" + std::to_string(i), "sprites/menu/answer",
                                     {0.5f, 0.5f}, {(static_cast<float>(i) - 1.0f) * 160.0f, -80.0f}, 140.0f);
        answer.onClick.AddListener(&gate, &CheckParental::checkParentalAnswer, i);
        gate.answers[static_cast<std::size_t>(i)] = Ref<Text>(Label(answer.gameObject(), "Number", 60));
    }
    RoundButton(popup.gameObject(), "GateClose", "sprites/menu/close", {1.0f, 1.0f}, {-24.0f, -24.0f}, 64.0f)
        .onClick.AddListener(&menu, &PlayMenu::CloseParentalControl);
    menu.gate = Ref<CheckParental>(gate);
    screen.gate = Ref<CheckParental>(gate);
    screen.piano = Ref<Piano>(piano);
    return screen;
}

}  // namespace tuvik
