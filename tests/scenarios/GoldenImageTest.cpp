// Pictures of the main scene, drawn offscreen by the headless run at a small size, compared with the
// ones kept in tests/golden/ within a small tolerance: at home the welcome, idle, the head reaction
// and the listening pose; then every play mode. TUVIK_UPDATE_GOLDEN=1 writes the pictures there instead, for a change of look that
// is meant (look at them before committing them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <tuple>

#include "app/HeadlessApp.h"
#include "support/Files.h"
#include "support/Rooms.h"
#include "support/TempDir.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace tuvik {
namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

std::optional<Picture> ReadPng(const std::filesystem::path& file) {
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 3);
    if (!pixels) return std::nullopt;
    Picture picture{w, h, std::vector<unsigned char>(pixels, pixels + static_cast<std::size_t>(w) * h * 3)};
    stbi_image_free(pixels);
    return picture;
}

// Draws `shots` (time, name) of a headless run of `seconds` with `script` into `dir`.
int Shoot(const std::filesystem::path& dir, const std::string& script, const char* seconds,
          const std::vector<std::pair<const char*, const char*>>& shots, std::vector<std::string> extra,
          std::string& problem) {
    test::WriteBytes(dir / "script.txt", script);
    std::vector<std::string> args{"tuvik", "--headless", "--seconds", seconds, "--size", "180x320",
                                  "--script", (dir / "script.txt").string(), "--data-dir", (dir / "data").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    for (const auto& [at, name] : shots) {
        args.push_back("--screenshot");
        args.push_back(std::string(at) + ":" + (dir / (std::string(name) + ".png")).string());
    }
    std::ostringstream out, errors;
    const int code = HeadlessMain(args, out, errors);
    problem = errors.str();
    return code;
}

void Compare(const std::filesystem::path& dir, int code, const std::string& problem, const std::string& name) {
    ASSERT_EQ(code, 0) << problem;
    const auto golden = std::filesystem::path(TUVIK_SOURCE_DIR) / "tests" / "golden" / (name + ".png");
    const auto drawn = dir / (name + ".png");
    if (std::getenv("TUVIK_UPDATE_GOLDEN")) {
        std::filesystem::copy_file(drawn, golden, std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "wrote " << golden;
    }
    const auto want = ReadPng(golden), got = ReadPng(drawn);
    ASSERT_TRUE(want) << golden;
    ASSERT_TRUE(got) << drawn;
    ASSERT_EQ(got->width, want->width);
    ASSERT_EQ(got->height, want->height);
    // Software rasterisers may differ by a shade here and there; a pose or a colour that moved
    // changes many pixels by much.
    long total = 0, far = 0;
    for (std::size_t i = 0; i < want->rgb.size(); ++i) {
        const int d = std::abs(int(want->rgb[i]) - int(got->rgb[i]));
        total += d;
        far += d > 40;
    }
    const double mean = static_cast<double>(total) / static_cast<double>(want->rgb.size());
    EXPECT_LT(mean, 1.5) << name;
    EXPECT_LT(far, static_cast<long>(want->rgb.size() / 200)) << name << ": pixels far from the picture kept";
}

// The pictures of one headless run, which a suite's SetUpTestSuite shoots into `dir` once.
template <class Suite>
class Shots : public ::testing::Test {
protected:
    static void TearDownTestSuite() { dir.reset(); }
    void Compare(const std::string& name) { tuvik::Compare(dir->path(), code, problem, name); }

    static inline std::unique_ptr<test::TempDir> dir = std::make_unique<test::TempDir>();
    static inline int code = -1;
    static inline std::string problem;
};

class GoldenImages : public Shots<GoldenImages> {
protected:
    static void SetUpTestSuite() {
        // A room in which he hears a loud tone at 8 s, after the welcome and a head touch at 4 s.
        std::vector<float> room(11025 * 8, 0.0f);
        const auto tone = test::Tone(440, 1.5, 0.6f, 11025);
        room.insert(room.end(), tone.begin(), tone.end());
        room.resize(11025 * 12, 0.0f);
        test::WriteWav(*dir / "room.wav", room, 11025);
        code = Shoot(dir->path(), "4 touch head\n", "9",
                     {{"1.5", "welcome"}, {"3.6", "idle"}, {"4.6", "head-reaction"}, {"8.6", "listening"}},
                     {"--mic", (*dir / "room.wav").string(), "--start", "main"}, problem);
    }
};

TEST_F(GoldenImages, Welcome) { Compare("welcome"); }
TEST_F(GoldenImages, Idle) { Compare("idle"); }
TEST_F(GoldenImages, HeadReaction) { Compare("head-reaction"); }
TEST_F(GoldenImages, Listening) { Compare("listening"); }

// The start-up logo as the wordmark fades in by its colour, and as the star over its i twinkles.
class GoldenImagesOfTheLogo : public Shots<GoldenImagesOfTheLogo> {
protected:
    static void SetUpTestSuite() {
        code = Shoot(dir->path(), "", "1.5", {{"0.6", "logo-fading-in"}, {"1.2", "logo-twinkle"}}, {"--ads", "none"}, problem);
    }
};

TEST_F(GoldenImagesOfTheLogo, FadingIn) { Compare("logo-fading-in"); }
TEST_F(GoldenImagesOfTheLogo, Twinkle) { Compare("logo-twinkle"); }

// His outline runs on all round his head, on the side in shade as on the lit one: across each row
// of the head's sides, the first pixels in from the background on either side hold the outline's ink.
TEST_F(GoldenImages, OutlineRunsRoundHisHead) {
    ASSERT_EQ(code, 0) << problem;
    const auto picture = ReadPng(dir->path() / "idle.png");
    ASSERT_TRUE(picture);
    const auto pixel = [&](int x, int y) { return &picture->rgb[3 * (static_cast<std::size_t>(y) * picture->width + x)]; };
    const auto luma = [&](int x, int y) { return 0.299 * pixel(x, y)[0] + 0.587 * pixel(x, y)[1] + 0.114 * pixel(x, y)[2]; };
    const double background = luma(2, picture->height / 2);
    // Rows of the head between the ears and the cheeks, in the 180×320 picture.
    for (int y = 118; y <= 158; y += 4) {
        std::vector<int> body;
        for (int x = 20; x < picture->width - 20; ++x)
            if (std::abs(luma(x, y) - background) > 12) body.push_back(x);
        ASSERT_FALSE(body.empty()) << "row " << y;
        for (const auto& [side, from, step] : {std::tuple{"left", body.front(), 1}, std::tuple{"right", body.back(), -1}}) {
            double darkest = 255;
            for (int i = 0; i < 3; ++i) darkest = std::min(darkest, luma(from + step * i, y));
            EXPECT_LT(darkest, 80) << "no outline on the " << side << " at row " << y;
        }
    }
}

// Every play mode through the menu, each pictured once he holds its instrument or its panel is in:
// the keyboard, the pads, the cards turned over, the dance list and the gate over everything.
class PlayModeImages : public Shots<PlayModeImages> {
protected:
    static void SetUpTestSuite() {
        code = Shoot(dir->path(),
                     "2 mode instruments\n5 mode trumpet\n9 mode cymbals\n13 mode guitar\n17 mode drum\n"
                     "21 mode animals\n28 mode dances\n28.5 dance 1\n31 gate\n",
                     "32.5",
                     {{"4.5", "piano"}, {"8.5", "trumpet"}, {"12.5", "cymbals"}, {"16.5", "guitar"},
                      {"20.5", "drum"}, {"27.5", "animals"}, {"30.5", "dances"}, {"32", "gate"}},
                     {"--start", "main", "--ads", "none"}, problem);
    }
};

TEST_F(PlayModeImages, Piano) { Compare("piano"); }
TEST_F(PlayModeImages, Trumpet) { Compare("trumpet"); }
TEST_F(PlayModeImages, Cymbals) { Compare("cymbals"); }
TEST_F(PlayModeImages, Guitar) { Compare("guitar"); }
TEST_F(PlayModeImages, Drum) { Compare("drum"); }
TEST_F(PlayModeImages, Animals) { Compare("animals"); }
TEST_F(PlayModeImages, Dances) { Compare("dances"); }
TEST_F(PlayModeImages, Gate) { Compare("gate"); }

// The sparkles of a right answer: over the card picked (every card is tried, the wrong ones first
// with this seed's deal), then over the market screen that the gate's right answer opens.
class PlayModeImagesOfRightAnswers : public Shots<PlayModeImagesOfRightAnswers> {
protected:
    static void SetUpTestSuite() {
        code = Shoot(dir->path(), "4 mode animals\n11 card 0\n12 card 1\n13 card 2\n16 gate\n17 market\n", "18",
                     {{"13.3", "card-sparkles"}, {"17.3", "gate-sparkles"}},
                     {"--start", "main", "--ads", "none", "--seed", "5"}, problem);
    }
};

TEST_F(PlayModeImagesOfRightAnswers, CardSparkles) { Compare("card-sparkles"); }
TEST_F(PlayModeImagesOfRightAnswers, GateSparkles) { Compare("gate-sparkles"); }

}  // namespace
}  // namespace tuvik
