// tuvik-ease: prints the values of an easing curve at given points, one a line, and draws every
// curve into one PNG, a labelled panel each: the tween library's curves by their names
// ("easeOutBack"), then the scripts' easing functions by group and kind ("Back.Out").
#include <stb/stb_easy_font.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/CliParse.h"
#include "platform/render/RenderSystem.h"
#include "platform/tween/Easing.h"
#include "tweens/EasingHelp.h"
#include "tweens/TweenNames.h"

namespace {

using tuvik::EasingHelp;

// Find looks a curve up by this name and Plot prints the same name as the panel's label, so a
// label read off the plot can be passed to --curve as it stands.
struct Curve {
    std::string name;
    std::function<float(float)> at;
};

// Every curve the tool knows, in the order of the plot's panels.
std::vector<Curve> Curves() {
    std::vector<Curve> curves;
    for (const std::string& name : tuvik::TweenNames::easeTypes) curves.push_back({name, tuvik::EasingCurveNamed(name)});
    curves.push_back({"Linear", EasingHelp::Linear});
// #Group turns the argument into a string literal, which joins the one beside it: Back gives
// "Back" ".Out", that is "Back.Out", next to EasingHelp::Back::Out. Name and function come from
// one token, so they cannot drift apart.
#define TUVIK_EASE_GROUP(Group)                                      \
    curves.push_back({#Group ".In", EasingHelp::Group::In});         \
    curves.push_back({#Group ".Out", EasingHelp::Group::Out});       \
    curves.push_back({#Group ".InOut", EasingHelp::Group::InOut});
    TUVIK_EASE_GROUP(Quadratic)
    TUVIK_EASE_GROUP(Cubic)
    TUVIK_EASE_GROUP(Quartic)
    TUVIK_EASE_GROUP(Quintic)
    TUVIK_EASE_GROUP(Sinusoidal)
    TUVIK_EASE_GROUP(Exponential)
    TUVIK_EASE_GROUP(Circular)
    TUVIK_EASE_GROUP(Elastic)
    TUVIK_EASE_GROUP(Back)
    TUVIK_EASE_GROUP(Bounce)
#undef TUVIK_EASE_GROUP
    return curves;
}

// A curve by name; "Quadratic.Bezier:C" is the Bézier with middle control value C.
std::optional<Curve> Find(const std::string& name) {
    // The match is exact, case included. The range-for keeps the temporary vector alive for the
    // whole loop, and the return copies the curve out before it goes.
    for (Curve& curve : Curves())
        if (curve.name == name) return curve;
    const std::string bezier = "Quadratic.Bezier:";
    if (name.rfind(bezier, 0) == 0) {
        const std::string text = name.substr(bezier.size());
        std::size_t used = 0;
        float c = 0;
        try {
            // stof throws when the text does not start with a number or the number is out of
            // range; otherwise it sets used to how many characters it read.
            c = std::stof(text, &used);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        // stof stops quietly at the first character it cannot use, so "0.5x" gives 0.5 with used 3
        // of 4 and is turned down here. It also reads "inf" and "nan", hence the second test.
        if (used != text.size() || !std::isfinite(c)) return std::nullopt;
        // c is captured by value because the curve is called after this function has returned.
        return Curve{name, [c](float k) { return EasingHelp::Quadratic::Bezier(k, c); }};
    }
    return std::nullopt;
}

// Panels of 128 x 112 pixels, 8 a row: a label, then k from 0 to 1 across and values from -0.5 to
// 1.5 up, with lines at 0 and 1 both ways.
constexpr int kColumns = 8, kPanelW = 128, kPanelH = 112, kLabelH = 14, kMargin = 8;

class Picture {
public:
    Picture(int width, int height) {
        frame_.width = width;
        frame_.height = height;
        // 255 in all four bytes is opaque white. Fill writes only the three colour bytes, so alpha
        // stays 255.
        frame_.pixels.assign(static_cast<std::size_t>(width) * height * 4, 255);
    }
    // The rectangle is half open: x1 and y1 are just past the last pixel. It is clipped to the
    // picture, and an empty or reversed one draws nothing.
    void Fill(int x0, int y0, int x1, int y1, const unsigned char (&rgb)[3]) {
        for (int y = std::max(0, y0); y < std::min(frame_.height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(frame_.width, x1); ++x) {
                unsigned char* p = &frame_.pixels[(static_cast<std::size_t>(y) * frame_.width + x) * 4];
                std::copy(rgb, rgb + 3, p);
            }
    }
    void Label(int x, int y, const std::string& text) {
        // stb_easy_font_print takes a mutable, null-terminated char pointer, hence the copy.
        std::vector<char> copy(text.begin(), text.end());
        copy.push_back('\0');
        unsigned char colour[4] = {0, 0, 0, 255};
        // Room for 2000 quads of 16 floats, static to keep 128,000 bytes off the stack. Calls
        // share it, so labels must be drawn from one thread at a time.
        static float quads[4 * 4 * 2000];
        const int count = stb_easy_font_print(static_cast<float>(x), static_cast<float>(y), copy.data(), colour, quads,
                                              sizeof(quads));
        for (int q = 0; q < count; ++q) {
            const float* v = &quads[q * 16];  // four vertices of x, y, z and a packed colour
            // Vertices 0 and 2 are opposite corners, at floats 0 and 8 since each vertex takes
            // four, so together they give the whole rectangle.
            Fill(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[8]), static_cast<int>(v[9]), kInk);
        }
    }
    const tuvik::Frame& frame() const { return frame_; }

    static constexpr unsigned char kInk[3] = {0, 0, 0};

private:
    tuvik::Frame frame_;
};

bool Plot(const std::vector<Curve>& curves, const std::string& file) {
    // Division rounded up, so a part-filled last row counts: 33 curves give 40 / 8 = 5 rows.
    const int rows = (static_cast<int>(curves.size()) + kColumns - 1) / kColumns;
    Picture picture(kColumns * kPanelW, rows * kPanelH);
    const unsigned char guide[3] = {200, 200, 200}, line[3] = {20, 60, 200};
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const int left = static_cast<int>(i % kColumns) * kPanelW, top = static_cast<int>(i / kColumns) * kPanelH;
        const int x0 = left + kMargin, x1 = left + kPanelW - kMargin;
        const int y0 = top + kLabelH, y1 = top + kPanelH - 2;
        // Larger values lie higher, so the row falls from y1 as the value grows. The span is 96
        // rows: -0.5 lands on y1, 0 on y1 - 24, 1 on y1 - 72 and 1.5 on y0.
        const auto row = [&](float value) { return static_cast<int>(std::lround(y1 - (value + 0.5f) / 2.0f * (y1 - y0))); };
        picture.Label(left + 4, top + 3, curves[i].name);
        picture.Fill(x0, row(0), x1 + 1, row(0) + 1, guide);
        picture.Fill(x0, row(1), x1 + 1, row(1) + 1, guide);
        picture.Fill(x0, y0, x0 + 1, y1, guide);
        picture.Fill(x1, y0, x1 + 1, y1, guide);
        int last = -1;  // the row of the last point drawn, -1 after a gap
        for (int x = x0; x <= x1; ++x) {
            // x1 - x0 is 112, so the loop takes 113 samples and hits k = 0 and k = 1 exactly.
            const float value = curves[i].at(static_cast<float>(x - x0) / static_cast<float>(x1 - x0));
            // This test must come before row(), as lround has no meaningful result for infinity or
            // NaN.
            if (!std::isfinite(value)) {
                last = -1;
                continue;
            }
            // An overshoot beyond -0.5 or 1.5 runs flat along the panel's edge instead of into the
            // next panel. The result is at least y0, so it is never negative and cannot be
            // mistaken for the gap mark.
            const int y = std::clamp(row(value), y0, y1);
            // Each column is filled from the previous row to this one, which keeps steep parts
            // joined: from row 40 to row 50 it fills 40 to 50. After a gap only the one pixel is
            // drawn.
            const int from = last < 0 ? y : std::min(last, y), to = last < 0 ? y : std::max(last, y);
            picture.Fill(x, from, x + 1, to + 1, line);
            last = y;
        }
        // Panels are parted by a faint frame.
        picture.Fill(left, top + kPanelH - 1, left + kPanelW, top + kPanelH, guide);
        picture.Fill(left + kPanelW - 1, top, left + kPanelW, top + kPanelH, guide);
    }
    return tuvik::WritePng(picture.frame(), file);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Prints an easing curve's values at given points, or draws every curve into a PNG.", "tuvik-ease"};
    std::string curveName, plot;
    std::vector<float> points;
    cli.add_option("--curve", curveName,
                   "a tween library curve (easeInQuad ... easeInOutElastic, linear, spring) or a script easing "
                   "function: Linear, Group.In|Out|InOut with Group one of Quadratic Cubic Quartic Quintic "
                   "Sinusoidal Exponential Circular Elastic Back Bounce, or Quadratic.Bezier:C");
    cli.add_option("--k", points, "the elapsed fractions to print the curve's values at, one a line");
    cli.add_option("--plot", plot, "draw every curve, a labelled panel each, into this PNG file");
    if (auto exit = tuvik::ParseCommandLine(cli, std::vector<std::string>(argv, argv + argc), "tuvik-ease", std::cout,
                                            std::cerr))
        return *exit;

    // The first test is true when just one of --curve and --k is given, the second when there is
    // neither a curve nor a plot. --plot alone passes both, and so do all three together.
    if (curveName.empty() != points.empty() || (curveName.empty() && plot.empty())) {
        std::cerr << "tuvik-ease: give --curve with --k points, or --plot FILE.png\n";
        return 2;
    }
    if (!curveName.empty()) {
        const std::optional<Curve> curve = Find(curveName);
        if (!curve) {
            std::cerr << "tuvik-ease: no curve named \"" << curveName << "\" (see --help)\n";
            return 2;
        }
        // Nine significant digits are enough to read the same float back.
        for (float k : points) std::printf("%.9g\n", static_cast<double>(curve->at(k)));
    }
    // Printing and plotting can happen in one run. A picture that cannot be written exits with 1,
    // a wrong command line caught above with 2.
    if (!plot.empty() && !Plot(Curves(), plot)) return 1;
    return 0;
}
