#pragma once
#include <string_view>

namespace tuvik {

// An easing curve of the tween library: the eased fraction of a pass, from the elapsed fraction k
// (0 at its start, 1 at its end). Values are blended as from + (to - from) * curve(k).
using EasingCurve = float (*)(float k);

// The library's curves, for the easing functions of scripts that share their equations.
namespace Easing {
float Linear(float k);
float InQuad(float k);
float OutQuad(float k);
float InOutQuad(float k);
float InCubic(float k);
float OutCubic(float k);
float InOutCubic(float k);
float InQuart(float k);
float OutQuart(float k);
float InOutQuart(float k);
float InQuint(float k);
float OutQuint(float k);
float InOutQuint(float k);
float InSine(float k);
float OutSine(float k);
float InOutSine(float k);
float InExpo(float k);
float OutExpo(float k);
float InOutExpo(float k);
float InCirc(float k);
float OutCirc(float k);
float InOutCirc(float k);
float Spring(float k);
float OutBounce(float k);
float InBounce(float k);
float InOutBounce(float k);
float InBack(float k);
float OutBack(float k);
float InOutBack(float k);
float InElastic(float k);
float OutElastic(float k);
float InOutElastic(float k);

// The formulas of the curves that are read from tables (the ones above follow them to within
// 2e-5, exactly at both ends).
namespace Exact {
float InSine(float k);
float OutSine(float k);
float InOutSine(float k);
float InExpo(float k);
float OutExpo(float k);
float InOutExpo(float k);
float Spring(float k);
float InElastic(float k);
float OutElastic(float k);
float InOutElastic(float k);
}  // namespace Exact
}  // namespace Easing

// The library's curves by name ("linear", "easeInQuad", ... "spring", "easeInOutElastic"); an
// unknown name is linear. Every curve gives exactly 0 at k = 0 and exactly 1 at k = 1, so a pass
// starts and ends exactly on its values (the exponential curves included, whose textbook forms stop
// 1/1024 short).
EasingCurve EasingCurveNamed(std::string_view name);

}  // namespace tuvik
