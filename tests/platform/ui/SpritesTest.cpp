#include "platform/ui/Sprites.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/render/Texture.h"
#include "support/Pictures.h"

namespace tuvik {
namespace {

class SpritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProcessState::ResetAll();
        // A 4 x 2 picture: a red 2 x 2 square on the left, a blue one on the right.
        std::vector<std::uint8_t> rgba;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) rgba.insert(rgba.end(), {std::uint8_t(x < 2 ? 255 : 0), 0, std::uint8_t(x < 2 ? 0 : 255), 255});
        Assets::Register("sprites/ui-picture", test::Png(4, 2, rgba));
    }
    void TearDown() override { ProcessState::ResetAll(); }
};

TEST_F(SpritesTest, ASpriteIsItsRectangleOfTheAtlasPicture) {
    Assets::Register("sprites/ui", R"({"picture": "sprites/ui-picture", "sprites": {"red": [0, 0, 2, 2], "blue": [2, 0, 2, 2]}})");
    const SpriteFrame* blue = Sprites::Find("sprites/ui/blue");
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->uvMin, glm::vec2(0.5f, 0.0f));
    EXPECT_EQ(blue->uvMax, glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(blue->size, glm::vec2(2, 2));
    ASSERT_EQ(blue->texture->width, 4);
    EXPECT_EQ(blue->texture->pixels[2 * 4 + 2], 255) << "the picture's third pixel is blue";
    EXPECT_EQ(Sprites::Find("sprites/ui/red")->texture, blue->texture) << "one picture for the atlas";

    Log::Capture logs;
    EXPECT_EQ(Sprites::Find("sprites/ui/green"), nullptr);
    EXPECT_EQ(Sprites::Find("sprites/ui/green"), nullptr);
    EXPECT_EQ(logs.texts(), std::vector<std::string>{"sprite \"sprites/ui/green\": the atlas has no sprite \"green\""});
}

TEST_F(SpritesTest, ASpriteMayCarryItsSlicedBorderAfterItsRectangle) {
    Assets::Register("sprites/ui",
                     R"({"picture": "sprites/ui-picture", "sprites": {"red": [0, 0, 2, 2], "all": [0, 0, 4, 2, 1, 0, 2, 1]}})");
    const SpriteFrame* all = Sprites::Find("sprites/ui/all");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->size, glm::vec2(4, 2));
    EXPECT_EQ(all->border, glm::vec4(1, 0, 2, 1)) << "left, bottom, right, top";
    EXPECT_EQ(Sprites::Find("sprites/ui/red")->border, glm::vec4(0)) << "none without one";
}

TEST_F(SpritesTest, ThreadsAskingTogetherShareOneAtlasAndSayAMissingSpriteOnce) {
    Assets::Register("sprites/ui", R"({"picture": "sprites/ui-picture", "sprites": {"red": [0, 0, 2, 2]}})");
    Log::Capture logs;
    constexpr int kThreads = 8;
    std::vector<const SpriteFrame*> red(kThreads), green(kThreads);
    std::latch together(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            together.arrive_and_wait();
            red[t] = Sprites::Find("sprites/ui/red");
            green[t] = Sprites::Find("sprites/ui/green");
        });
    for (auto& thread : threads) thread.join();
    ASSERT_NE(red[0], nullptr);
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(red[t], red[0]) << "the atlas is read once";
    EXPECT_THAT(green, ::testing::Each(nullptr));
    EXPECT_EQ(logs.texts(), std::vector<std::string>{"sprite \"sprites/ui/green\": the atlas has no sprite \"green\""});
}

TEST_F(SpritesTest, AnAtlasWarmedUndecodedKeepsOnlyItsFilesBytesUntilDrawn) {
    Assets::Register("sprites/ui", R"({"picture": "sprites/ui-picture", "sprites": {"blue": [2, 0, 2, 2]}})");
    Sprites::Warm("sprites/ui", false);
    const SpriteFrame* blue = Sprites::Find("sprites/ui/blue");
    ASSERT_NE(blue, nullptr);
    EXPECT_TRUE(blue->texture->pixels.empty());
    EXPECT_TRUE(HasPixels(*blue->texture));
    std::vector<std::uint8_t> uploaded;
    UploadPixels(*blue->texture, [&](const std::uint8_t* p) { uploaded.assign(p, p + 4 * 2 * 4); });
    EXPECT_EQ(uploaded[2 * 4 + 2], 255) << "decoded for the upload: the third pixel is blue";

    // A broken picture is found out at the warming all the same.
    Assets::Register("sprites/bad-picture", "not a picture");
    Assets::Register("sprites/bad", R"({"picture": "sprites/bad-picture", "sprites": {}})");
    Log::Capture logs;
    Sprites::Warm("sprites/bad", false);
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_NE(logs.texts()[0].find("not a PNG picture"), std::string::npos) << logs.texts()[0];
}

TEST_F(SpritesTest, AForgottenAtlasLetsItsPictureGoAndIsReadAnewWhenAskedFor) {
    Assets::Register("sprites/ui", R"({"picture": "sprites/ui-picture", "sprites": {"red": [0, 0, 2, 2]}})");
    const std::weak_ptr<const Texture> first = Sprites::Find("sprites/ui/red")->texture;
    Sprites::Forget("sprites/ui");
    EXPECT_TRUE(first.expired()) << "nothing else holds the picture";
    Assets::Register("sprites/ui", R"({"picture": "sprites/ui-picture", "sprites": {"red": [0, 0, 1, 2]}})");
    const SpriteFrame* red = Sprites::Find("sprites/ui/red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->size, glm::vec2(1, 2)) << "the atlas as it is now";
    EXPECT_EQ(red->texture->pixels[0], 255);
    Sprites::Forget("sprites/none");  // an atlas never read: nothing to let go
}

TEST_F(SpritesTest, ABrokenAtlasIsOneLineAndNoSprites) {
    struct Case {
        const char* atlas;
        const char* says;
    };
    const Case cases[] = {
        {R"([1, 2])", "not an object with a \"picture\" name and \"sprites\""},
        {R"({"picture": "sprites/none", "sprites": {}})", "there is no picture \"sprites/none\""},
        {R"({"picture": "sprites/ui", "sprites": {}})", "not a PNG picture"},
        {R"({"picture": "sprites/ui-picture", "sprites": {"a": [0, 0, 2]}})", "is not [x, y, width, height] or ["},
        {R"({"picture": "sprites/ui-picture", "sprites": {"a": [0, 0, 2, 2, 1, 1, 1]}})", "in whole pixels"},
        {R"({"picture": "sprites/ui-picture", "sprites": {"a": [0, 0, 2, 2, 1, 0, 1.5, 0]}})", "in whole pixels"},
        {R"({"picture": "sprites/ui-picture", "sprites": {"a": [0, 0, 2, 2, 2, 0, 1, 0]}})",
         "its border does not fit its 2x2 pixels"},
        {R"({"picture": "sprites/ui-picture", "sprites": {"a": [0, 0, 2, 2, 0, -1, 0, 0]}})",
         "its border does not fit its 2x2 pixels"},
        {R"({"picture": "sprites/ui-picture", "sprites": {"a": [3, 0, 2, 2]}})", "is not inside the 4x2 picture"},
        {R"({"picture": "sprites/ui-picture", "sprites": {"a": [0, 0, 0, 2]}})", "is not inside the 4x2 picture"},
    };
    for (const Case& c : cases) {
        ProcessState::ResetAll();
        SetUp();
        Assets::Register("sprites/ui", c.atlas);
        Log::Capture logs;
        EXPECT_EQ(Sprites::Find("sprites/ui/a"), nullptr) << c.atlas;
        EXPECT_EQ(Sprites::Find("sprites/ui/b"), nullptr) << "the atlas is read once";
        ASSERT_EQ(logs.lines().size(), 1u) << c.atlas;
        EXPECT_NE(logs.texts()[0].find(c.says), std::string::npos) << logs.texts()[0];
    }
}

}  // namespace
}  // namespace tuvik
