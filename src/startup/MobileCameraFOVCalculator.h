#pragma once
#include <optional>

#include "platform/core/Component.h"

namespace tuvik {

// Fits the main camera's vertical field of view to the screen's shape once, when it first runs: a
// narrow phone gets a wider view, so that Tuvik fits across it.
class MobileCameraFOVCalculator : public Component {
public:
    float minAspectRatio = 0.46153846f;  // 9 : 19.5
    float maxAspectRatio = 0.5625f;      // 9 : 16
    float minAspectRatioFOV = 47;
    float maxAspectRatioFOV = 35;

    // The field of view for a screen of that many pixels; none for a screen with no height.
    std::optional<float> FieldOfView(float width, float height) const;

protected:
    void Start() override;
};

}  // namespace tuvik
