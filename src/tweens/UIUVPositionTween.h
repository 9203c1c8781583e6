#pragma once
#include <glm/vec2.hpp>

#include "tweens/PlayingTween.h"
#include "tweens/ReversibleTween.h"

namespace tuvik {

class RawImage;

// Slides the texture window of the raw image on its object (a scrolling texture) between two
// positions in texture coordinates, keeping the window's size, and knows whether a pass of it is
// playing. Every enable and its first run put the window at FromXY. PlayTween's flag is called
// `reset` here.
class UIUVPositionTween : public PlayingTween<ReversibleTween<glm::vec2>> {
public:
    glm::vec2 FromXY{0.0f};
    glm::vec2 ToXY{0.0f};

    // FromXY -> ToXY; unless forced, nothing when played in already.
    void PlayTween(bool reset);
    void SetFrom();
    void SetTo();

protected:
    void OnEnable() override;
    void Start() override { Write(FromXY); }
    void AutoPlay() override { PlayTween(false); }
    glm::vec2 ForwardFrom() const override { return FromXY; }
    glm::vec2 ForwardTo() const override { return ToXY; }
    void Write(glm::vec2 position) override;

private:
    Cached<RawImage> rawImage;
};

}  // namespace tuvik
