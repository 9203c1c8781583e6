#pragma once
#include <glm/vec4.hpp>

#include "tweens/ReversibleTween.h"

namespace tuvik {

class Graphic;

// Blends the colour of the graphic on its object (an image, a text, any Graphic) between two
// colours, channel by channel. Its first run puts the graphic at From.
class UIColorTween : public ReversibleTween<glm::vec4> {
public:
    glm::vec4 From{0.0f};
    glm::vec4 To{0.0f};

    // From -> To, unless played in already.
    void PlayTween();

protected:
    void Start() override { Write(From); }
    void AutoPlay() override { PlayTween(); }
    glm::vec4 ForwardFrom() const override { return From; }
    glm::vec4 ForwardTo() const override { return To; }
    void Write(glm::vec4 colour) override;

private:
    Cached<Graphic> image;
};

}  // namespace tuvik
