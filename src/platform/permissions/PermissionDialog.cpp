#include "platform/permissions/PermissionDialog.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/permissions/DesktopPermissions.h"
#include "platform/render/Texture.h"
#include "platform/ui/Controls.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace tuvik {
namespace {

const glm::vec4 kInk{0.13f, 0.13f, 0.16f, 1.0f};
const glm::vec4 kAccent{0.16f, 0.45f, 0.9f, 1.0f};

float Solid(glm::vec2) { return 1.0f; }

// An empty square's border: the checkbox switched off.
float SquareOutline(glm::vec2 p) {
    const float edge = std::min({p.x, p.y, 1.0f - p.x, 1.0f - p.y});
    return (0.14f - edge) * 32 + 0.5f;
}

float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a, ap = p - a;
    const float t = std::clamp((ap.x * ab.x + ap.y * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.0f, 1.0f);
    const glm::vec2 d = ap - ab * t;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// A tick: the mark in the checkbox switched on.
float Tick(glm::vec2 p) {
    const float d = std::min(SegmentDistance(p, {0.22f, 0.52f}, {0.42f, 0.72f}),
                             SegmentDistance(p, {0.42f, 0.72f}, {0.8f, 0.3f}));
    return (0.08f - d) * 32 + 0.5f;
}

// Anchored to its parent's rectangle from `anchorMin` to `anchorMax`, its pivot there too, moved by
// `position` and grown by `size` (interface units).
void Lay(GameObject& object, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 position,
         glm::vec2 size) {
    auto* rect = object.GetComponent<RectTransform>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->pivot = pivot;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
}

}  // namespace

GameObject& PermissionDialog::Element(const char* name, GameObject& parent) {
    GameObject& object = gameObject().scene().CreateObject(name, &parent);
    object.AddComponent<RectTransform>();
    return object;
}

Text& PermissionDialog::Label(const char* name, GameObject& parent, int fontSize, glm::vec4 colour) {
    GameObject& object = Element(name, parent);
    Lay(object, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& text = object.AddComponent<Text>();
    text.fontSize = fontSize;
    text.color = colour;
    return text;
}

void PermissionDialog::Awake() {
    fill_ = CoverageTexture("permission-fill", 4, Solid);
    outline_ = CoverageTexture("permission-box", 32, SquareOutline);
    tickPicture_ = CoverageTexture("permission-tick", 32, Tick);
    auto image = [&](GameObject& object, glm::vec4 colour, const std::shared_ptr<const Texture>& texture) -> RawImage& {
        auto& raw = object.AddComponent<RawImage>();
        raw.texture = texture;
        raw.color = colour;
        return raw;
    };

    canvas_ = &gameObject().AddComponent<Canvas>();
    canvas_->referenceResolution = {360, 360};
    canvas_->sortingOrder = std::numeric_limits<int>::max();  // a system dialog, over the app and its ads

    // The blocker is a raycast target over the whole screen: a touch anywhere off the card's controls
    // lands on it and goes no further.
    blocker_ = &Element("PermissionBlocker", gameObject());
    Lay(*blocker_, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    image(*blocker_, {0, 0, 0, 0.55f}, fill_);

    GameObject& card = Element("PermissionCard", *blocker_);
    Lay(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 232});
    image(card, glm::vec4(1), fill_);

    GameObject& title = Element("PermissionTitle", card);
    Lay(title, {0, 1}, {1, 1}, {0.5f, 1}, {0, -16}, {-40, 80});
    title_ = &Label("PermissionTitleText", title, 22, kInk);

    GameObject& never = Element("PermissionNever", card);
    Lay(never, {0, 1}, {1, 1}, {0.5f, 1}, {0, -104}, {-40, 40});
    never_ = &never.AddComponent<Toggle>();
    GameObject& box = Element("PermissionNeverBox", never);
    Lay(box, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {28, 28});
    box_ = &image(box, kInk, outline_);
    tick_ = &Element("PermissionNeverTick", box);
    Lay(*tick_, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    image(*tick_, glm::vec4(1), tickPicture_);
    neverLabel_ = &Label("PermissionNeverLabel", never, 17, kInk);
    Lay(neverLabel_->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {20, 0}, {-40, 0});  // right of the box

    GameObject& deny = Element("PermissionDeny", card);
    Lay(deny, {0, 0}, {0, 0}, {0, 0}, {20, 20}, {124, 52});
    image(deny, {0.9f, 0.9f, 0.92f, 1}, fill_);
    deny.AddComponent<Button>().onClick.AddListener(this, &PermissionDialog::DenyClicked);
    denyLabel_ = &Label("PermissionDenyLabel", deny, 19, kInk);

    GameObject& allow = Element("PermissionAllow", card);
    Lay(allow, {1, 0}, {1, 0}, {1, 0}, {-20, 20}, {124, 52});
    image(allow, kAccent, fill_);
    allow.AddComponent<Button>().onClick.AddListener(this, &PermissionDialog::AllowClicked);
    allowLabel_ = &Label("PermissionAllowLabel", allow, 19, glm::vec4(1));

    blocker_->SetActive(false);
    // Back on a system dialog dismisses it, as a refusal; it reaches nothing behind.
    InputSystem::Of(engine()).AddKeyTaker(*this, [this](const std::string& key) {
        if (key != "escape" || !permissions || !permissions->dialog()) return false;
        DenyClicked();
        return true;
    });
}

void PermissionDialog::Refresh() {
    if (!blocker_) return;  // not awake: added on an inactive object
    const bool open = permissions && permissions->dialog();
    if (open && !blocker_->activeSelf()) {
        const DesktopPermissions::Texts& texts = permissions->texts;
        title_->text = texts.title;
        allowLabel_->text = texts.allow;
        denyLabel_->text = texts.deny;
        neverLabel_->text = texts.never;
        for (Text* text : {title_, allowLabel_, denyLabel_, neverLabel_}) text->language = texts.language;
        never_->SetIsOnWithoutNotify(false);
    }
    blocker_->SetActive(open);
    Fit();
}

void PermissionDialog::Update() { Fit(); }

void PermissionDialog::Fit() {
    const glm::vec2 screen = InputSystem::Of(engine()).screenSize();
    canvas_->matchWidthOrHeight = screen.x <= screen.y ? 0.0f : 1.0f;
    const bool on = never_->isOn();
    box_->texture = on ? fill_ : outline_;
    box_->color = on ? kAccent : kInk;
    if (tick_->activeSelf() != on) tick_->SetActive(on);
}

void PermissionDialog::AllowClicked() {
    if (permissions) permissions->Decide(PermissionAnswer::Allow);
}

void PermissionDialog::DenyClicked() {
    if (permissions) permissions->Decide(never_->isOn() ? PermissionAnswer::Never : PermissionAnswer::Deny);
}

}  // namespace tuvik
