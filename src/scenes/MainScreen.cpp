#include "scenes/MainScreen.h"
#include "scenes/SceneParts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "SoundManager/UISound.h"
#include "activities/Animales.h"
#include "activities/Bailes.h"
#include "activities/Canciones.h"
#include "activities/Piano.h"
#include "activities/PianoKey.h"
#include "activities/Platillos.h"
#include "activities/SongData.h"
#include "character/AnimationCtrl.h"
#include "localisation/TranslatedComponents.h"
#include "mainscreen/CheckParental.h"
#include "mainscreen/Main.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/PointerTarget.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/render/Texture.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprites.h"
#include "platform/ui/Text.h"
#include "sprites/FlipBookBurst.h"
#include "tweens/RotationAxisTween.h"
#include "tweens/ScaleAxisTween.h"
#include "tweens/UIColorTween.h"
#include "tweens/UIPositionTween.h"
#include "tweens/UIRotationTween.h"
#include "tweens/UISliderTween.h"
#include "tweens/UISpriteTween.h"
#include "tweens/UIUVPositionTween.h"
#include "ui/FadingPanel.h"
#include "ui/ImageLerp.h"
#include "ui/SimpleSnapScroll.h"
#include "ui/SliderFill.h"
#include "ui/SliderLerp.h"
#include "ui/SnapListView.h"
#include "ui/UITransform.h"
#include "voice/UIMicrophoneMain.h"
#include "voice/UIVoiceLevel.h"

namespace tuvik {
namespace {

constexpr int kKeys = 8;
constexpr int kPads = 4;
constexpr int kSongs = 4;
constexpr int kDances = 4;
constexpr float kSlide = 0.35f;  // seconds a panel takes to slide in or out
constexpr float kTurn = 0.18f;   // seconds each half of a card's turn takes
constexpr float kSparkleRate = 15;  // a right answer's sparkles: their ten frames in two thirds of a second
constexpr float kFade = 0.25f;   // seconds a screen over the main screen takes to fade in or out
constexpr float kFlash = 0.12f;  // seconds a pressed key takes to light up, and again to go back

// The colours of the keys' and the pads' pictures, 0xRRGGBB, that a press lights them in.
constexpr std::uint32_t kKeyColours[kKeys] = {0xFF5A5F, 0xFF9F1C, 0xFFD23F, 0x5BD15B,
                                              0x2EC4B6, 0x3A86FF, 0x8E5CF7, 0xFF70A6};
constexpr std::uint32_t kPadColours[kPads] = {0xFF5A5F, 0x3A86FF, 0x5BD15B, 0xFF9F1C};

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

// A bottom panel's background and its slide up from below the screen, far enough for what stands
// `above` its top to go too.
RectTransform& BottomPanel(GameObject& canvas, const std::string& name, glm::vec2 size, Ref<UIPositionTween>& slide,
                           float above = 0) {
    RectTransform& panel = Element(canvas, name, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 0}, size);
    Picture(panel.gameObject(), "sprites/menu/panel");
    slide = Ref<UIPositionTween>(Slide(panel, {0.0f, -size.y - above - 40.0f}, {0.0f, 14.0f}));
    return panel;
}

constexpr float kTopRow = 240.0f;        // the banner and the top row of buttons, from the top
constexpr float kBottomPanels = 320.0f;  // the tallest bottom panel and its margin
constexpr float kWidestPanel = 712.0f;

// Keeps a side column clear of the top row, and of the bottom panels where it would stand over
// them (a narrow screen), shrinking it on a short screen (a landscape window). The column's slide
// moves it sideways only, so its height on the screen is set by its anchors and its scale.
class ColumnFit : public Component {
public:
    Ref<RectTransform> column;

protected:
    void Update() override {
        RectTransform* rect = column.get();
        if (!rect) return;
        const glm::vec2 canvas = rect->parentRect().size;
        if (!(canvas.y > 0)) return;
        const float height = rect->sizeDelta.y, width = rect->sizeDelta.x;
        const float bottom = canvas.x >= kWidestPanel + 2.0f * (width + 20.0f) ? 20.0f : kBottomPanels;
        const float room = canvas.y - kTopRow - bottom;
        const float scale = room > 0 ? std::min(1.0f, room / height) : 0.0f;
        rect->gameObject().transform().localScale = {scale, scale, 1.0f};
        const float middle = (bottom + std::max(room, 0.0f) * 0.5f) / canvas.y;
        rect->anchorMin.y = rect->anchorMax.y = middle;
    }
};

// A column of round controls at one side of the screen, sliding in from beyond that side.
RectTransform& SideColumn(GameObject& canvas, const std::string& name, float side, glm::vec2 size,
                          Ref<UIPositionTween>& slide) {
    RectTransform& column = Element(canvas, name, {side, 0.56f}, {side, 0.5f}, {0, 0}, size);
    const float away = side == 0.0f ? -1.0f : 1.0f;
    slide = Ref<UIPositionTween>(Slide(column, {away * (size.x + 40.0f), 0.0f}, {-away * 10.0f, 0.0f}));
    column.gameObject().AddComponent<ColumnFit>({.settings = [&](ColumnFit& f) { f.column = Ref<RectTransform>(column); }});
    return column;
}

// Toggles show their "-on" picture while on. One with a cycle plays it while off instead of its
// plain picture, and stops it (back on its first picture) when switched on.
class ToggleLook : public Component {
public:
    Ref<Toggle> toggle;
    Ref<Image> image;
    std::shared_ptr<const Sprite> off, on;
    Ref<UISpriteTween> cycle;

protected:
    void Update() override {
        Toggle* t = toggle.get();
        Image* i = image.get();
        if (!t || !i) return;
        UISpriteTween* c = cycle.get();
        if (c) c->SetEnabled(!t->isOn());
        if (t->isOn())
            i->SetSprite(on);
        else if (!c)
            i->SetSprite(off);
    }
};

// A key or pad: its picture, its player, its note for each instrument, its dip under the finger,
// and its flash: a press tints the picture with its own colour, which deepens it, and back.
PianoKey& Key(RectTransform& rect, const std::string& rest, const std::string& pressed,
              const std::vector<std::string>& clips, bool percussion, std::uint32_t colour) {
    GameObject& object = rect.gameObject();
    Image& image = Picture(object, rest);
    object.AddComponent<PointerTarget>().layer = PointerTarget::Layer::UI;
    auto& player = object.AddComponent<AudioSource>();
    // Grown by more than it dips, the held key still covers its resting place: a finger near its top
    // edge stays on it.
    auto& dip = object.AddComponent<UITransform>({.settings = [&](UITransform& t) {
        t.PositionDelta = {0.0f, -0.02f * rect.sizeDelta.y};
        t.ScaleDelta = {1.06f, 1.06f};
    }});
    auto& flash = object.AddComponent<UIColorTween>({.settings = [&](UIColorTween& t) {
        t.From = glm::vec4(1.0f);
        t.To = {static_cast<float>(colour >> 16) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                static_cast<float>(colour & 0xFF) / 255.0f, 1.0f};
        t.Duration = kFlash;
        t.Ease = EaseOutQuad;
    }});
    flash.OnCompleted.AddListener(&flash, &UIColorTween::ReverseTween);
    return object.AddComponent<PianoKey>({.settings = [&](PianoKey& k) {
        k.target = Ref<Image>(image);
        k.dip = Ref<UITransform>(dip);
        k.flash = Ref<UIColorTween>(flash);
        k.UnpressedSprite = SpriteNamed(rest);
        k.PressedSprite = SpriteNamed(pressed);
        k.isPercusion = percussion;
        k.audioTarget = Ref<AudioSource>(player);
        k.Sounds = clips;
    }});
}

Button& RoundButton(GameObject& parent, const std::string& name, const std::string& sprite, glm::vec2 anchor,
                    glm::vec2 position, float size) {
    RectTransform& rect = Element(parent, name, anchor, {0.5f, 0.5f}, position, {size, size});
    Picture(rect.gameObject(), sprite);
    return rect.gameObject().AddComponent<Button>();
}


// A round toggle that shows its "-on" picture while on.
Toggle& RoundToggle(GameObject& parent, const std::string& name, const std::string& sprite, glm::vec2 anchor,
                    glm::vec2 position, float size, ToggleGroup& group) {
    RectTransform& rect = Element(parent, name, anchor, {0.5f, 0.5f}, position, {size, size});
    Image& image = Picture(rect.gameObject(), sprite);
    auto& toggle = rect.gameObject().AddComponent<Toggle>();
    toggle.SetGroup(&group);
    rect.gameObject().AddComponent<ToggleLook>({.settings = [&](ToggleLook& look) {
        look.toggle = Ref<Toggle>(toggle);
        look.image = Ref<Image>(image);
        look.off = SpriteNamed(sprite);
        look.on = SpriteNamed(sprite + "-on");
    }});
    return toggle;
}

// Raises switchedOn when its toggle is switched on: a dance control passes its number on.
class WhenSwitchedOn : public Component {
public:
    Notification<> switchedOn;
    void Changed(bool on) {
        if (on) switchedOn.Raise();
    }
};

// The dance on rocks from side to side while he dances it, and stands upright again when he stops
// or another is picked.
class DanceRock : public Component {
public:
    Ref<Toggle> toggle;
    Ref<RotationAxisTween> rock;  // disabled while still: its enable starts it

protected:
    void Update() override {
        const Toggle* t = toggle.get();
        RotationAxisTween* r = rock.get();
        if (!t || !r) return;
        const AnimationCtrl* character = AnimationCtrl::instance.get();
        const bool dancing = t->isOn() && character && character->_uiMode() == UIModes::UIMODE_BAILE &&
                             !character->dropping();
        if (dancing == r->enabled()) return;
        r->SetEnabled(dancing);
        if (!dancing) gameObject().transform().localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
};

// A button that pulses, inviting a touch, from Begin until it is pressed or its mode is left.
class Invite : public Component {
public:
    Ref<ScaleAxisTween> pulse;  // disabled while still
    UIModes mode = UIModes::UIMODE_NULL;

    void Begin() {
        ScaleAxisTween* p = pulse.get();
        if (!p || p->enabled()) return;
        p->SetEnabled(true);
        p->PlayTween();
    }
    void End() {
        ScaleAxisTween* p = pulse.get();
        if (!p || !p->enabled()) return;
        p->SetEnabled(false);
        p->gameObject().transform().localScale = glm::vec3(1.0f);
    }
    void ModeChanged(UIModes now) {
        if (now != mode) End();
    }
};

// The card game's stars: each right answer fills the bar by a third; the third star bursts the
// sparkles over it and the bar empties for the next three. They are kept when the child leaves
// the cards: stars won stay won.
class StarBar : public Component {
public:
    static constexpr int kStars = 3;
    Ref<SliderLerp> lerp;
    Ref<Slider> slider;
    Ref<FlipBookBurst> sparkles;

    void Won() {
        won_ = std::min(won_ + 1, kStars);
        if (SliderLerp* l = lerp.get()) l->init(static_cast<float>(won_) / kStars);
    }
    // The end of each fill.
    void Filled() {
        if (won_ < kStars) return;
        won_ = 0;
        if (FlipBookBurst* s = sparkles.get()) s->Play();
        if (Slider* s = slider.get()) s->SetValue(0);
    }

private:
    int won_ = 0;
};

// The bar over the keyboard of a song playing itself: it fills over the song's length, from empty
// at the start of each round, and hides when no song plays.
class SongProgress : public Component {
public:
    Ref<Piano> piano;
    Ref<UISliderTween> fill;  // on the bar

    void Selected(int song) {
        if (UISliderTween* f = fill.get(); f && song < 0) f->gameObject().SetActive(false);
    }
    void Fired(const PianoSongCommand& command) {
        const Piano* p = piano.get();
        UISliderTween* f = fill.get();
        if (command.index != 0 || !p || !f) return;
        f->gameObject().SetActive(true);
        // A disable drops the pass under way, and the enable puts the bar back at the start.
        f->SetEnabled(false);
        f->StartValue = 0;
        f->SetEnabled(true);
        const SongData& song = *p->songs[static_cast<std::size_t>(command.song)];
        f->Duration = static_cast<float>(song.KeyCommands.back().timeStamp / 120.0);
        f->PlayTween(1);
    }
};

// A text that follows the app's language.
Text& Translated(GameObject& parent, const std::string& name, const std::string& stringId, int fontSize,
                 glm::vec2 margin = {0, 0}, float lift = 0) {
    Text& text = Label(parent, name, fontSize, margin, lift);
    text.gameObject().AddComponent<TrText>({.settings = [&](TrText& t) { t.stringId = stringId; }});
    return text;
}

std::shared_ptr<const Texture> White() {
    auto texture = std::make_shared<Texture>();
    texture->name = "white";
    texture->width = texture->height = 1;
    texture->pixels = {255, 255, 255, 255};
    return texture;
}

// A screen over everything: a canvas of its own whose whole area dims the main screen and takes
// every touch, so that nothing behind reacts while it is open.
GameObject& ModalScreen(Scene& scene, const std::string& name, int order) {
    GameObject& canvasObject = scene.CreateObject(name + "Canvas");
    canvasObject.AddComponent<RectTransform>();
    auto& canvas = canvasObject.AddComponent<Canvas>();
    canvas.matchWidthOrHeight = 0.5f;
    canvas.sortingOrder = order;
    RectTransform& screen = Element(canvasObject, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    screen.anchorMin = {0, 0};
    screen.anchorMax = {1, 1};
    auto& dim = screen.gameObject().AddComponent<RawImage>();
    dim.texture = White();
    dim.color = {0.05f, 0.08f, 0.2f, 0.6f};
    return screen.gameObject();
}

// The panel of a modal screen, `size` units, in its middle: its picture is its corners and edges,
// sliced round a plain middle.
RectTransform& ScreenPanel(GameObject& screen, const std::string& name, glm::vec2 size) {
    RectTransform& panel = Element(screen, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    Picture(panel.gameObject(), "sprites/menu/screen-panel").type = Image::Type::Sliced;
    return panel;
}

// After a wrong answer the gate's body is hidden: the popup says so and offers another question.
class GateRetry : public Component {
public:
    Ref<CheckParental> gate;
    Ref<GameObject> wrong;
    void Wrong() {
        if (GameObject* w = wrong.get()) w->SetActive(true);
    }
    void Asked() {
        if (GameObject* w = wrong.get()) w->SetActive(false);
    }
    void Retry() {
        if (CheckParental* g = gate.get()) g->show();
    }
};

// The band behind the menu's row: a window of the pattern's picture, which holds whole tiles, 13 by
// 2, sliding one tile to the left and starting over, which a seamless tile hides. The window is 11
// tiles wide, about square tiles on a portrait screen, and stays inside the picture's rectangle in
// its atlas, so the texture needs no repeat.
void MenuBand(GameObject& canvas, float row) {
    constexpr float kTilesAcross = 13, kTilesShown = 11, kSecondsATile = 4;
    const SpriteFrame* pattern = Sprites::Find("sprites/menu/menu-pattern");
    if (!pattern) return;  // said where the atlas was read
    RectTransform& band = Element(canvas, "MenuBand", {0.5f, 1.0f}, {0.5f, 0.5f}, {0.0f, row}, {0.0f, 128.0f});
    band.anchorMin.x = 0.0f;
    band.anchorMax.x = 1.0f;
    const float tile = (pattern->uvMax.x - pattern->uvMin.x) / kTilesAcross;
    band.gameObject().AddComponent<RawImage>({.settings = [&](RawImage& image) {
        image.texture = pattern->texture;
        image.raycastTarget = false;
        image.uvRect = {pattern->uvMin, kTilesShown * tile, pattern->uvMax.y - pattern->uvMin.y};
    }});
    band.gameObject().AddComponent<UIUVPositionTween>({.settings = [&](UIUVPositionTween& t) {
        t.FromXY = pattern->uvMin;
        t.ToXY = pattern->uvMin + glm::vec2(tile, 0.0f);
        t.Duration = kSecondsATile;
        t.Loop = LoopType::Loop;
        t.AutoStart = true;
    }});
}

}  // namespace

void SnapList(GameObject& parent, const std::string& name, bool vertical, int count, int fit, float pitch, float across,
              const std::function<void(GameObject& cell, int i, float unit)>& make) {
    constexpr float kStep = SimpleSnapScroll::kItemStep;
    constexpr float kArrow = 52.0f, kArrowReach = 28.0f;  // an arrow's size, its middle past the view's end
    const float scale = pitch / kStep;
    const int along = vertical ? 1 : 0, side = 1 - along;
    glm::vec2 viewSize, cellSize;
    viewSize[along] = static_cast<float>(fit) * kStep;
    viewSize[side] = cellSize[side] = across / scale;
    cellSize[along] = kStep;
    RectTransform& view = Element(parent, name + "View", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, viewSize);
    view.gameObject().transform().localScale = {scale, scale, 1.0f};
    // The strip starts at the view's first end, its top or its left, and runs on past the other.
    const glm::vec2 start = vertical ? glm::vec2(0.5f, 1.0f) : glm::vec2(0.0f, 0.5f);
    RectTransform& content = Element(view.gameObject(), name + "Content", start, start, {0, 0}, viewSize);
    for (int i = 0; i < count; ++i) {
        glm::vec2 at(0.0f);
        at[along] = (static_cast<float>(i) + 0.5f) * (vertical ? -kStep : kStep);
        RectTransform& cell = Element(content.gameObject(), name + "Cell" + std::to_string(i), start, {0.5f, 0.5f}, at, cellSize);
        make(cell.gameObject(), i, 1.0f / scale);
    }
    auto& scroll = view.gameObject().AddComponent<SimpleSnapScroll>({.settings = [&](SimpleSnapScroll& s) {
        s.ViewPort = Ref<RectTransform>(view);
        s.Content = Ref<RectTransform>(content);
        s.Vertical = vertical;
    }});
    std::vector<Ref<GameObject>> arrows;
    for (const bool next : {false, true}) {
        glm::vec2 at(0.0f);
        at[along] = (static_cast<float>(fit) * pitch * 0.5f + kArrowReach) * (next != vertical ? 1.0f : -1.0f);
        const char* way = vertical ? (next ? "down" : "up") : (next ? "right" : "left");
        Button& arrow = RoundButton(parent, name + (next ? "Next" : "Prev"), std::string("sprites/menu/arrow-") + way,
                                    {0.5f, 0.5f}, at, kArrow);
        arrow.onClick.AddListener(&scroll, next ? &SimpleSnapScroll::Next : &SimpleSnapScroll::Prev);
        arrows.emplace_back(arrow.gameObject());
    }
    view.gameObject().AddComponent<SnapListView>({.settings = [&](SnapListView& v) {
        v.scroll = Ref<SimpleSnapScroll>(scroll);
        v.arrows = arrows;
    }});
}

MainScreen BuildMainScreen(Scene& scene) {
    MainScreen screen;
    GameObject& canvasObject = scene.CreateObject("MainCanvas");
    canvasObject.AddComponent<RectTransform>();
    canvasObject.AddComponent<Canvas>().matchWidthOrHeight = 0.5f;
    Main& main = canvasObject.AddComponent<Main>({.settings = [](Main& m) {
        m.App1Address = "https://play.google.com/store/apps/details?id=com.tuvik.animalband";
        m.App2Address = "https://play.google.com/store/apps/details?id=com.tuvik.colouring";
    }});
    screen.main = Ref<Main>(main);

    // The top row, under the banner: the info button for parents, the main menu's four toggles and
    // the padlock of the gate; the microphone button comes in under the info button when needed.
    constexpr float kRow = -172.0f;
    MenuBand(canvasObject, kRow);
    RoundButton(canvasObject, "Info", "sprites/menu/info-button", {0.0f, 1.0f}, {54.0f, kRow}, 76.0f)
        .onClick.AddListener(&main, &Main::GotoInfoScreen);
    RoundButton(canvasObject, "Gate", "sprites/menu/gate-button", {1.0f, 1.0f}, {-54.0f, kRow}, 76.0f)
        .onClick.AddListener(&main, &Main::GotoParentalControl);
    auto& menuGroup = canvasObject.AddComponent<ToggleGroup>();
    struct Entry {
        const char* name;
        void (Main::*pick)(bool);
    };
    constexpr Entry kBar[] = {{"piano", &Main::Keyboard}, {"trumpet", &Main::Trumpet}, {"cymbals", &Main::Plates},
                              {"guitar", &Main::Guitar}, {"drum", &Main::Drum}};
    constexpr Entry kMenu[] = {{"home", &Main::MainMenu}, {"instruments", &Main::Instrument},
                               {"animals", &Main::Animals}, {"dances", &Main::Dance}};
    GameObject* instruments = nullptr;
    for (int i = 0; i < 4; ++i) {
        Toggle& toggle = RoundToggle(canvasObject, std::string("Menu-") + kMenu[i].name,
                                     std::string("sprites/menu/mode-") + kMenu[i].name, {0.5f, 1.0f},
                                     {(static_cast<float>(i) - 1.5f) * 112.0f, kRow}, 104.0f, menuGroup);
        toggle.onValueChanged.AddListener(&main, kMenu[i].pick);
        if (i == 0) toggle.SetIsOnWithoutNotify(true);
        if (i == 1) instruments = &toggle.gameObject();
    }
    // While another mode is on, the instruments toggle shows its own picture and then each
    // instrument in turn, a second each: what is behind it, and still which button it is.
    auto& cycle = instruments->AddComponent<UISpriteTween>({.settings = [&](UISpriteTween& t) {
        t.ImageSpriteList.push_back(SpriteNamed("sprites/menu/mode-instruments"));
        for (const Entry& e : kBar)
            t.ImageSpriteList.push_back(SpriteNamed(std::string("sprites/menu/mode-") + e.name));
        t.Duration = static_cast<float>(t.ImageSpriteList.size());
        t.Loop = LoopType::Loop;
        t.AutoStart = true;
    }});
    instruments->GetComponent<ToggleLook>()->cycle = Ref<UISpriteTween>(cycle);
    RectTransform& mic = Element(canvasObject, "Microphone", {0.0f, 1.0f}, {0.5f, 0.5f}, {54.0f, kRow - 100.0f},
                                 {76.0f, 76.0f});
    Image& micPicture = Picture(mic.gameObject(), "sprites/menu/mic-button");
    auto& micSlide = mic.gameObject().AddComponent<UIPositionTween>({.settings = [](UIPositionTween& t) {
        t.From = {-80.0f, kRow - 100.0f};
        t.To = {54.0f, kRow - 100.0f};
        t.Duration = kSlide;
        t.Ease = EaseOutBack;
    }});
    mic.anchoredPosition = {-80.0f, kRow - 100.0f};
    auto& microphone = canvasObject.AddComponent<UIMicrophoneMain>(
        {.settings = [&](UIMicrophoneMain& m) { m.buttonMicrophone = Ref<UIPositionTween>(micSlide); }});
    mic.gameObject().AddComponent<Button>().onClick.AddListener(&microphone, &UIMicrophoneMain::showRequestPermission);
    main.microphone = Ref<UIMicrophoneMain>(microphone);
    screen.microphone = Ref<UIMicrophoneMain>(microphone);
    // While he listens the button shows the child's voice: the microphone with none to three waves.
    auto& micLevel = mic.gameObject().AddComponent<ImageLerp>({.settings = [](ImageLerp& l) {
        for (int i = 0; i < 4; ++i) l.ImagesList.push_back(SpriteNamed("sprites/menu/mic-level" + std::to_string(i)));
    }, .enabled = false});
    auto& voiceLevel = mic.gameObject().AddComponent<UIVoiceLevel>({.settings = [&](UIVoiceLevel& v) {
        v.button = Ref<UIMicrophoneMain>(microphone);
        v.level = Ref<ImageLerp>(micLevel);
        v.image = Ref<Image>(micPicture);
        v.plain = micPicture.sprite();
    }});
    screen.voiceLevel = Ref<UIVoiceLevel>(voiceLevel);

    // The keyboard: eight keys C4 to C5, each with its piano, trumpet and guitar note.
    constexpr glm::vec2 kSongBar{420.0f, 20.0f};  // over the keys
    RectTransform& keyboard = BottomPanel(canvasObject, "Keyboard", {712.0f, 290.0f}, main.Piano, kSongBar.y + 6.0f);
    auto& piano = keyboard.gameObject().AddComponent<Piano>();
    for (int i = 0; i < kKeys; ++i) {
        const std::string n = std::to_string(i);
        RectTransform& rect = Element(keyboard.gameObject(), "Key" + n, {0.5f, 0.5f}, {0.5f, 0.5f},
                                      {(static_cast<float>(i) - 3.5f) * 87.0f, 0.0f}, {84.0f, 262.0f});
        piano.pianoKeys.emplace_back(Key(rect, "sprites/keys/key" + n, "sprites/keys/key" + n + "-pressed",
                                         {"clips/keys/piano/" + n, "clips/keys/trumpet/" + n, "clips/keys/guitar/" + n},
                                         false, kKeyColours[i]));
    }
    piano.songs = SongData::LoadList("songs/list", kKeys);
    RectTransform& songBar =
        Element(keyboard.gameObject(), "SongProgress", {0.5f, 1.0f}, {0.5f, 0.0f}, {0.0f, 6.0f}, kSongBar);
    Picture(songBar.gameObject(), "sprites/menu/song-progress-back").raycastTarget = false;
    RectTransform& songFill =
        Element(songBar.gameObject(), "SongProgressFill", {0.0f, 0.5f}, {0.0f, 0.5f}, {2.0f, 0.5f}, {0.0f, 14.0f});
    Picture(songFill.gameObject(), "sprites/menu/song-progress-fill").raycastTarget = false;
    auto& songSlider =
        songBar.gameObject().AddComponent<Slider>({.settings = [](Slider& s) { s.interactable = false; }});
    songBar.gameObject().AddComponent<SliderFill>({.settings = [&](SliderFill& f) {
        f.slider = Ref<Slider>(songSlider);
        f.fill = Ref<RectTransform>(songFill);
        f.width = kSongBar.x - 4.0f;
    }});
    auto& songFilling = songBar.gameObject().AddComponent<UISliderTween>();
    auto& songProgress = keyboard.gameObject().AddComponent<SongProgress>({.settings = [&](SongProgress& p) {
        p.piano = Ref<Piano>(piano);
        p.fill = Ref<UISliderTween>(songFilling);
    }});
    piano.CommandFired.AddListener(&songProgress, &SongProgress::Fired);
    songBar.gameObject().SetActive(false);

    // The percussion pads: cymbals and drum sounds on four pads.
    RectTransform& pads = BottomPanel(canvasObject, "Percussion", {712.0f, 200.0f}, main.Percusion);
    pads.gameObject().AddComponent<Platillos>();
    for (int i = 0; i < kPads; ++i) {
        const std::string n = std::to_string(i);
        RectTransform& rect = Element(pads.gameObject(), "Pad" + n, {0.5f, 0.5f}, {0.5f, 0.5f},
                                      {(static_cast<float>(i) - 1.5f) * 172.0f, 0.0f}, {166.0f, 166.0f});
        Key(rect, "sprites/keys/pad" + n, "sprites/keys/pad" + n + "-pressed",
            {"clips/pads/cymbals/" + n, "clips/pads/drum/" + n}, true, kPadColours[i]);
    }

    // The instrument bar down the left side: the one on shows which instrument he holds.
    RectTransform& bar = SideColumn(canvasObject, "Instruments", 0.0f, {104.0f, 520.0f}, main.Instrumentos);
    auto& barGroup = bar.gameObject().AddComponent<ToggleGroup>();
    for (int i = 0; i < 5; ++i) {
        Toggle& toggle = RoundToggle(bar.gameObject(), std::string("Instrument-") + kBar[i].name,
                                     std::string("sprites/menu/mode-") + kBar[i].name, {0.5f, 1.0f},
                                     {0.0f, -52.0f - static_cast<float>(i) * 104.0f}, 96.0f, barGroup);
        toggle.onValueChanged.AddListener(&main, kBar[i].pick);
        if (i == 0) main.DefaultInstrument = Ref<Toggle>(toggle);
    }

    // The song list down the right side: at most one song on, which the keyboard plays by itself.
    RectTransform& songs = SideColumn(canvasObject, "Songs", 1.0f, {112.0f, 440.0f}, main.Canciones);
    auto& group = songs.gameObject().AddComponent<ToggleGroup>();
    group.allowSwitchOff = true;
    main.songList = Ref<ToggleGroup>(group);
    auto& canciones = songs.gameObject().AddComponent<Canciones>();
    canciones.onSongSelected.AddListener(&piano, &Piano::PlaySong);
    canciones.onSongSelected.AddListener(&songProgress, &SongProgress::Selected);
    SnapList(songs.gameObject(), "Songs", true, kSongs, 4, 110.0f, 112.0f, [&](GameObject& cell, int i, float unit) {
        const std::string n = std::to_string(i);
        Toggle& toggle = RoundToggle(cell, "Song" + n, "sprites/menu/song" + n, {0.5f, 0.5f}, {0, 0}, 104.0f * unit, group);
        toggle.onValueChanged.AddListener(&canciones, &Canciones::ToggleChange);
        canciones.toggleList.emplace_back(toggle);
    });

    // The dance list: the one on shows the dance he dances. The first call the dances panel gets is
    // swallowed; the scene makes it, so that the child's first pick dances.
    RectTransform& dances = BottomPanel(canvasObject, "Dances", {712.0f, 176.0f}, main.Bailes);
    auto& bailes = dances.gameObject().AddComponent<Bailes>();
    bailes.SetDance(0);
    auto& danceGroup = dances.gameObject().AddComponent<ToggleGroup>();
    // Four dances 150 apart: room in the panel for the arrows beside them, and on a tall phone's screen.
    SnapList(dances.gameObject(), "Dances", false, kDances, 4, 150.0f, 176.0f, [&](GameObject& cell, int i, float unit) {
        const std::string n = std::to_string(i);
        Toggle& toggle = RoundToggle(cell, "Dance" + n, "sprites/menu/dance" + n, {0.5f, 0.5f}, {0, 0}, 140.0f * unit, danceGroup);
        auto& pick = toggle.gameObject().AddComponent<WhenSwitchedOn>();
        toggle.onValueChanged.AddListener(&pick, &WhenSwitchedOn::Changed);
        pick.switchedOn.AddListener(&bailes, &Bailes::SetDance, i);
        auto& rock = toggle.gameObject().AddComponent<RotationAxisTween>({.settings = [](RotationAxisTween& t) {
            t.From = {0.0f, 0.0f, -9.0f};
            t.To = {0.0f, 0.0f, 9.0f};
            t.UseXAxis = t.UseYAxis = false;
            t.ZDuration = 0.5f;
            t.ZEase = EaseInOutSine;
            t.ZLoop = LoopType::PingPong;
            t.AutoStart = true;
        }, .enabled = false});
        toggle.gameObject().AddComponent<DanceRock>({.settings = [&](DanceRock& d) {
            d.toggle = Ref<Toggle>(toggle);
            d.rock = Ref<RotationAxisTween>(rock);
        }});
        if (i == 0) main.DefaultDance = Ref<Toggle>(toggle);
    });

    // The animal cards: each a button whose back turns away, then its face turns into view.
    constexpr glm::vec2 kStarBar{210.0f, 70.0f};  // over the cards
    RectTransform& cards = BottomPanel(canvasObject, "Animals", {712.0f, 300.0f}, main.Animales, kStarBar.y);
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
    // Over the cards, a burst of sparkles for a right answer.
    if (FlipBookBurst* sparkles = FlipBookBurst::Build(cards.gameObject(), "Sparkles", "sparkles", {320.0f, 320.0f}, kSparkleRate))
        game.Sparkles = Ref<FlipBookBurst>(*sparkles);
    Button& replay =
        RoundButton(cards.gameObject(), "Replay", "sprites/menu/replay", {1.0f, 0.5f}, {-54.0f, 0.0f}, 88.0f);
    replay.onClick.AddListener(&game, &Animales::Replay);
    // A won game has the button pulse gently, inviting the next one.
    auto& pulse = replay.gameObject().AddComponent<ScaleAxisTween>({.settings = [](ScaleAxisTween& t) {
        t.To = {1.08f, 1.08f, 1.0f};
        t.UseZAxis = false;
        t.XDuration = t.YDuration = 0.6f;
        t.XEase = t.YEase = EaseInOutSine;
        t.XLoop = t.YLoop = LoopType::PingPong;
    }, .enabled = false});
    auto& invite = replay.gameObject().AddComponent<Invite>({.settings = [&](Invite& i) {
        i.pulse = Ref<ScaleAxisTween>(pulse);
        i.mode = UIModes::UIMODE_ANIMALS;
    }});
    game.Won.AddListener(&invite, &Invite::Begin);
    replay.onClick.AddListener(&invite, &Invite::End);
    main.ModeChanged.AddListener(&invite, &Invite::ModeChanged);
    // Above the cards, the stars won towards the next burst.
    RectTransform& stars = Element(cards.gameObject(), "Stars", {0.5f, 1.0f}, {0.5f, 0.0f}, {0.0f, 2.0f}, kStarBar);
    Picture(stars.gameObject(), "sprites/menu/stars-empty").raycastTarget = false;
    RectTransform& starFill = Element(stars.gameObject(), "StarsFill", {0.0f, 0.5f}, {0.0f, 0.5f}, {0, 0}, kStarBar);
    starFill.gameObject().AddComponent<RawImage>().raycastTarget = false;
    auto& starSlider = stars.gameObject().AddComponent<Slider>({.settings = [](Slider& s) { s.interactable = false; }});
    stars.gameObject().AddComponent<SliderFill>({.settings = [&](SliderFill& f) {
        f.slider = Ref<Slider>(starSlider);
        f.fill = Ref<RectTransform>(starFill);
        f.width = kStarBar.x;
        f.revealed = "sprites/menu/stars-full";
    }});
    // A third in half a second, whichever third.
    auto& starLerp = stars.gameObject().AddComponent<SliderLerp>(
        {.settings = [](SliderLerp& l) { l.speedLerp = 1.0f / (StarBar::kStars * 0.5f); }});
    auto& starBar = stars.gameObject().AddComponent<StarBar>({.settings = [&](StarBar& b) {
        b.lerp = Ref<SliderLerp>(starLerp);
        b.slider = Ref<Slider>(starSlider);
    }});
    if (FlipBookBurst* burst =
            FlipBookBurst::Build(stars.gameObject(), "StarSparkles", "sparkles", {300.0f, 300.0f}, kSparkleRate))
        starBar.sparkles = Ref<FlipBookBurst>(*burst);
    game.Won.AddListener(&starBar, &StarBar::Won);
    starLerp.finishLerp.AddListener(&starBar, &StarBar::Filled);
    // The first game starts when the cards have slid in, unless the mode was left meanwhile.
    if (UIPositionTween* slide = main.Animales.get()) slide->OnCompleted.AddListener(&game, &Animales::NewGame);
    main.ModeChanged.AddListener(&game, &Animales::ModeChanged);
    screen.cards = Ref<Animales>(game);
    screen.piano = Ref<Piano>(piano);

    // The information screen for parents.
    GameObject& info = ModalScreen(scene, "InfoScreen", 10);
    RectTransform& infoPanel = ScreenPanel(info, "InfoPanel", {660.0f, 1010.0f});
    struct Paragraph {
        const char* id;
        float lift;  // the middle of its box above the panel's
        float height;
        int fontSize;
    };
    for (const Paragraph p : {Paragraph{"info_title", 420, 80, 44}, Paragraph{"info_about", 270, 190, 26},
                              Paragraph{"info_privacy", 90, 150, 26}, Paragraph{"info_ads", -65, 130, 26},
                              Paragraph{"info_credits_title", -165, 50, 30}, Paragraph{"info_credits", -330, 270, 18}})
        TranslatedBox(infoPanel.gameObject(), p.id, {0.5f, 0.5f}, {0, p.lift}, {580.0f, p.height}, p.fontSize);
    RoundButton(infoPanel.gameObject(), "InfoClose", "sprites/menu/close", {1.0f, 1.0f}, {-28.0f, -28.0f}, 64.0f)
        .onClick.AddListener(&main, &Main::Back);
    main.InfoScreen = Ref<FadingPanel>(FadingPanel::AddTo(info, kFade));

    // The parental gate: a title band, the instruction, and the question with its three answers in
    // the body; after a wrong answer, a word and another question.
    GameObject& popupScreen = ModalScreen(scene, "ParentalControlPopup", 11);
    // The popup's picture is sliced: its band with the padlock, 95 units high, is its top border
    // (the top 22 % of this height), the padlock within its left border.
    constexpr glm::vec2 kPopup{600.0f, 430.0f};
    RectTransform& popup = Element(popupScreen, "GatePanel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kPopup);
    Picture(popup.gameObject(), "sprites/menu/gate-popup").type = Image::Type::Sliced;
    TranslatedBox(popup.gameObject(), "gate_title", {0.5f, 1.0f}, {20.0f, -0.12f * kPopup.y}, {420.0f, 70.0f}, 40).color = {1, 1, 1, 1};
    TranslatedBox(popup.gameObject(), "gate_prompt", {0.5f, 1.0f}, {0, -0.22f * kPopup.y - 34.0f}, {520.0f, 44.0f}, 26);
    RectTransform& body = Element(popup.gameObject(), "GateBody", {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 24.0f}, {540.0f, 240.0f});
    auto& gate = body.gameObject().AddComponent<CheckParental>();
    Text& question = Label(body.gameObject(), "Question", 60, {30, 85}, 68.0f);
    gate.textResult = Ref<Text>(question);
    for (int i = 0; i < 3; ++i) {
        Button& answer = RoundButton(body.gameObject(), "Answer" + std::to_string(i), "sprites/menu/answer",
                                     {0.5f, 0.5f}, {(static_cast<float>(i) - 1.0f) * 160.0f, -52.0f}, 120.0f);
        answer.onClick.AddListener(&gate, &CheckParental::checkParentalAnswer, i);
        gate.answers[static_cast<std::size_t>(i)] = Ref<Text>(Label(answer.gameObject(), "Number", 60));
    }
    gate.correctAnswer.AddListener(&main, &Main::GotoMarketScreen);
    RectTransform& wrong = Element(popup.gameObject(), "GateWrong", {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 24.0f}, {540.0f, 240.0f});
    Translated(wrong.gameObject(), "GateWrongText", "gate_wrong", 40, {30, 85}, 68.0f);
    Button& retry = RoundButton(wrong.gameObject(), "GateRetry", "sprites/menu/replay", {0.5f, 0.5f}, {0, -52.0f}, 110.0f);
    auto& retrying = popup.gameObject().AddComponent<GateRetry>({.settings = [&](GateRetry& r) {
        r.gate = Ref<CheckParental>(gate);
        r.wrong = Ref<GameObject>(wrong.gameObject());
    }});
    retry.onClick.AddListener(&retrying, &GateRetry::Retry);
    gate.incorrectAnswer.AddListener(&retrying, &GateRetry::Wrong);
    gate.asked.AddListener(&retrying, &GateRetry::Asked);
    wrong.gameObject().SetActive(false);
    RoundButton(popup.gameObject(), "GateClose", "sprites/menu/close", {1.0f, 1.0f}, {-30.0f, -0.11f * kPopup.y}, 60.0f)
        .onClick.AddListener(&main, &Main::Back);
    main.ParentalControlPopup = Ref<FadingPanel>(FadingPanel::AddTo(popupScreen, kFade));
    main.CheckParental = Ref<CheckParental>(gate);
    screen.gate = Ref<CheckParental>(gate);

    // The market screen that a right answer opens: our two other apps, each with its store button.
    GameObject& market = ModalScreen(scene, "MarketScreen", 10);
    RectTransform& marketPanel = ScreenPanel(market, "MarketPanel", {660.0f, 1010.0f});
    Translated(marketPanel.gameObject(), "MarketTitle", "market_title", 44, {40, 465}, 400.0f);
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i + 1);
        const float y = 170.0f - static_cast<float>(i) * 330.0f;
        RectTransform& icon = Element(marketPanel.gameObject(), "App" + n + "Icon", {0.5f, 0.5f}, {0.5f, 0.5f},
                                      {-190.0f, y}, {180.0f, 180.0f});
        Picture(icon.gameObject(), "sprites/menu/app" + n + "-icon").raycastTarget = false;
        RectTransform& name = Element(marketPanel.gameObject(), "App" + n + "Name", {0.5f, 0.5f}, {0.5f, 0.5f},
                                      {90.0f, y + 50.0f}, {340.0f, 70.0f});
        Text& title = name.gameObject().AddComponent<Text>();
        title.fontSize = 34;
        title.raycastTarget = false;
        name.gameObject().AddComponent<TrText>({.settings = [&](TrText& t) { t.stringId = "app" + n + "_name"; }});
        RectTransform& store = Element(marketPanel.gameObject(), "App" + n, {0.5f, 0.5f}, {0.5f, 0.5f},
                                       {90.0f, y - 50.0f}, {260.0f, 90.0f});
        Picture(store.gameObject(), "sprites/menu/store-button");
        Translated(store.gameObject(), "Download", "market_download", 30, {16, 10});
        store.gameObject().AddComponent<Button>().onClick.AddListener(&main, i == 0 ? &Main::GotoApp1 : &Main::GotoApp2);
    }
    RoundButton(marketPanel.gameObject(), "MarketClose", "sprites/menu/close", {1.0f, 1.0f}, {-28.0f, -28.0f}, 64.0f)
        .onClick.AddListener(&main, &Main::Back);
    main.MarketScreen = Ref<FadingPanel>(FadingPanel::AddTo(market, kFade));
    // A right answer at the gate bursts sparkles over the market screen it opens.
    if (FlipBookBurst* sparkles = FlipBookBurst::Build(marketPanel.gameObject(), "GateSparkles", "sparkles",
                                                       {360.0f, 360.0f}, kSparkleRate)) {
        sparkles->gameObject().GetComponent<RectTransform>()->anchoredPosition = {0.0f, 300.0f};
        gate.correctAnswer.AddListener(sparkles, &FlipBookBurst::Play);
    }
    return screen;
}

}  // namespace tuvik
