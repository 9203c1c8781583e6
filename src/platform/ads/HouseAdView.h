#pragma once
#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/ui/RectTransform.h"

namespace tuvik {

class GameObject;
class Canvas;
class HouseAdSdk;
struct Texture;

// The house ads that are on screen, drawn over the scene, with the child's taps on them: the
// banner strip, the full-screen interstitial and its close button, which closes it. Their pieces
// are UI targets, so a tap on an ad never reaches the scene behind it; a tap on a promotion does
// nothing yet (its link out will sit behind the parental gate). The view is a canvas over every
// other. Sizes are in density-independent units, as ad networks give them, the screen's shorter side
// being 360: the banner is 320 x 50 (large: 320 x 90) at the top or bottom centre; the interstitial
// covers the screen, its card shrunk to fit a landscape or tablet screen.
class HouseAdView : public Component {
public:
    // Where the displayed banner is on a screen of that size, in pixels (y down), so that the app's
    // layout can keep its controls clear of it; nullopt when no banner is displayed.
    static std::optional<UiRect> BannerRect(const HouseAdSdk& sdk, glm::vec2 screen);

    // Set at creation; the view shows nothing without one.
    HouseAdSdk* sdk = nullptr;
    // What it says, in the app's language (set by the app), and that language's BCP 47 tag.
    std::string adLabel = "Advertisement", title = "More apps", download = "Download";
    std::string language = "en";

protected:
    void Awake() override;
    void Update() override;

private:
    struct Piece {
        GameObject* object = nullptr;
        RectTransform* rect = nullptr;
    };
    Piece MakePiece(const char* name);
    void Place(Piece& piece, bool shown, glm::vec2 min, glm::vec2 max);
    void CloseClicked();

    Canvas* canvas_ = nullptr;
    Piece banner_, interstitial_, close_;
    std::shared_ptr<const Texture> disc_, cross_;
};

}  // namespace tuvik
