#pragma once
#include "tweens/PlayingTween.h"
#include "tweens/Vector3Tween.h"

namespace tuvik {

// Scales an object between two local scales, and knows whether a pass of it is playing.
// Enabling it puts it at From. PlayTween's flag is called `reset` here.
class UIScaleTween : public PlayingTween<Vector3Tween> {
public:
    UIScaleTween() : PlayingTween(glm::vec3(1.0f)) {}

    // Counts as played in and playing, starting nothing: the next toggle or reverse runs back.
    void SetAsReversed();
    void SetFrom();
    void SetTo();

protected:
    void OnEnable() override;
    void Start() override;
    void Write(glm::vec3 scale) override;
};

}  // namespace tuvik
