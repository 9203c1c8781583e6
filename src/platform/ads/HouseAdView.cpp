#include "platform/ads/HouseAdView.h"

#include <algorithm>
#include <cmath>

#include <glm/vec4.hpp>

#include "platform/ads/HouseAdSdk.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PointerTarget.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/text/TextCache.h"
#include "platform/ui/RectTransform.h"

namespace tuvik {
namespace {

// A disc: its quarters are a panel's rounded corners, its middle row and column the edges.
float Disc(glm::vec2 p) {
    const glm::vec2 d = p - 0.5f;
    return (0.5f - std::sqrt(d.x * d.x + d.y * d.y)) * 64;
}

// A cross in a disc: the close button.
float CrossInDisc(glm::vec2 p) {
    const glm::vec2 d = p - 0.5f;
    const float disc = (0.5f - std::sqrt(d.x * d.x + d.y * d.y)) * 64;
    const float bar = std::min(std::abs(d.x - d.y), std::abs(d.x + d.y)) / std::sqrt(2.0f);
    const float inCross = (std::max(std::abs(d.x), std::abs(d.y)) < 0.25f) ? (0.06f - bar) * 64 : -1.0f;
    return std::clamp(disc, 0.0f, 1.0f) * (1.0f - 0.85f * std::clamp(inCross, 0.0f, 1.0f));
}

// Density-independent units, as ad networks size their ads: the screen's shorter side is 360.
float Dp(glm::vec2 screen) { return std::min(screen.x, screen.y) / 360; }

glm::vec4 Colour(HouseAd ad) {
    return ad == HouseAd::FirstSiblingApp ? glm::vec4(1.0f, 0.62f, 0.22f, 1.0f) : glm::vec4(0.18f, 0.68f, 0.74f, 1.0f);
}

}  // namespace

std::optional<UiRect> HouseAdView::BannerRect(const HouseAdSdk& sdk, glm::vec2 screen) {
    const auto& banner = sdk.banner();
    if (!banner || !banner->displayed) return std::nullopt;
    const glm::vec2 size = glm::vec2(320, banner->size == AdBannerSize::Large ? 90 : 50) * Dp(screen);
    return UiRect{{(screen.x - size.x) / 2, banner->position == AdBannerPosition::Top ? 0.0f : screen.y - size.y}, size};
}

void HouseAdView::Awake() {
    canvas_ = &gameObject().AddComponent<Canvas>();
    canvas_->referenceResolution = {360, 640};
    canvas_->sortingOrder = 1000;  // over the app's own interface
    banner_ = MakePiece("HouseAdBanner");
    interstitial_ = MakePiece("HouseAdInterstitial");
    close_ = MakePiece("HouseAdClose");
    close_.object->GetComponent<PointerTarget>()->PointerClick.AddListener(this, &HouseAdView::CloseClicked);
    // Back closes a full-screen ad, as on a phone, and reaches nothing behind it.
    InputSystem::Of(engine()).AddKeyTaker(*this, [this](const std::string& key) {
        if (key != "escape" || !sdk || !sdk->openInterstitial()) return false;
        sdk->CloseInterstitial();
        return true;
    });
    disc_ = CoverageTexture("house-ad-corner", 64, Disc);
    cross_ = CoverageTexture("house-ad-close", 64, CrossInDisc);
}

HouseAdView::Piece HouseAdView::MakePiece(const char* name) {
    GameObject& object = gameObject().scene().CreateObject(name, &gameObject());
    object.AddComponent<PointerTarget>().layer = PointerTarget::Layer::UI;
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = glm::vec2(0.0f);  // placed from the canvas's corner
    object.SetActive(false);
    return {&object, &rect};
}

// The ad's layout is worked out in pixels (y down, as it is drawn); its pieces take the same place
// in the canvas's units.
void HouseAdView::Place(Piece& piece, bool shown, glm::vec2 min, glm::vec2 max) {
    const glm::vec2 screen = InputSystem::Of(engine()).screenSize();
    const float scale = canvas_->scaleFactor(screen);
    piece.rect->anchoredPosition = glm::vec2(min.x, screen.y - max.y) / scale;
    piece.rect->sizeDelta = (max - min) / scale;
    if (piece.object->activeSelf() != shown) piece.object->SetActive(shown);
}

void HouseAdView::CloseClicked() {
    if (sdk) sdk->CloseInterstitial();
}

void HouseAdView::Update() {
    const glm::vec2 screen = InputSystem::Of(engine()).screenSize();
    const float unit = Dp(screen);
    RenderSystem* render = RenderSystem::Find(engine());
    auto write = [&](const std::string& text, glm::vec2 min, glm::vec2 max, float size, glm::vec4 colour,
                     HorizontalAlign align = HorizontalAlign::Centre) {
        if (!render || text.empty()) return;
        TextStyle style;
        style.fontSize = std::max(1, static_cast<int>(std::lround(size)));
        style.horizontal = align;
        style.vertical = VerticalAlign::Middle;
        style.bestFit = true;
        style.minFontSize = std::max(1, style.fontSize / 2);
        style.color = colour;
        style.language = language;
        for (const OverlayQuad& quad : render->text().Lay(text, min, max - min, style).quads) render->AddOverlay(quad);
    };
    auto draw = [&](glm::vec2 min, glm::vec2 max, glm::vec4 colour, const std::shared_ptr<const Texture>& texture,
                    glm::vec2 uvMin = glm::vec2(0), glm::vec2 uvMax = glm::vec2(1)) {
        if (render && max.x > min.x && max.y > min.y)
            render->AddOverlay(
                {.position = min, .size = max - min, .color = colour, .texture = texture, .uvMin = uvMin, .uvMax = uvMax});
    };
    // A rectangle with round corners of that radius: the disc cut in nine.
    auto panel = [&](glm::vec2 min, glm::vec2 max, glm::vec4 colour, float radius) {
        radius = std::min({radius, (max.x - min.x) / 2, (max.y - min.y) / 2});
        const float xs[] = {min.x, min.x + radius, max.x - radius, max.x}, ys[] = {min.y, min.y + radius, max.y - radius, max.y};
        const float us[] = {0.0f, 0.5f, 0.5f, 1.0f};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                draw({xs[column], ys[row]}, {xs[column + 1], ys[row + 1]}, colour, disc_, {us[column], us[row]},
                     {us[column + 1], us[row + 1]});
    };

    const auto bannerRect = sdk ? BannerRect(*sdk, screen) : std::nullopt;
    glm::vec2 min{0.0f}, max{0.0f};
    if (bannerRect) {
        min = bannerRect->min;
        max = bannerRect->max();
        panel(min, max, Colour(sdk->banner()->ad), 10 * unit);
        const glm::vec2 inset(6 * unit);
        panel(min + inset, max - inset, glm::vec4(1, 1, 1, 0.35f), 6 * unit);
        write(adLabel, min + glm::vec2(12, 8) * unit, glm::vec2(max.x - 12 * unit, min.y + 20 * unit), 10 * unit,
              glm::vec4(1, 1, 1, 0.9f), HorizontalAlign::Left);
        write(title, min + glm::vec2(12, 18) * unit, max - glm::vec2(12, 6) * unit, 22 * unit, glm::vec4(1));
    }
    Place(banner_, bannerRect.has_value(), min, max);

    const auto open = sdk ? sdk->openInterstitial() : std::nullopt;
    Place(interstitial_, open.has_value(), {0, 0}, screen);
    const glm::vec2 closeSize(40 * unit), closeMin(screen.x - closeSize.x - 12 * unit, 12 * unit);
    Place(close_, open.has_value(), closeMin, closeMin + closeSize);
    if (open) {
        draw({0, 0}, screen, Colour(*open), nullptr);
        // The card keeps its shape, shrunk when it must to fit between the row of the label and the
        // close button and the screen's other edges (a landscape screen, a tablet's).
        const glm::vec2 room = screen - glm::vec2(40, 128) * unit;
        const float cardUnit = std::max(0.0f, std::min({unit, room.x / 300, room.y / 420}));
        const glm::vec2 card(300 * cardUnit, 420 * cardUnit), cardMin = (screen - card) / 2.0f;
        panel(cardMin, cardMin + card, glm::vec4(1, 1, 1, 0.9f), 28 * cardUnit);
        const glm::vec2 innerMin = cardMin + 20 * cardUnit, innerMax = cardMin + card - 20 * cardUnit;
        panel(innerMin, innerMax, Colour(*open) * glm::vec4(0.85f, 0.85f, 0.85f, 1), 16 * cardUnit);
        write(title, innerMin + glm::vec2(16, 24) * cardUnit,
              glm::vec2(innerMax.x - 16 * cardUnit, innerMin.y + 96 * cardUnit), 40 * cardUnit, glm::vec4(1));
        // The app's icon: a tile with a round face on it.
        const glm::vec2 centre((innerMin.x + innerMax.x) / 2, innerMin.y + 190 * cardUnit), icon(60 * cardUnit);
        panel(centre - icon, centre + icon, glm::vec4(1, 1, 1, 0.95f), 26 * cardUnit);
        panel(centre - icon * 0.62f, centre + icon * 0.62f, Colour(*open), icon.x * 0.62f);
        const glm::vec2 eye(7 * cardUnit), eyeOffset(14 * cardUnit, -8 * cardUnit);
        panel(centre + glm::vec2(-eyeOffset.x, eyeOffset.y) - eye, centre + glm::vec2(-eyeOffset.x, eyeOffset.y) + eye,
              glm::vec4(1), eye.x);
        panel(centre + eyeOffset - eye, centre + eyeOffset + eye, glm::vec4(1), eye.x);
        const glm::vec2 buttonMin(innerMin.x + 30 * cardUnit, innerMax.y - 84 * cardUnit),
            buttonMax(innerMax.x - 30 * cardUnit, innerMax.y - 30 * cardUnit);
        panel(buttonMin, buttonMax, glm::vec4(1), 27 * cardUnit);
        write(download, buttonMin + glm::vec2(12, 0) * cardUnit, buttonMax - glm::vec2(12, 0) * cardUnit, 24 * cardUnit,
              Colour(*open) * glm::vec4(0.6f, 0.6f, 0.6f, 1));
        write(adLabel, glm::vec2(12, 12) * unit, glm::vec2(screen.x - 70 * unit, 52 * unit), 14 * unit,
              glm::vec4(1, 1, 1, 0.9f), HorizontalAlign::Left);
        draw(closeMin, closeMin + closeSize, glm::vec4(0.15f, 0.15f, 0.2f, 0.9f), cross_);
    }
}

}  // namespace tuvik
