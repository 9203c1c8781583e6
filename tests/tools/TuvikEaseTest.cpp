// tools/tuvik-ease: a curve's values at given points, the plot of every curve, and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {

struct EaseRun {
    int status = -1;
    std::string out, errors;
};

EaseRun Ease(const std::vector<std::string>& args) {
    test::TempDir dir;
    std::vector<std::string> argv{TUVIK_EASE_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    EaseRun run;
    {
        test::Process process(argv, {.out = dir / "out", .errors = dir / "errors"});
        run.status = process.Wait(std::chrono::seconds(30)).value_or(-1);
    }
    run.out = test::ReadBytes(dir / "out");
    run.errors = test::ReadBytes(dir / "errors");
    return run;
}

std::vector<double> Values(const std::string& out) {
    std::istringstream in(out);
    std::vector<double> values;
    for (double v; in >> v;) values.push_back(v);
    return values;
}

TEST(TuvikEase, PrintsTheLibrarysAndTheScriptsCurvesOneValueALine) {
    struct Case {
        std::vector<std::string> args;
        std::vector<double> want;
    };
    const Case cases[] = {
        {{"--curve", "easeOutQuad", "--k", "0", "0.25", "0.5", "1"}, {0, 0.4375, 0.75, 1}},
        {{"--curve", "linear", "--k", "-1", "2"}, {0, 1}},  // the library clamps
        {{"--curve", "Linear", "--k", "2"}, {2}},           // the scripts' does not
        {{"--curve", "easeOutExpo", "--k", "1"}, {1}},
        {{"--curve", "Back.Out", "--k", "0.58"}, {1.1}},
        {{"--curve", "Bounce.Out", "--k", "1"}, {1}},
        {{"--curve", "Quadratic.Bezier:1", "--k", "0.5"}, {0.75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const EaseRun run = Ease(c.args);
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::vector<double> got = Values(run.out);
        ASSERT_EQ(got.size(), c.want.size()) << run.out;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-3) << i;
    }
}

TEST(TuvikEase, DrawsEveryCurveIntoOnePng) {
    test::TempDir dir;
    const EaseRun run = Ease({"--plot", (dir / "curves.png").string()});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string png = test::ReadBytes(dir / "curves.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const auto big = [&](std::size_t at) {
        return static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
               static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(big(16), 8 * 128) << "eight panels a row";
    EXPECT_EQ(big(20), 8 * 112) << "63 curves in eight rows";
}

TEST(TuvikEase, RefusesBadArgumentsWithOneErrorLine) {
    test::TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {"--curve", "easeOutNothing", "--k", "0.5"},
        {"--curve", "Back.Sideways", "--k", "0.5"},
        {"--curve", "Quadratic.Bezier:x", "--k", "0.5"},
        {"--curve", "easeOutQuad", "--k", "half"},
        {"--curve", "easeOutQuad"},
        {"--k", "0.5"},
        {},
        {"--plot", (dir / "missing" / "curves.png").string()},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.empty() ? "no arguments" : args[0] + " " + args[1]);
        const EaseRun run = Ease(args);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

}  // namespace
}  // namespace tuvik
