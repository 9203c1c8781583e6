#pragma once
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "platform/core/Component.h"

namespace tuvik {

class GameObject;
class Canvas;
class HouseAdSdk;
class RectTransform;
struct Texture;

// The house ads that are on screen, drawn over the scene, with the child's taps on them: the
// banner strip, the full-screen interstitial and its close button, which closes it. Their pieces
// are UI targets, so a tap on an ad never reaches the scene behind it; a tap on a promotion does
// nothing yet (its link out will sit behind the parental gate). The view is a canvas over every
// other; sizes are in density-independent units of a 360-unit-wide screen, as ad networks give them.
class HouseAdView : public Component {
public:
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
