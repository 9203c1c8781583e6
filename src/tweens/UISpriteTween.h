#pragma once
#include <memory>
#include <vector>

#include "tweens/ReversibleTween.h"

namespace tuvik {

class Image;
struct Sprite;

// Steps the image on its object through a list of sprites, a flip-book: a forward pass runs 0 to
// n over the n sprites and shows sprite i while the value's whole part is i, so that each shows for
// Duration / n and the last stays at the end; a reverse pass runs n to 0 and ends on the first.
// It has no curve of its own: the Ease it inherits is hidden, and its passes are linear whatever that
// holds. With no sprites it shows and changes nothing, and its passes still raise their events.
class UISpriteTween : public ReversibleTween<float> {
public:
    std::vector<std::shared_ptr<const Sprite>> ImageSpriteList;

    // Forward, unless played in already.
    void PlayTween();

protected:
    void OnEnable() override {}  // its disable has cleared the flags
    void Start() override;
    // Stops, clears both flags and, once it has run, shows the first sprite again.
    void OnDisable() override;
    void AutoPlay() override { PlayTween(); }
    float ForwardFrom() const override { return 0; }
    float ForwardTo() const override { return static_cast<float>(ImageSpriteList.size()); }
    void Write(float step) override;
    PassTiming Timing() const override;

private:
    using ReversibleTween::Ease;

    void Show(std::size_t index);

    Cached<Image> image;
    bool ran = false;  // Start has run
};

}  // namespace tuvik
