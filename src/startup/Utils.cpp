#include "startup/Utils.h"

#include "platform/core/Engine.h"

namespace tuvik::Kestal {
namespace {
struct MinimumSize {
    float width, height;
    Utils::TypeDevice type;
};
// In density-independent pixels, the largest first.
constexpr MinimumSize kSizes[] = {{728, 90, Utils::TypeDevice::TD_Tablet}, {320, 50, Utils::TypeDevice::TD_Smartphone}};
}  // namespace

Utils::TypeDevice Utils::getTypeDevice(float width, float height, float dpi) {
    const float scale = dpi / 160.0f;
    for (const MinimumSize& size : kSizes)
        if (width >= size.width * scale && height >= size.height * scale) return size.type;
    return TypeDevice::TD_Tablet;
}

Utils::TypeDevice Utils::getTypeDevice() {
    Engine* engine = Engine::running();
    if (!engine) return TypeDevice::TD_Tablet;
    const Application& a = engine->application();
    return getTypeDevice(static_cast<float>(a.screenSize.x), static_cast<float>(a.screenSize.y), a.screenDpi);
}

}  // namespace tuvik::Kestal
