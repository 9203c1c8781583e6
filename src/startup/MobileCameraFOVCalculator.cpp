#include "startup/MobileCameraFOVCalculator.h"

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"

namespace tuvik {
namespace {
// Lower bound first, so that bounds given the wrong way round still give a value (std::clamp with
// them reversed is undefined).
float Clamp(float value, float low, float high) {
    if (value < low) value = low;
    if (value > high) value = high;
    return value;
}
}  // namespace

std::optional<float> MobileCameraFOVCalculator::FieldOfView(float width, float height) const {
    if (!(height > 0)) return std::nullopt;
    const float a = Clamp(width / height, minAspectRatio, maxAspectRatio);
    // Equal bounds leave no range to interpolate across.
    if (minAspectRatio == maxAspectRatio) return maxAspectRatioFOV;
    const float fov = maxAspectRatioFOV + (a - maxAspectRatio) / (minAspectRatio - maxAspectRatio) *
                                              (minAspectRatioFOV - maxAspectRatioFOV);
    return Clamp(fov, maxAspectRatioFOV, minAspectRatioFOV);
}

void MobileCameraFOVCalculator::Start() {
    const Application& application = engine().application();
    const auto fov = FieldOfView(static_cast<float>(application.screenSize.x), static_cast<float>(application.screenSize.y));
    if (Camera* camera = Camera::main(engine()); camera && fov) camera->fieldOfView = *fov;
}

}  // namespace tuvik
