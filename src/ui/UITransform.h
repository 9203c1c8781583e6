#pragma once
#include <glm/vec2.hpp>

#include "platform/core/Component.h"

namespace tuvik {

// Applies and reverts a fixed offset, scale factor and turn to the element it sits on, each from
// the element's resting place as it was when the component first ran. Each effect remembers that
// it was applied, so Exit can take the applied ones off for a while and Enter put them back. The
// depth of the position and of the scale is written as 0. An interface element's position is its
// anchored position, the one its layout places it by.
class UITransform : public Component {
public:
    glm::vec2 PositionDelta{0.0f};  // added to the resting position
    glm::vec2 ScaleDelta{1.0f};     // factors of the resting scale, per axis
    float RotateDeltaZ = 0;         // degrees added to the resting turn about the axis facing the viewer

    void DoPosition();
    void UndoPosition();
    void DoScale();
    void UndoScale();
    void DoRotation();
    void UndoRotation();
    // The applied effects again, in the order position, scale, rotation; their flags untouched.
    void Enter();
    // The applied effects' resting values, in the same order; their flags untouched.
    void Exit();

protected:
    void Start() override;

private:
    // Each effect from the resting value, applied or not.
    void PlacePosition(bool applied);
    void PlaceScale(bool applied);
    void PlaceRotation(bool applied);
    // Every effect whose flag is set.
    void PlaceActivated(bool applied);

    // The resting values; until the first run an element at the origin, unscaled and unturned.
    glm::vec2 restingPosition_{0.0f};
    glm::vec2 restingScale_{1.0f};
    float restingAngle_ = 0;
    bool _positionActivated = false;
    bool _scaleActivated = false;
    bool _rotationActivated = false;
};

}  // namespace tuvik
