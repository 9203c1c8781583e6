// Clip channels that write an interface element's look (an Image's sprite, a Graphic's colour):
// read from clip assets, written by the animator, and told to the graphic once a step that wrote.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorTesting.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "sprites/PacketImage.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;

std::shared_ptr<const ClipSet> Clips(const std::string& json) {
    auto loaded = ClipSet::FromJson(nlohmann::ordered_json::parse(json), "animations/x");
    EXPECT_TRUE(loaded) << loaded.error();
    return loaded ? loaded.value() : nullptr;
}

TEST(InterfaceChannelAsset, SpriteChannelsStepThroughNamesAndColourChannelsHoldFourParts) {
    const auto set = Clips(R"({"clips": [{"name": "c", "channels": [
        {"target": "T", "path": "sprite", "times": [0, 0.5], "values": ["s/a", "s/b"]},
        {"target": "T", "path": "color", "times": [0, 1], "values": [1, 1, 1, 0, 0.5, 0.25, 1, 1]}]}]})");
    ASSERT_TRUE(set);
    const AnimationClip& clip = set->clips[0];
    ASSERT_EQ(clip.channels.size(), 2u);
    EXPECT_EQ(clip.channels[0].path, AnimationPath::Sprite);
    EXPECT_EQ(clip.channels[0].interpolation, AnimationInterpolation::Step);
    EXPECT_THAT(clip.channels[0].sprites, ElementsAre("s/a", "s/b"));
    EXPECT_EQ(clip.channels[1].width, 4);
    float v[4];
    clip.channels[1].Sample(0.5, v);
    EXPECT_THAT(v, ElementsAre(0.75f, 0.625f, 1.0f, 0.5f));
}

// A sprite or colour channel with bad data is left out with one error line; the rest of its clip,
// and of the asset, loads. Other channels' faults still refuse the asset.
TEST(InterfaceChannelAsset, ABadSpriteOrColourChannelIsLeftOutWithOneErrorLine) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"target": "T", "path": "sprite", "times": [0, 1], "values": ["s/a", 2]})",
         ", \"values\", value 2: must be a string, not a number"},
        {R"({"target": "T", "path": "sprite", "times": [0], "values": [""]})", ", \"values\", value 1: must not be empty"},
        {R"({"target": "T", "path": "sprite", "interpolation": "linear", "times": [0], "values": ["s/a"]})",
         ", \"interpolation\": a sprite channel steps from one sprite to the next: it must be \"step\""},
        {R"({"target": "T", "path": "sprite", "times": [0, 1], "values": ["s/a"]})", ", \"values\": 1 values for 2 keys of 1 (sprite)"},
        {R"({"target": "T", "path": "color", "times": [0], "values": [1, 1, 1]})", ", \"values\": 3 values for 1 keys of 4 (color)"},
        {R"({"target": "T", "path": "color", "times": [0], "values": [1, 1.5, 1, 1]})",
         ", \"values\", value 2: 1.5 is not a colour's part, 0 to 1"},
        {R"({"target": "T", "path": "color", "times": [0], "values": [1, 1, null, 1]})",
         ", \"values\", value 3: must be a number within float's range, not null"},
        {R"({"target": "T", "path": "color", "times": [1, 0], "values": [1, 1, 1, 1, 1, 1, 1, 1]})",
         ", \"times\": key 2 at 0 s does not come after key 1 at 1 s: times must increase"},
        {R"({"target": "T", "path": "color", "times": [0], "values": [1, 1, 1, 1], "ease": 1})",
         ": unknown key \"ease\" (known: target, path, interpolation, times, values)"},
    };
    for (const auto& [channel, error] : cases) {
        ProcessState::ResetAll();
        Log::Capture log;
        const auto set = Clips(R"({"clips": [{"name": "c", "channels": [
            {"target": "T", "path": "scale", "times": [0, 2], "values": [1, 1, 1, 2, 2, 2]}, )" + channel + "]}]}");
        ASSERT_TRUE(set) << channel;
        ASSERT_EQ(set->clips[0].channels.size(), 1u) << channel;
        EXPECT_EQ(set->clips[0].channels[0].path, AnimationPath::Scale) << channel;
        EXPECT_THAT(log.texts(), ElementsAre("clip asset \"animations/x\": clip \"c\", channel 2" + error +
                                             "; the channel is left out"))
            << channel;
    }
    auto refused = ClipSet::FromJson(nlohmann::ordered_json::parse(R"({"clips": [{"name": "c", "channels": [
        {"target": "T", "path": "scale", "times": [0], "values": [1, 1]}]}]})"), "animations/x");
    EXPECT_FALSE(refused) << "a transform channel's fault still refuses the asset";
}

// An image that counts the steps that wrote its properties, and what it showed then.
class WatchedImage : public Image {
public:
    std::vector<std::string> applied;

protected:
    void OnAnimatedPropertiesApplied() override {
        Image::OnAnimatedPropertiesApplied();
        applied.push_back((sprite() ? sprite()->name : "-") + " " + std::to_string(color.a));
    }
};

// An animator over an interface piece at 10 frames a second: "Show" fades the title in over a
// second while its sprite steps from "s/a" to "s/b" at half-way; "Still" moves another piece only;
// "Lost" names a clip the set lacks.
class InterfaceChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProcessState::ResetAll();
        root.AddComponent<Canvas>();
        title = &scene.CreateObject("Title", &root).AddComponent<WatchedImage>();
        title->SetSprite(std::make_shared<const Sprite>(Sprite{"s/rest"}));
        scene.CreateObject("Other", &root).AddComponent<RectTransform>();
        animator = &root.AddComponent<Animator>();
        animator->SetController(test::LoadController(R"({"layers": [{"name": "Base", "defaultState": "Show", "states": [
            {"name": "Show", "clip": "show", "length": 1}, {"name": "Still", "clip": "still", "length": 1},
            {"name": "Lost", "clip": "lost", "length": 1}]}]})"));
        animator->SetClips(Clips(R"({"clips": [
            {"name": "show", "channels": [
              {"target": "Title", "path": "color", "times": [0, 1], "values": [1, 1, 1, 0, 1, 1, 1, 1]},
              {"target": "Title", "path": "sprite", "times": [0, 0.5], "values": ["s/a", "s/b"]}]},
            {"name": "still", "channels": [{"target": "Other", "path": "scale", "times": [0], "values": [2, 2, 2]}]}]})"));
    }
    void TearDown() override { ProcessState::ResetAll(); }
    std::vector<std::string> Steps(int n) {
        title->applied.clear();
        for (int i = 0; i < n; ++i) engine.Step();
        return title->applied;
    }

    Engine engine{{.fps = 10}};
    Scene& scene = engine.CreateScene("ui");
    GameObject& root = scene.CreateObject("Canvas");
    WatchedImage* title = nullptr;
    Animator* animator = nullptr;
};

// Once a step that wrote, however many of its properties; none in a step that wrote nothing. A
// switch to a clip that leaves them alone writes them back to rest in its first step, then no more.
TEST_F(InterfaceChannelTest, TheGraphicHearsOnceAStepThatWroteItsProperties) {
    EXPECT_THAT(Steps(7), ElementsAre("s/a 0.000000", "s/a 0.100000", "s/a 0.200000", "s/a 0.300000", "s/a 0.400000",
                                      "s/b 0.500000", "s/b 0.600000"));
    struct Case {
        const char* state;
        std::vector<std::string> heard;  // in the three steps after the switch
    };
    for (const Case& c : {Case{"Still", {"s/rest 1.000000"}}, Case{"Show", {"s/a 0.000000", "s/a 0.100000", "s/a 0.200000"}},
                          Case{"Lost", {"s/rest 1.000000"}}}) {
        animator->Play(c.state);
        EXPECT_EQ(Steps(3), c.heard) << c.state;
    }
    EXPECT_TRUE(Steps(3).empty()) << "nothing written: nothing heard";
    title->gameObject().SetActive(false);
    animator->Play("Show");
    EXPECT_TRUE(Steps(3).empty()) << "a hidden graphic is written but not told";
    EXPECT_FLOAT_EQ(title->color.a, 0.2f);
}

// Gives the animator other clips when told: the pose it was told from is gone.
class ClipDropper : public WatchedImage {
public:
    Animator* animator = nullptr;

protected:
    void OnAnimatedPropertiesApplied() override {
        WatchedImage::OnAnimatedPropertiesApplied();
        animator->SetClips(nullptr);
    }
};

TEST_F(InterfaceChannelTest, AGraphicThatGivesTheAnimatorOtherClipsEndsTheStepsCalls) {
    auto& first = scene.CreateObject("First", &root).AddComponent<ClipDropper>();
    first.animator = animator;
    animator->SetClips(Clips(R"({"clips": [{"name": "show", "channels": [
        {"target": "First", "path": "color", "times": [0], "values": [1, 1, 1, 1]},
        {"target": "Title", "path": "color", "times": [0], "values": [1, 1, 1, 1]}]}]})"));
    EXPECT_TRUE(Steps(3).empty()) << "the title, written after the first, is not told";
    EXPECT_EQ(first.applied.size(), 1u) << "and without clips, nothing more is written";
}

// A sprite channel made in code whose keys name no sprite of its own writes nothing.
TEST_F(InterfaceChannelTest, AKeyThatNamesNoSpriteWritesNothing) {
    auto set = std::make_shared<ClipSet>();
    set->clips.push_back({"show", {AnimationChannel{"Title", AnimationPath::Sprite, AnimationInterpolation::Step, 1, {0, 1}, {3, -1}, {"s/a"}}}, {}});
    animator->SetClips(set);
    EXPECT_TRUE(Steps(12).empty());
    EXPECT_EQ(title->sprite()->name, "s/rest");
}

// A packed image shown through an animated sprite is placed by the sprite assigned, the override
// that its drawing state goes by notwithstanding.
TEST_F(InterfaceChannelTest, APackedImageIsPlacedByTheAnimatedSprite) {
    GameObject& holder = scene.CreateObject("Holder", &root);
    holder.AddComponent<RectTransform>().sizeDelta = {100, 100};
    GameObject& frame = scene.CreateObject("Packed", &holder);
    const auto* rect = &frame.AddComponent<RectTransform>();
    auto& packed = frame.AddComponent<PacketImage>({.settings = [](PacketImage& i) {
        i.frameData = std::make_shared<TexturePackerFrame>(TexturePackerFrame{{{"s/a", {10, -10, 20, 20}, {100, 100}},
                                                                               {"s/b", {30, -30, 40, 40}, {100, 100}},
                                                                               {"s/o", {0, 0, 100, 100}, {100, 100}}}});
    }});
    packed.SetOverrideSprite(std::make_shared<const Sprite>(Sprite{"s/o"}));
    animator->SetClips(Clips(R"({"clips": [{"name": "show", "channels": [
        {"target": "Packed", "path": "sprite", "times": [0, 0.5], "values": ["s/a", "s/b"]}]}]})"));
    Steps(1);
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(10, -10));
    EXPECT_EQ(rect->sizeDelta, glm::vec2(20, 20));
    Steps(5);
    EXPECT_EQ(packed.sprite()->name, "s/b");
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(30, -30));
    EXPECT_EQ(rect->sizeDelta, glm::vec2(40, 40));
}

}  // namespace
}  // namespace tuvik
