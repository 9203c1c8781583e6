#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

#include "platform/core/Ref.h"
#include "tweens/PairTween.h"

namespace tuvik {

class RectTransform;

// Carries an interface element from where it was when created onto another element, `Target`,
// and back: its pivot in canvas units and its rotation in the world. The target is read at every
// update, so the element follows it; overshooting curves are flattened at both ends. Enabling it
// puts the element back where it was created.
class UITransformToObjectTween : public PairTween<float> {
public:
    Ref<RectTransform> Target;
    Notification<> OnReverseStart;
    Notification<> OnReverseCompleted;

    glm::vec2 OriginalPosition{0.0f};  // the pivot in canvas units when created
    glm::quat OriginalRotation{1, 0, 0, 0};

    // Onto Target, unless played in already.
    void PlayTween();
    // Back, only when played in.
    void ReverseTween();
    void ToggleTween();

protected:
    void Awake() override;
    void OnEnable() override;
    void AutoPlay() override { PlayTween(); }
    // A blend fraction: 0 where it was created, 1 on Target.
    float ForwardFrom() const override { return 0; }
    float ForwardTo() const override { return 1; }
    void Write(float fraction) override;
};

}  // namespace tuvik
