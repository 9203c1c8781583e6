/*
 * Maps an elapsed fraction to an eased one with pure functions that share no state. Most groups
 * forward to the platform's Easing curves; the linear, Bezier, exponential and elastic ones are
 * computed here. The exponential and elastic formulas miss an end point slightly, so they return 0
 * and 1 there by explicit tests.
 */
#include "tweens/EasingHelp.h"

#include "platform/tween/Easing.h"

#include <cmath>
#include <numbers>

namespace tuvik {
namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}  // namespace

float EasingHelp::Linear(float k) { return k; }

float EasingHelp::Quadratic::In(float k) { return Easing::InQuad(k); }
float EasingHelp::Quadratic::Out(float k) { return Easing::OutQuad(k); }
float EasingHelp::Quadratic::InOut(float k) { return Easing::InOutQuad(k); }
// A quadratic Bezier curve with its end values fixed at 0 and 1. At k = 0.5, c = 0.5 gives 0.25 +
// 0.25 = 0.5, the straight line, while c = 1 gives 0.5 + 0.25 = 0.75.
float EasingHelp::Quadratic::Bezier(float k, float c) { return c * 2 * k * (1 - k) + k * k; }

float EasingHelp::Cubic::In(float k) { return Easing::InCubic(k); }
float EasingHelp::Cubic::Out(float k) { return Easing::OutCubic(k); }
float EasingHelp::Cubic::InOut(float k) { return Easing::InOutCubic(k); }

float EasingHelp::Quartic::In(float k) { return Easing::InQuart(k); }
float EasingHelp::Quartic::Out(float k) { return Easing::OutQuart(k); }
float EasingHelp::Quartic::InOut(float k) { return Easing::InOutQuart(k); }

float EasingHelp::Quintic::In(float k) { return Easing::InQuint(k); }
float EasingHelp::Quintic::Out(float k) { return Easing::OutQuint(k); }
float EasingHelp::Quintic::InOut(float k) { return Easing::InOutQuint(k); }

float EasingHelp::Sinusoidal::In(float k) { return Easing::InSine(k); }
float EasingHelp::Sinusoidal::Out(float k) { return Easing::OutSine(k); }
float EasingHelp::Sinusoidal::InOut(float k) { return Easing::InOutSine(k); }

// Without the test, k = 0 would give 1/1024 instead of 0, a small jump at the start.
float EasingHelp::Exponential::In(float k) { return k == 0 ? 0 : std::pow(1024.0f, k - 1); }
// The mirror case: at k = 1 the formula alone stops at 1 - 1/1024.
float EasingHelp::Exponential::Out(float k) { return k == 1 ? 1 : 1 - std::pow(2.0f, -10 * k); }
float EasingHelp::Exponential::InOut(float k) {
    if (k == 0) return 0;
    if (k == 1) return 1;
    // Stretches each half of the pass to a full curve of half height: k = 0.25 gives t = 0.5 and
    // 0.5/32 = 0.015625, and k = 0.75 gives t = 1.5 and 0.984375.
    const float t = 2 * k;
    return t < 1 ? 0.5f * std::pow(1024.0f, t - 1) : 0.5f * (2 - std::pow(2.0f, -10 * (t - 1)));
}

float EasingHelp::Circular::In(float k) { return Easing::InCirc(k); }
float EasingHelp::Circular::Out(float k) { return Easing::OutCirc(k); }
float EasingHelp::Circular::InOut(float k) { return Easing::InOutCirc(k); }

// Amplitude 1, period 0.4, phase shift 0.1.
float EasingHelp::Elastic::In(float k) {
    if (k == 0) return 0;
    if (k == 1) return 1;
    // A sine wave whose height doubles with every tenth of k. It swings outside 0 to 1: at k = 0.8
    // the height is 0.25 and the sine 1, which gives -0.25.
    return -std::pow(2.0f, 10 * (k - 1)) * std::sin((k - 1 - 0.1f) * 2 * kPi / 0.4f);
}
float EasingHelp::Elastic::Out(float k) {
    if (k == 0) return 0;
    if (k == 1) return 1;
    // The swing dies away around 1 and overshoots it: k = 0.2 gives 0.25 + 1 = 1.25.
    return std::pow(2.0f, -10 * k) * std::sin((k - 0.1f) * 2 * kPi / 0.4f) + 1;
}
float EasingHelp::Elastic::InOut(float k) {
    if (k == 0) return 0;
    if (k == 1) return 1;
    // Runs from -1 to 1 and is 0 halfway, where both branches give 0.5, so the halves join without
    // a step.
    const float u = 2 * k - 1;
    if (2 * k < 1) return -0.5f * std::pow(2.0f, 10 * u) * std::sin((u - 0.1f) * 2 * kPi / 0.4f);
    return 0.5f * std::pow(2.0f, -10 * u) * std::sin((u - 0.1f) * 2 * kPi / 0.4f) + 1;
}

float EasingHelp::Back::In(float k) { return Easing::InBack(k); }
float EasingHelp::Back::Out(float k) { return Easing::OutBack(k); }
float EasingHelp::Back::InOut(float k) { return Easing::InOutBack(k); }

float EasingHelp::Bounce::Out(float k) { return Easing::OutBounce(k); }
float EasingHelp::Bounce::In(float k) { return Easing::InBounce(k); }
float EasingHelp::Bounce::InOut(float k) { return Easing::InOutBounce(k); }

}  // namespace tuvik
