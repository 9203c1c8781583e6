#pragma once
#include <cstdint>

namespace tuvik::Kestal {

// Whether the device counts as a tablet or a smartphone, by the largest banner its screen holds.
class Utils {
public:
    Utils() = delete;

    enum class TypeDevice : std::int32_t { TD_Tablet = 0, TD_Smartphone = 1 };

    // The running engine's screen.
    static TypeDevice getTypeDevice();
    // A screen of that many pixels at that density (dots per inch).
    static TypeDevice getTypeDevice(float width, float height, float dpi);
};

}  // namespace tuvik::Kestal
