#include "platform/tween/Easing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace tuvik {
namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}  // namespace

namespace Easing {

float Linear(float k) { return std::clamp(k, 0.0f, 1.0f); }
float InQuad(float k) { return k * k; }
float OutQuad(float k) { return -k * (k - 2); }
float InOutQuad(float k) {
    const float t = k * 2;
    return t < 1 ? 0.5f * t * t : -0.5f * ((t - 1) * (t - 3) - 1);
}
float InCubic(float k) { return k * k * k; }
float OutCubic(float k) {
    const float u = k - 1;
    return u * u * u + 1;
}
float InOutCubic(float k) {
    const float t = k * 2;
    if (t < 1) return 0.5f * t * t * t;
    const float u = t - 2;
    return 0.5f * (u * u * u + 2);
}
float InQuart(float k) { return k * k * k * k; }
float OutQuart(float k) {
    const float u = k - 1;
    return -(u * u * u * u - 1);
}
float InOutQuart(float k) {
    const float t = k * 2;
    if (t < 1) return 0.5f * t * t * t * t;
    const float u = t - 2;
    return -0.5f * (u * u * u * u - 2);
}
float InQuint(float k) { return k * k * k * k * k; }
float OutQuint(float k) {
    const float u = k - 1;
    return u * u * u * u * u + 1;
}
float InOutQuint(float k) {
    const float t = k * 2;
    if (t < 1) return 0.5f * t * t * t * t * t;
    const float u = t - 2;
    return 0.5f * (u * u * u * u * u + 2);
}
float Exact::InSine(float k) { return 1 - std::cos(k * kPi / 2); }
float Exact::OutSine(float k) { return std::sin(k * kPi / 2); }
float Exact::InOutSine(float k) { return -0.5f * (std::cos(kPi * k) - 1); }
// The exponential curves with their end cases, so that a pass ends on its end value. 2^x is
// exp2(x), a little cheaper than pow(2, x) and equal to it for every float the curves pass it.
float Exact::InExpo(float k) { return k <= 0 ? 0 : k >= 1 ? 1 : std::exp2(10 * (k - 1)); }
float Exact::OutExpo(float k) { return k <= 0 ? 0 : k >= 1 ? 1 : 1 - std::exp2(-10 * k); }
float Exact::InOutExpo(float k) {
    if (k <= 0) return 0;
    if (k >= 1) return 1;
    const float t = k * 2;
    return t < 1 ? 0.5f * std::exp2(10 * (t - 1)) : 0.5f * (2 - std::exp2(-10 * (t - 1)));
}
float InCirc(float k) { return -(std::sqrt(1 - k * k) - 1); }
float OutCirc(float k) {
    const float u = k - 1;
    return std::sqrt(1 - u * u);
}
float InOutCirc(float k) {
    const float t = k * 2;
    if (t < 1) return -0.5f * (std::sqrt(1 - t * t) - 1);
    const float u = t - 2;
    return 0.5f * (std::sqrt(1 - u * u) + 1);
}
float Exact::Spring(float k) {
    const float v = std::clamp(k, 0.0f, 1.0f);
    return (std::sin(v * kPi * (0.2f + 2.5f * v * v * v)) * std::pow(1 - v, 2.2f) + v) * (1 + 1.2f * (1 - v));
}
float OutBounce(float k) {
    if (k < 0.36363637f) return 7.5625f * k * k;
    if (k < 0.72727275f) {
        const float u = k - 0.54545456f;
        return 7.5625f * u * u + 0.75f;
    }
    if (k < 0.90909094f) {
        const float u = k - 0.8181818f;
        return 7.5625f * u * u + 0.9375f;
    }
    const float u = k - 0.95454544f;
    return 7.5625f * u * u + 0.984375f;
}
float InBounce(float k) { return 1 - OutBounce(1 - k); }
float InOutBounce(float k) { return k < 0.5f ? 0.5f * (1 - OutBounce(1 - 2 * k)) : 0.5f * OutBounce(2 * k - 1) + 0.5f; }
namespace {
constexpr float kBack = 1.70158f, kBackInOut = 2.5949094f;
}  // namespace
float InBack(float k) { return k * k * ((kBack + 1) * k - kBack); }
float OutBack(float k) {
    const float u = k - 1;
    return u * u * ((kBack + 1) * u + kBack) + 1;
}
float InOutBack(float k) {
    const float t = k * 2;
    if (t < 1) return 0.5f * t * t * ((kBackInOut + 1) * t - kBackInOut);
    const float u = t - 2;
    return 0.5f * (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2);
}
// The library's elastic curves: period 0.3, phase shift 0.075, the change as amplitude.
namespace {
constexpr float kPeriod = 0.3f, kShift = kPeriod / 4;
}  // namespace
float Exact::InElastic(float k) {
    if (k <= 0) return 0;
    if (k >= 1) return 1;
    const float u = k - 1;
    return -(std::exp2(10 * u) * std::sin((u - kShift) * 2 * kPi / kPeriod));
}
float Exact::OutElastic(float k) {
    if (k <= 0) return 0;
    if (k >= 1) return 1;
    return std::exp2(-10 * k) * std::sin((k - kShift) * 2 * kPi / kPeriod) + 1;
}
float Exact::InOutElastic(float k) {
    if (k <= 0) return 0;
    if (k * 2 >= 2) return 1;
    const float u = k * 2 - 1;
    if (k * 2 < 1) return -0.5f * std::exp2(10 * u) * std::sin((u - kShift) * 2 * kPi / kPeriod);
    return 0.5f * std::exp2(-10 * u) * std::sin((u - kShift) * 2 * kPi / kPeriod) + 1;
}

namespace {
// The curves built on sin, cos, exp2 and pow cost a tween as much again as the polynomial ones, a
// call or two into the maths library every frame. They are read from a table made once from their
// formulas instead, linearly between 4096 steps: exact at every step, and everywhere else within 2e-5 of
// the formula (the elastic ones, which turn fastest; the sine ones within 2e-7), a fiftieth of a
// pixel on a 1000-pixel slide.
class CurveTable {
public:
    static constexpr int kSteps = 4096;
    // The ends hold the values the curve tends to there: the exponential and elastic curves jump to
    // their end values only at k = 0 and k = 1 themselves, which the formula answers.
    explicit CurveTable(EasingCurve formula) {
        for (int i = 1; i < kSteps; ++i) values_[i] = formula(static_cast<float>(i) / kSteps);
        values_[0] = formula(std::nextafter(0.0f, 1.0f));
        values_[kSteps] = formula(std::nextafter(1.0f, 0.0f));
    }
    // For k in (0, 1).
    float operator()(float k) const {
        const float x = k * kSteps;  // exact: a power of two
        const int i = static_cast<int>(x);
        return values_[i] + (values_[i + 1] - values_[i]) * (x - static_cast<float>(i));
    }

private:
    std::array<float, kSteps + 1> values_;
};
// Made as the program starts (nothing tweens before main), so a call does not test for the table.
template <EasingCurve Formula>
const CurveTable kTable(Formula);
template <EasingCurve Formula>
float Tabled(float k) {
    // Outside a pass (a script's own use, or not a number) the formula answers, as it always has.
    return k > 0 && k < 1 ? kTable<Formula>(k) : Formula(k);
}
}  // namespace
float InSine(float k) { return Tabled<Exact::InSine>(k); }
float OutSine(float k) { return Tabled<Exact::OutSine>(k); }
float InOutSine(float k) { return Tabled<Exact::InOutSine>(k); }
float InExpo(float k) { return Tabled<Exact::InExpo>(k); }
float OutExpo(float k) { return Tabled<Exact::OutExpo>(k); }
float InOutExpo(float k) { return Tabled<Exact::InOutExpo>(k); }
float Spring(float k) { return Tabled<Exact::Spring>(k); }
float InElastic(float k) { return Tabled<Exact::InElastic>(k); }
float OutElastic(float k) { return Tabled<Exact::OutElastic>(k); }
float InOutElastic(float k) { return Tabled<Exact::InOutElastic>(k); }

}  // namespace Easing

namespace {
using namespace Easing;

constexpr std::pair<std::string_view, EasingCurve> kCurves[] = {
    {"easeInQuad", InQuad},       {"easeOutQuad", OutQuad},       {"easeInOutQuad", InOutQuad},
    {"easeInCubic", InCubic},     {"easeOutCubic", OutCubic},     {"easeInOutCubic", InOutCubic},
    {"easeInQuart", InQuart},     {"easeOutQuart", OutQuart},     {"easeInOutQuart", InOutQuart},
    {"easeInQuint", InQuint},     {"easeOutQuint", OutQuint},     {"easeInOutQuint", InOutQuint},
    {"easeInSine", InSine},       {"easeOutSine", OutSine},       {"easeInOutSine", InOutSine},
    {"easeInExpo", InExpo},       {"easeOutExpo", OutExpo},       {"easeInOutExpo", InOutExpo},
    {"easeInCirc", InCirc},       {"easeOutCirc", OutCirc},       {"easeInOutCirc", InOutCirc},
    {"linear", Linear},           {"spring", Spring},             {"easeInBounce", InBounce},
    {"easeOutBounce", OutBounce}, {"easeInOutBounce", InOutBounce}, {"easeInBack", InBack},
    {"easeOutBack", OutBack},     {"easeInOutBack", InOutBack},   {"easeInElastic", InElastic},
    {"easeOutElastic", OutElastic}, {"easeInOutElastic", InOutElastic},
};

}  // namespace

EasingCurve EasingCurveNamed(std::string_view name) {
    for (const auto& [curveName, curve] : kCurves)
        if (curveName == name) return curve;
    return Linear;
}

}  // namespace tuvik
