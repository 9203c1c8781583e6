#pragma once

namespace tuvik {

// Penner's easing equations for scene scripts: each takes the elapsed fraction k of a pass and
// gives the eased fraction. Nothing is clamped (Circular of |k| > 1 is not a number). No component
// of the app uses them; the tween library has curves of its own.
class EasingHelp {
public:
    EasingHelp() = delete;
    static float Linear(float k);
    struct Quadratic {
        static float In(float k);
        static float Out(float k);
        static float InOut(float k);
        static float Bezier(float k, float c);  // from 0 to 1 through the middle control value c
    };
#define TUVIK_EASING_GROUP(Name)          \
    struct Name {                         \
        static float In(float k);         \
        static float Out(float k);        \
        static float InOut(float k);      \
    };
    TUVIK_EASING_GROUP(Cubic)
    TUVIK_EASING_GROUP(Quartic)
    TUVIK_EASING_GROUP(Quintic)
    TUVIK_EASING_GROUP(Sinusoidal)
    TUVIK_EASING_GROUP(Exponential)
    TUVIK_EASING_GROUP(Circular)
    TUVIK_EASING_GROUP(Elastic)
    TUVIK_EASING_GROUP(Bounce)
    struct Back {
        static float In(float k);
        static float Out(float k);
        static float InOut(float k);

    private:
        static constexpr float s = 1.70158f;
        static constexpr float s2 = 2.5949094f;  // 1.70158 × 1.525
    };
#undef TUVIK_EASING_GROUP
};

}  // namespace tuvik
