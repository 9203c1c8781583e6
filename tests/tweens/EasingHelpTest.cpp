#include "tweens/EasingHelp.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tweens/TweenNames.h"

namespace tuvik {
namespace {

TEST(EasingHelp, TheEquationsAsScriptsGetThemUnclamped) {
    struct Case {
        const char* what;
        float got, want, tolerance;
    };
    const Case cases[] = {
        {"Linear(2)", EasingHelp::Linear(2), 2, 0},
        {"Quadratic.Bezier(0.5, 1)", EasingHelp::Quadratic::Bezier(0.5f, 1), 0.75f, 1e-6f},
        {"Quadratic.InOut(0.25)", EasingHelp::Quadratic::InOut(0.25f), 0.125f, 1e-6f},
        {"Cubic.InOut(0.75)", EasingHelp::Cubic::InOut(0.75f), 0.9375f, 1e-6f},
        {"Quartic.Out(0.5)", EasingHelp::Quartic::Out(0.5f), 0.9375f, 1e-6f},
        {"Quintic.In(0.5)", EasingHelp::Quintic::In(0.5f), 0.03125f, 1e-7f},
        {"Sinusoidal.InOut(0.5)", EasingHelp::Sinusoidal::InOut(0.5f), 0.5f, 1e-6f},
        {"Exponential.In(0)", EasingHelp::Exponential::In(0), 0, 0},
        {"Exponential.In(1e-6)", EasingHelp::Exponential::In(1e-6f), 1.0f / 1024, 1e-6f},
        {"Exponential.Out(1)", EasingHelp::Exponential::Out(1), 1, 0},
        {"Elastic.InOut(0)", EasingHelp::Elastic::InOut(0), 0, 0},
        {"Elastic.InOut(1)", EasingHelp::Elastic::InOut(1), 1, 0},
        {"Elastic.In(1)", EasingHelp::Elastic::In(1), 1, 0},
        {"Back.In(0.42)", EasingHelp::Back::In(0.42f), -0.1f, 0.005f},
        {"Back.Out(0.58)", EasingHelp::Back::Out(0.58f), 1.1f, 0.005f},
        {"Bounce.Out(1)", EasingHelp::Bounce::Out(1), 1, 1e-6f},
        {"Bounce.InOut(0.5)", EasingHelp::Bounce::InOut(0.5f), 0.5f, 1e-6f},
        {"Circular.Out(0.5)", EasingHelp::Circular::Out(0.5f), std::sqrt(0.75f), 1e-6f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, c.tolerance) << c.what;
    EXPECT_TRUE(std::isnan(EasingHelp::Circular::In(1.5f))) << "nothing is clamped";
}

TEST(TweenNames, NameEveryCurveAndLoopAndFallBackForValuesOutsideTheEnumerations) {
    EXPECT_EQ(TweenNames::Ease(EaseInQuad), "easeInQuad");
    EXPECT_EQ(TweenNames::Ease(21), "linear");
    EXPECT_EQ(TweenNames::Ease(22), "spring");
    EXPECT_EQ(TweenNames::Ease(EaseInOutElastic), "easeInOutElastic");
    EXPECT_EQ(TweenNames::Loop(2), "pingPong");
    EXPECT_EQ(TweenNames::Ease(32), "linear");
    EXPECT_EQ(TweenNames::Ease(-1), "linear");
    EXPECT_EQ(TweenNames::Loop(3), "none");
}

}  // namespace
}  // namespace tuvik
