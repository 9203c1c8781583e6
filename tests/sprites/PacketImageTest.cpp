/*
 * Checks how an image element is placed inside its container from a table of frames, looked up by
 * the sprite's name. A record holds the frame's offset and size within a source picture, and the
 * placement scales both by container size over source size. The fixture builds a canvas with a 200
 * by 100 container, and Image() puts a new element under it. The container's size is cached by the
 * image, so the tests care about when it is changed. The last test reads the same table from JSON.
 */
#include "sprites/PacketImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "support/EngineFixture.h"
#include "support/GlmExpect.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The name is all that matters here: it is the key by which a record is found.
std::shared_ptr<const Sprite> Named(const std::string& name) { return std::make_shared<Sprite>(Sprite{name}); }

class PacketImageTest : public test::EngineTest {
protected:
    void SetUp() override {
        // The base fixture is set up first. The container must have its size before Image() is
        // called, because the image measures it as it wakes and then keeps the result.
        EngineTest::SetUp();
        canvas.AddComponent<Canvas>();
        container.AddComponent<RectTransform>().sizeDelta = {200, 100};
    }
    PacketImage& Image(std::shared_ptr<const Sprite> sprite, const TexturePackerFrame& table) {
        // Each call adds another child to the container, with its RectTransform in place before
        // the image that will move it. The table is copied, so the caller's stays as it was.
        auto& object = scene.CreateObject("frame", &container);
        object.AddComponent<RectTransform>();
        return object.AddComponent<PacketImage>({.settings = [&](PacketImage& image) {
            image.frameData = std::make_shared<TexturePackerFrame>(table);
            image.SetSprite(std::move(sprite));
        }});
    }
    RectTransform& Element(PacketImage& image) { return *image.gameObject().GetComponent<RectTransform>(); }

    GameObject& canvas = scene.CreateObject("Canvas");
    GameObject& container = scene.CreateObject("Container", &canvas);
};

// A record is a name, then x, y, width and height of the frame, then the size of the source
// picture. Y is negative downwards from the top edge. The record "*" serves sprites that have none
// of their own.
const TexturePackerFrame kTable{{{"spark-0", {10, -20, 50, 40}, {100, 100}},
                                 {"spark-1", {0, 0, 100, 50}, {100, 100}},
                                 {"*", {25, -25, 50, 50}, {100, 100}}}};

TEST_F(PacketImageTest, ASpriteIsPlacedByItsFrameScaledToTheContainerFromItsTopLeftCorner) {
    auto& image = Image(Named("spark-0"), kTable);
    // No engine step is needed before this. In a 200 by 100 container the 100 by 100 source
    // doubles in width and keeps its height: x 10 becomes 20, y stays -20, and 50 by 40 becomes
    // 100 by 40.
    test::ExpectNear(Element(image).anchoredPosition, {20, -20}, "enabled: placed by its sprite");
    test::ExpectNear(Element(image).sizeDelta, {100, 40}, "");
    image.SetPosition(false);
    test::ExpectNear(Element(image).anchorMin, {0, 1}, "anchored at the container's top-left");
    test::ExpectNear(Element(image).pivot, {0, 1}, "");
    test::ExpectNear(Element(image).rect().size, {100, 40}, "its size is the frame's");
    image.SetSprite(Named("spark-1"));
    test::ExpectNear(Element(image).sizeDelta, {200, 50}, "another sprite: placed at once");
    image.SetSprite(Named("unknown"));
    test::ExpectNear(Element(image).anchoredPosition, {50, -25}, "a sprite without a frame: by \"*\"");
}

TEST_F(PacketImageTest, TheContainerSizeIsCachedUntilAResetAndMeasuredAgainWhileZero) {
    // The zero width has to be set before the image is made, since that is when the first
    // measurement takes place.
    container.GetComponent<RectTransform>()->sizeDelta = {0, 100};
    auto& image = Image(Named("spark-1"), kTable);
    container.GetComponent<RectTransform>()->sizeDelta = {300, 100};
    image.SetPosition(false);
    test::ExpectNear(Element(image).sizeDelta, {300, 50}, "a zero width at wake is measured at the placement");
    // Only the container changes here. The cached 300 by 100 still gives 300 by 50; after a reset,
    // 400 by 200 gives 400 by 100.
    container.GetComponent<RectTransform>()->sizeDelta = {400, 200};
    image.SetPosition(false);
    test::ExpectNear(Element(image).sizeDelta, {300, 50}, "the cached size");
    image.SetPosition(true);
    test::ExpectNear(Element(image).sizeDelta, {400, 100}, "measured anew");
}

TEST_F(PacketImageTest, TheSpriteHookPlacesByTheOverrideAndSetPositionByTheAssignedSprite) {
    auto& image = Image(Named("spark-0"), kTable);
    // The override is used for the placement that follows it at once, but it does not replace the
    // assigned sprite: the next SetPosition goes back to "spark-0".
    image.SetOverrideSprite(Named("spark-1"));
    test::ExpectNear(Element(image).sizeDelta, {200, 50}, "by the override");
    image.SetPosition(false);
    test::ExpectNear(Element(image).sizeDelta, {100, 40}, "by the assigned sprite");
    image.SetEditorPosition();
    test::ExpectNear(Element(image).anchoredPosition, {20, -20}, "straight from the list, as SetPosition");
}

TEST_F(PacketImageTest, BrokenTablesAndMissingPiecesAreGuarded) {
    Log::Capture log;
    // Dividing by the zero source width of "flat" would give an infinite size. The two "twice"
    // records differ so that the result tells which was used: the first gives 40 by 20, the second
    // would give 160 by 80.
    const TexturePackerFrame broken{{{"flat", {0, 0, 10, 10}, {0, 100}},
                                     {"twice", {0, 0, 20, 20}, {100, 100}},
                                     {"twice", {0, 0, 80, 80}, {100, 100}}}};
    auto& image = Image(Named("flat"), broken);
    const glm::vec2 untouched = Element(image).sizeDelta;
    image.SetPosition(false);
    test::ExpectNear(Element(image).sizeDelta, untouched, "a source of no width places nothing (no infinity)");
    image.SetSprite(Named("twice"));
    test::ExpectNear(Element(image).sizeDelta, {40, 20}, "the first record of a name stands");
    image.SetSprite(Named("none"));
    test::ExpectNear(Element(image).sizeDelta, {40, 20}, "no record and no \"*\": left where it is");
    // "flat" is tried both on enabling and by SetPosition, yet is reported once. The duplicate
    // comes first in the log although "twice" is not shown until later, so it is found in the
    // table and not at its placement.
    EXPECT_THAT(log.texts(), ElementsAre(HasSubstr("frame \"twice\" is in its table twice; the first record is used"),
                                         HasSubstr("frame \"flat\" has a source picture of no size; it is not placed")))
        << "each said once";

    image.setTexturePacker(nullptr);
    image.SetPosition(true);
    image.SetEditorPosition();
    image.SetSprite(Named("spark-0"));
    test::ExpectNear(Element(image).sizeDelta, {40, 20}, "without a table nothing moves");
    // "spark-0" is still assigned here and would give 100 by 40, so the unchanged size below also
    // shows that handing over a table places nothing by itself. Nor does a null sprite fall back
    // to "*", which would give 100 by 50.
    image.setTexturePacker(std::make_shared<TexturePackerFrame>(kTable));
    image.SetSprite(nullptr);
    image.SetPosition(true);
    test::ExpectNear(Element(image).sizeDelta, {40, 20}, "without a sprite nothing moves");

    // No expectation follows: the check is that both calls return.
    auto& orphan = scene.CreateObject("orphan").AddComponent<PacketImage>(
        {.settings = [](PacketImage& i) { i.frameData = std::make_shared<TexturePackerFrame>(kTable); }});
    orphan.SetSprite(Named("spark-0"));
    orphan.SetPosition(true);  // no element, no parent: nothing to place
}

TEST(TexturePackerFrameJson, ReadsTheRecordsOrNamesTheFirstFault) {
    std::string problem;
    auto table = TexturePackerFrame::FromJson(
        R"({"frames": [{"name": "a", "spriteSourceSize": [1, -2, 3, 4], "sourceSize": [5, 6]}]})", problem);
    ASSERT_TRUE(table) << problem;
    ASSERT_EQ(table->frames.size(), 1u);
    EXPECT_EQ(table->frames[0].name, "a");
    EXPECT_EQ(table->frames[0].spriteSourceSize, glm::vec4(1, -2, 3, 4));
    EXPECT_EQ(table->frames[0].sourceSize, glm::vec2(5, 6));
    struct Case {
        const char* json;
        const char* problem;
    };
    // A fault is named by its path, with the index of the record and, for a bad element, the index
    // within its list. A list of the wrong length is reported as a whole, and a missing key reads
    // the same as a value of the wrong kind.
    for (const Case& c : {Case{R"({"frame": []})", "frames is not a list"},
                          Case{R"({"frames": [{"spriteSourceSize": [0,0,1,1], "sourceSize": [1,1]}]})",
                               "frames[0].name is not a string"},
                          Case{R"({"frames": [{"name": "a", "spriteSourceSize": [0,0,1], "sourceSize": [1,1]}]})",
                               "frames[0].spriteSourceSize is not a list of 4 numbers"},
                          Case{R"({"frames": [{"name": "a", "spriteSourceSize": [0,0,1,1], "sourceSize": [1,"x"]}]})",
                               "frames[0].sourceSize[1] is not a finite number"}}) {
        // Cleared for each row, so that a message left by the row before cannot pass for this
        // one's.
        problem.clear();
        EXPECT_FALSE(TexturePackerFrame::FromJson(c.json, problem)) << c.json;
        EXPECT_EQ(problem, c.problem);
    }
}

}  // namespace
}  // namespace tuvik
