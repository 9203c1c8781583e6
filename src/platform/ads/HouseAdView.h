#pragma once
#include <map>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "platform/core/Component.h"

namespace tuvik {

class FontSet;
class GameObject;
class GlyphAtlas;
class HouseAdSdk;
class ScreenRect;
class TextLayout;
struct LaidOutText;
struct TextStyle;
struct Texture;

// The house ads that are on screen, drawn over the scene, with the child's taps on them: the
// banner strip, the full-screen interstitial and its close button, which closes it. Their pieces
// are UI targets, so a tap on an ad never reaches the scene behind it; a tap on a promotion does
// nothing yet (its link out will sit behind the parental gate). Sizes are in density-independent
// units of a 360-unit-wide screen, as ad networks give them.
class HouseAdView : public Component {
public:
    // Set at creation; the view shows nothing without one.
    HouseAdSdk* sdk = nullptr;
    // What it says, in the app's language (set by the app), and that language's BCP 47 tag.
    std::string adLabel = "Advertisement", title = "More apps", download = "Download";
    std::string language = "en";

    HouseAdView();
    ~HouseAdView() override;

protected:
    void Awake() override;
    void Update() override;

private:
    struct Piece {
        GameObject* object = nullptr;
        ScreenRect* rect = nullptr;
    };
    Piece MakePiece(const char* name, int order);
    void Place(Piece& piece, bool shown, glm::vec2 min, glm::vec2 max);
    void CloseClicked();
    // The text laid out in that box, from the last frame's layout when nothing changed.
    const LaidOutText& Laid(const std::string& text, glm::vec2 position, glm::vec2 size, const TextStyle& style);

    Piece banner_, interstitial_, close_;
    std::shared_ptr<const Texture> disc_, cross_;
    // Fonts are found only once an ad is drawn: most runs never show one.
    std::unique_ptr<FontSet> fonts_;
    std::unique_ptr<GlyphAtlas> atlas_;
    std::unique_ptr<TextLayout> layout_;
    std::map<std::string, LaidOutText> laid_;
};

}  // namespace tuvik
