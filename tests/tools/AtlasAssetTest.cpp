// The sprite atlases the build makes (tools/tuvik-make-atlas), read back through Sprites as the
// panels read them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/Assets.h"
#include "platform/core/ProcessState.h"
#include "platform/render/Texture.h"
#include "platform/ui/Sprites.h"
#include "sprites/TexturePackerFrame.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {

namespace fs = std::filesystem;

// One row of the list the sprite tests walk: the full name handed to Sprites::Find, and the exact
// size in pixels its frame must report.
struct Expected {
    std::string name;
    int width, height;
};

// The menu's entries and the instrument bar's, each with a picture for when it is on.
std::vector<std::string> Modes() {
    // Each name becomes the pair sprites/menu/mode-NAME and sprites/menu/mode-NAME-on, both in the
    // size list and in the rest-against-on comparison, so a mode added here needs both pictures.
    return {"home", "instruments", "piano", "trumpet", "cymbals", "guitar", "drum", "animals", "dances"};
}

// Three tests walk this list, so a sprite added here must have the size given, soft edges with
// straight alpha unless that test skips it by name, and a zero border unless it is one of the two
// sliced panels. The flip-book frames are left out because their sizes come from their own tables.
std::vector<Expected> ExpectedSprites() {
    std::vector<Expected> all;
    const auto add = [&](const std::string& name, int w, int h) { all.push_back({name, w, h}); };
    for (int i = 0; i < 8; ++i) {
        // A picture and its pressed or on twin get the same size, which Difference needs: it
        // compares them byte for byte and gives 0 when their byte counts differ.
        add("sprites/keys/key" + std::to_string(i), 84, 300);
        add("sprites/keys/key" + std::to_string(i) + "-pressed", 84, 300);
    }
    for (int i = 0; i < 4; ++i) {
        add("sprites/keys/pad" + std::to_string(i), 168, 168);
        add("sprites/keys/pad" + std::to_string(i) + "-pressed", 168, 168);
        add("sprites/menu/song" + std::to_string(i), 104, 104);
        add("sprites/menu/song" + std::to_string(i) + "-on", 104, 104);
        add("sprites/menu/dance" + std::to_string(i), 140, 140);
        add("sprites/menu/dance" + std::to_string(i) + "-on", 140, 140);
    }
    // The top row's entries are drawn larger than the instrument bar's.
    for (const std::string& mode : Modes()) {
        // Home, instruments, animals and dances are 104 pixels square; the five instruments, such
        // as piano, are 96.
        const int side = mode == "home" || mode == "instruments" || mode == "animals" || mode == "dances" ? 104 : 96;
        add("sprites/menu/mode-" + mode, side, side);
        add("sprites/menu/mode-" + mode + "-on", side, side);
    }
    add("sprites/menu/card-back", 200, 280);
    add("sprites/menu/card-face", 200, 280);
    add("sprites/menu/panel", 712, 300);
    // The size follows from the borders plus 8 plain pixels each way: 100 + 56 + 8 = 164 across
    // and 64 + 112 + 8 = 184 down. Changing the border changes this row too.
    add("sprites/menu/gate-popup", 164, 184);  // sliced
    add("sprites/menu/answer", 120, 120);
    add("sprites/menu/close", 64, 64);
    add("sprites/menu/gate-button", 76, 76);
    add("sprites/menu/replay", 120, 120);
    add("sprites/menu/mic-button", 76, 76);
    add("sprites/menu/info-button", 76, 76);
    // Borders plus 8 plain pixels again: 64 + 64 + 8 = 136 across and 72 + 64 + 8 = 144 down.
    add("sprites/menu/screen-panel", 136, 144);  // sliced
    add("sprites/menu/app1-icon", 180, 180);
    add("sprites/menu/app2-icon", 180, 180);
    add("sprites/menu/store-button", 260, 90);
    for (const char* way : {"up", "down", "left", "right"}) add(std::string("sprites/menu/arrow-") + way, 52, 52);
    add("sprites/menu/menu-pattern", 832, 128);
    add("sprites/startup/wordmark", 540, 200);
    add("sprites/startup/logo-tuvik", 320, 320);
    add("sprites/startup/logo-hand", 140, 200);
    add("sprites/startup/balloon", 600, 340);
    add("sprites/startup/balloon-button", 104, 104);
    add("sprites/startup/pointing-hand", 100, 130);
    add("sprites/startup/progress-back", 420, 36);
    add("sprites/startup/progress-fill", 496, 32);
    for (const char* animal : {"dog", "cat", "cow", "pig", "sheep", "horse", "duck", "rooster"})
        add(std::string("sprites/animals/") + animal, 150, 150);
    return all;
}

// A sprite's pixels, straight RGBA, rows from the top.
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // Four bytes a texel with no gap between rows: in a picture 84 wide, x = 2, y = 1 starts at
    // byte (84 + 2) * 4 = 344. The bounds are not checked, so callers must keep x and y inside the
    // picture.
    const std::uint8_t* at(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

// Cuts a sprite out of its atlas into a picture of its own. A missing sprite records a failure but
// does not stop the test; the empty picture returned then makes Difference give 0.
Pixels Of(const std::string& name) {
    const SpriteFrame* frame = Sprites::Find(name);
    if (!frame) {
        ADD_FAILURE() << name << " is missing";
        return {};
    }
    const Texture& texture = *frame->texture;
    // The frame holds its corner as a fraction of the texture, so it is scaled back to texels:
    // 0.25 of a 1024-wide texture is texel 256. Rounding matters because a float product can land
    // just under the whole number, and truncating would start one texel early.
    const int x0 = static_cast<int>(std::lround(frame->uvMin.x * texture.width));
    const int y0 = static_cast<int>(std::lround(frame->uvMin.y * texture.height));
    Pixels out{static_cast<int>(frame->size.x), static_cast<int>(frame->size.y), {}};
    for (int y = 0; y < out.height; ++y) {
        // Rows are stepped by the texture's width, not the sprite's, since other sprites lie
        // beside it in the same atlas row.
        const auto* row = texture.pixels.data() + (static_cast<std::size_t>(y0 + y) * texture.width + x0) * 4;
        out.rgba.insert(out.rgba.end(), row, row + out.width * 4);
    }
    return out;
}

// Mean absolute difference per channel, 0..255.
double Difference(const Pixels& a, const Pixels& b) {
    // Pictures that cannot be compared count as no difference, so the tests asking for more than
    // 10 fail instead of reading past the shorter one.
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    // Alpha is averaged in with the colours: two pictures 40 apart in one channel at every texel
    // differ by 40 / 4 = 10, which is not enough for a test that wants more than 10.
    return sum / static_cast<double>(a.rgba.size());
}

// Resets the process state on both sides of each test, so what one test loads does not carry over
// into the next. The tests of the tool itself run without this fixture.
class AtlasAsset : public ::testing::Test {
protected:
    void SetUp() override { ProcessState::ResetAll(); }
    void TearDown() override { ProcessState::ResetAll(); }
};

TEST_F(AtlasAsset, EverySpriteIsFoundAtItsSize) {
    for (const Expected& sprite : ExpectedSprites()) {
        const SpriteFrame* frame = Sprites::Find(sprite.name);
        // A missing sprite ends the test because the next lines read through the pointer; a wrong
        // size is only recorded, so one run reports them all.
        ASSERT_NE(frame, nullptr) << sprite.name;
        EXPECT_EQ(frame->size.x, sprite.width) << sprite.name;
        EXPECT_EQ(frame->size.y, sprite.height) << sprite.name;
    }
}

TEST_F(AtlasAsset, PressedAndOnPicturesDifferFromTheirRestPictures) {
    // Holds the rest picture's name and the suffix that turns it into its other state, so the
    // second name is always the two joined.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < 8; ++i) pairs.emplace_back("sprites/keys/key" + std::to_string(i), "-pressed");
    for (int i = 0; i < 4; ++i) {
        pairs.emplace_back("sprites/keys/pad" + std::to_string(i), "-pressed");
        pairs.emplace_back("sprites/menu/song" + std::to_string(i), "-on");
        pairs.emplace_back("sprites/menu/dance" + std::to_string(i), "-on");
    }
    for (const std::string& mode : Modes()) pairs.emplace_back("sprites/menu/mode-" + mode, "-on");
    for (const auto& [rest, suffix] : pairs)
        EXPECT_GT(Difference(Of(rest), Of(rest + suffix)), 10.0) << rest << suffix;
    // Guards against one key picture being used for all of them; only the first two keys are
    // compared.
    EXPECT_GT(Difference(Of("sprites/keys/key0"), Of("sprites/keys/key1")), 10.0) << "a colour each";
}

TEST_F(AtlasAsset, AnimalsAreFullColourPicturesEachItsOwn) {
    const std::vector<std::string> animals{"dog", "cat", "cow", "pig", "sheep", "horse", "duck", "rooster"};
    std::vector<Pixels> pictures;
    for (const std::string& animal : animals) {
        pictures.push_back(Of("sprites/animals/" + animal));
        const Pixels& p = pictures.back();
        // Counts texels with alpha above 200, and only those give their colour to the set, so soft
        // edges and faint shadows do not pass as extra colours.
        int opaque = 0;
        std::set<int> colours;  // 4 bits a channel
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (const auto* texel = p.at(x, y); texel[3] > 200) {
                    ++opaque;
                    // Packs the top four bits of red, green and blue into one number: 255, 136, 0
                    // becomes 0xF80. Shades that differ only in their low bits count as one
                    // colour.
                    colours.insert(texel[0] >> 4 << 8 | texel[1] >> 4 << 4 | texel[2] >> 4);
                }
        // More than a fifth of the picture must be solid: 150 * 150 / 5 = 4500 texels. A missing
        // animal fails here as well, since 0 is not greater than 0.
        EXPECT_GT(opaque, p.width * p.height / 5) << animal;
        EXPECT_GT(colours.size(), 8u) << animal;  // the white sheep has the fewest
    }
    // Starting b after a compares each pair once, 28 pairs for eight animals, and never a picture
    // with itself.
    for (std::size_t a = 0; a < animals.size(); ++a)
        for (std::size_t b = a + 1; b < animals.size(); ++b)
            EXPECT_GT(Difference(pictures[a], pictures[b]), 10.0) << animals[a] << " and " << animals[b];
}

// Where a drawn sprite's outline meets the transparent outside, a half-covered texel has the colour
// of the (nearly) covered one next to it: premultiplied, it would be darkened by its alpha. The top half only,
// where no shadow shows.
TEST_F(AtlasAsset, EdgesHaveStraightAlpha) {
    // The largest of the three colour channels, as a double so that the ratio below is not cut to
    // a whole number. Straight alpha keeps an edge of 240 beside a solid 240 at a ratio near 1;
    // premultiplied at alpha 128 it would be about 120, a ratio of 0.5.
    const auto brightest = [](const std::uint8_t* t) { return double(std::max({t[0], t[1], t[2]})); };
    for (const Expected& sprite : ExpectedSprites()) {
        // The pattern's tile fills its picture edge to edge.
        if (sprite.name.starts_with("sprites/animals/") || sprite.name == "sprites/menu/menu-pattern") continue;
        const Pixels p = Of(sprite.name);
        std::vector<double> ratios;
        // The loops stay one texel inside the picture, and in its top half, so all four neighbours
        // read below exist.
        for (int y = 1; y < p.height / 2; ++y)
            for (int x = 1; x + 1 < p.width; ++x) {
                const std::uint8_t* edge = p.at(x, y);
                if (edge[3] < 32 || edge[3] > 160) continue;
                // Takes the first nearly solid neighbour, looking right, left, down, then up, so
                // each edge texel gives at most one ratio. A black neighbour is passed over
                // because it would mean dividing by zero.
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                    if (const std::uint8_t* covered = p.at(x + dx, y + dy); covered[3] >= 200 && brightest(covered) > 0) {
                        ratios.push_back(brightest(edge) / brightest(covered));
                        break;
                    }
            }
        // With too few edge texels the median would prove little, and with none the lines below
        // would index an empty vector, so the test stops here.
        ASSERT_GE(ratios.size(), 4u) << sprite.name << ": no soft edges";
        // Puts the median in the middle without sorting the rest; of four ratios it is the third
        // smallest. A median lets a few edges lie beside a differently coloured neighbour without
        // failing the sprite.
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
        EXPECT_GE(ratios[ratios.size() / 2], 0.9) << sprite.name;
    }
}

// The panels drawn sliced keep their corners and edges round a few plain pixels, their border in the
// atlas; drawn at the size their SVG gives, they are the whole picture again.
TEST_F(AtlasAsset, SlicedPanelsCarryTheirBorder) {
    struct Sliced {
        const char* name;
        glm::vec4 border;  // left, bottom, right, top
    };
    for (const Sliced& s : {Sliced{"sprites/menu/screen-panel", {64, 72, 64, 64}}, Sliced{"sprites/menu/gate-popup", {100, 64, 56, 112}}}) {
        const SpriteFrame* frame = Sprites::Find(s.name);
        ASSERT_NE(frame, nullptr) << s.name;
        EXPECT_EQ(frame->border, s.border) << s.name;
        // Left and right are x and z of the border, bottom and top y and w, so the screen panel
        // must be 64 + 64 + 8 = 136 wide and 72 + 64 + 8 = 144 high, the same figures
        // ExpectedSprites gives.
        EXPECT_EQ(frame->size.x, s.border.x + s.border.z + 8) << s.name << ": 8 plain pixels between the borders";
        EXPECT_EQ(frame->size.y, s.border.y + s.border.w + 8) << s.name;
    }
    // A picture that is not sliced must carry no border at all.
    for (const Expected& sprite : ExpectedSprites()) {
        if (sprite.name.ends_with("screen-panel") || sprite.name.ends_with("gate-popup")) continue;
        EXPECT_EQ(Sprites::Find(sprite.name)->border, glm::vec4(0)) << sprite.name;
    }
}

// Runs the tool through the shell with the pictures folder and the output folder, and sends its
// error stream to a file the tests read back. The result is 0 only when the tool succeeds. The
// shell opens the errors file before the tool starts, so its folder must already exist.
int RunTool(const fs::path& pictures, const fs::path& out, const fs::path& errors) {
    const std::string command = std::string(TUVIK_MAKE_ATLAS_EXE) + " " + pictures.string() + " " + out.string() +
                                " 2> " + errors.string();
    return std::system(command.c_str());
}

TEST(AtlasTool, MakesTheSameBytesEveryRun) {
    test::TempDir dir;
    // Reads the app's own pictures in place but writes to a fresh folder, so the build's files
    // stay untouched for the comparison.
    ASSERT_EQ(RunTool(Assets::Folder() / "pictures", dir.path(), dir / "errors.txt"), 0)
        << test::ReadBytes(dir / "errors.txt");
    for (const char* atlas : {"keys", "menu", "startup", "animals", "sparkles", "twinkle"})
        for (const char* extension : {".png", ".json"}) {
            const fs::path file = fs::path("sprites") / (std::string(atlas) + extension);
            // Compared inside EXPECT_TRUE so that a mismatch prints the file's name and not the
            // bytes of two whole files.
            EXPECT_TRUE(test::ReadBytes(dir / file) == test::ReadBytes(Assets::GeneratedFolder() / file)) << file;
        }
    for (const char* table : {"sparkles-frames.json", "twinkle-frames.json"}) {
        const fs::path file = fs::path("sprites") / table;
        EXPECT_TRUE(test::ReadBytes(dir / file) == test::ReadBytes(Assets::GeneratedFolder() / file)) << file;
    }
}

// A flip-book's frames are packed trimmed to what is drawn, and its frame table says where each lay
// in its whole picture, y-up from the picture's top-left corner as the interface places it.
TEST(AtlasTool, TrimsFlipBookFramesAndTablesWhereTheyLay) {
    struct Case {
        const char* what;
        int x, y, w, h;        // the one opaque rectangle in a 64x48 picture, y down
        // The rectangle with its y negated: 6 down from the top becomes -6, while x, width and
        // height stay as they are.
        glm::vec4 placement;   // the table's spriteSourceSize
    };
    for (const Case& c : {Case{"a margin all round", 10, 6, 20, 30, {10, -6, 20, 30}},
                          Case{"no margin", 0, 0, 64, 48, {0, 0, 64, 48}},
                          Case{"in the bottom-right corner", 50, 40, 14, 8, {50, -40, 14, 8}},
                          Case{"one pixel", 3, 47, 1, 1, {3, -47, 1, 1}}}) {
        test::TempDir dir;
        // Each case works on its own copy of the whole pictures folder, because one run of the
        // tool makes all the atlases and only one frame is to be replaced.
        fs::copy(Assets::Folder() / "pictures", dir / "pictures", fs::copy_options::recursive);
        // crispEdges keeps the rectangle from gaining half-covered texels round it, which would
        // make the trimmed size differ from w and h.
        test::WriteBytes(dir / "pictures" / "sparkles" / "sparkle0.svg",
                         R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="48" shape-rendering="crispEdges">)"
                         "<rect x=\"" + std::to_string(c.x) + "\" y=\"" + std::to_string(c.y) + "\" width=\"" +
                             std::to_string(c.w) + "\" height=\"" + std::to_string(c.h) + "\" fill=\"#f80\"/></svg>");
        ASSERT_EQ(RunTool(dir / "pictures", dir / "out", dir / "errors.txt"), 0) << c.what << ": " << test::ReadBytes(dir / "errors.txt");
        std::string problem;
        const auto table = TexturePackerFrame::FromJson(test::ReadBytes(dir / "out" / "sprites" / "sparkles-frames.json"), problem);
        ASSERT_TRUE(table) << c.what << ": " << problem;
        // Ten frames show the replaced one was packed along with the other nine, and make reading
        // the first one below valid.
        ASSERT_EQ(table->frames.size(), 10u) << c.what;
        const auto& frame = table->frames[0];
        EXPECT_EQ(frame.name, "sprites/sparkles/sparkle0") << c.what;
        EXPECT_EQ(frame.spriteSourceSize, c.placement) << c.what;
        EXPECT_EQ(frame.sourceSize, glm::vec2(64, 48)) << c.what;
        const auto atlas = nlohmann::json::parse(test::ReadBytes(dir / "out" / "sprites" / "sparkles.json"));
        // The atlas lists a sprite by its short name, whereas the frame table uses the full one.
        // Entries 2 and 3 are width and height; the position is left unchecked because it depends
        // on the packing.
        const auto rect = atlas.at("sprites").at("sparkle0");
        EXPECT_EQ(rect[2], c.w) << c.what << ": the atlas keeps the trimmed picture";
        EXPECT_EQ(rect[3], c.h) << c.what;
    }
}

TEST(AtlasTool, AFlipBookFrameWithNothingDrawnFailsNamingIt) {
    test::TempDir dir;
    fs::copy(Assets::Folder() / "pictures", dir / "pictures", fs::copy_options::recursive);
    const fs::path picture = dir / "pictures" / "twinkle" / "twinkle3.svg";
    // A well-formed picture with a size but no shapes, so the tool gets past reading it and fails
    // only when there is nothing to trim to.
    test::WriteBytes(picture, R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="48"/>)");
    EXPECT_NE(RunTool(dir / "pictures", dir / "out", dir / "errors.txt"), 0);
    EXPECT_THAT(test::ReadBytes(dir / "errors.txt"), ::testing::HasSubstr(picture.string() + ": a frame with nothing drawn in it"));
}

// Every frame of the app's flip-books has its record, its untrimmed picture no smaller than it.
TEST_F(AtlasAsset, FlipBookTablesCoverTheirFrames) {
    for (const auto& [atlas, count] : {std::pair{"sparkles", 10}, std::pair{"twinkle", 8}}) {
        std::string problem;
        const auto text = Assets::Text(std::string("sprites/") + atlas + "-frames");
        // Both the read and the text it gives must be there, since the text is dereferenced on the
        // next line.
        ASSERT_TRUE(text.ok() && text.value()) << atlas;
        const auto table = TexturePackerFrame::FromJson(*text.value(), problem);
        ASSERT_TRUE(table) << atlas << ": " << problem;
        ASSERT_EQ(table->frames.size(), static_cast<std::size_t>(count)) << atlas;
        for (const auto& frame : table->frames) {
            const SpriteFrame* sprite = Sprites::Find(frame.name);
            ASSERT_NE(sprite, nullptr) << frame.name;
            // The last two numbers of the placement are the trimmed size, which must match the
            // sprite packed in the atlas.
            EXPECT_EQ(glm::vec2(frame.spriteSourceSize.z, frame.spriteSourceSize.w), sprite->size) << frame.name;
            EXPECT_LE(frame.spriteSourceSize.x + frame.spriteSourceSize.z, frame.sourceSize.x) << frame.name;
            // y is zero or negative going down, so it is negated to get the margin above the
            // frame: a placement of -40 with height 8 reaches 40 + 8 = 48, which just fits a
            // picture 48 high.
            EXPECT_LE(-frame.spriteSourceSize.y + frame.spriteSourceSize.w, frame.sourceSize.y) << frame.name;
        }
    }
}

TEST(AtlasTool, AMissingOrBrokenPictureFailsNamingIt) {
    struct Case {
        const char* what;
        const char* bytes;  // nullptr: the file is removed
    };
    // A border whose middle is not plain: the close button's cross is not the same all across.
    const char* notPlain = R"(<svg xmlns="http://www.w3.org/2000/svg" width="80" height="80" data-border="8 8 8 8">)"
                           R"(<circle cx="40" cy="40" r="30" fill="#f00"/></svg>)";
    // The border too wide takes 40 + 40 of 80 pixels and leaves no middle to stretch; the last
    // case gives two numbers in place of four.
    for (const Case& c : {Case{"missing", nullptr}, Case{"broken", "<svg xmlns="}, Case{"sizeless", "<svg/>"},
                          Case{"not plain between its borders", notPlain},
                          Case{"a border too wide", R"(<svg xmlns="http://www.w3.org/2000/svg" width="80" height="80" data-border="40 0 40 0"/>)"},
                          Case{"a border not four numbers", R"(<svg xmlns="http://www.w3.org/2000/svg" width="80" height="80" data-border="4 4"/>)"}}) {
        test::TempDir dir;
        fs::copy(Assets::Folder() / "pictures", dir / "pictures", fs::copy_options::recursive);
        // The close button is packed into the menu atlas, which is why menu.png is the output
        // looked for at the end.
        const fs::path picture = dir / "pictures" / "menu" / "close.svg";
        if (c.bytes)
            test::WriteBytes(picture, c.bytes);
        else
            fs::remove(picture);
        EXPECT_NE(RunTool(dir / "pictures", dir / "out", dir / "errors.txt"), 0) << c.what;
        const std::string errors = test::ReadBytes(dir / "errors.txt");
        EXPECT_THAT(errors, ::testing::HasSubstr(picture.string())) << c.what;
        // Exactly one line of errors: the tool names the bad picture once and adds nothing after
        // it.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.what << ": " << errors;
        // A failed run must not leave a menu atlas behind that could be taken for a finished one.
        EXPECT_FALSE(fs::exists(dir / "out" / "sprites" / "menu.png")) << c.what;
    }
}

}  // namespace
}  // namespace tuvik
