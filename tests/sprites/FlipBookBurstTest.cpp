#include "sprites/FlipBookBurst.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Scene.h"
#include "platform/ui/RectTransform.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;

// A burst of three frames at 12 a second, the engine at 24 frames a second (a tick every other
// frame); each engine frame's picture is journalled ("hidden" while the burst is hidden).
class FlipBookBurstTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProcessState::ResetAll();
        canvas.AddComponent<Canvas>();
    }
    void TearDown() override { ProcessState::ResetAll(); }

    FlipBookBurst* Build(std::string_view atlas = "burst") {
        return FlipBookBurst::Build(canvas, "Burst", atlas, {100, 100}, 12);
    }
    std::vector<std::string> Run(FlipBookBurst& burst, int frames) {
        std::vector<std::string> seen;
        const Image* image = burst.flipBook->image.get();
        for (int i = 0; i < frames; ++i) {
            engine.Step();
            seen.push_back(!burst.gameObject().activeInHierarchy() ? "hidden"
                           : image->sprite()                       ? image->sprite()->name
                                                                   : "-");
        }
        return seen;
    }

    Engine engine{{.fps = 24}};
    Scene& scene = engine.CreateScene("burst");
    GameObject& canvas = scene.CreateObject("Canvas");
};

void RegisterTable() {
    Assets::Register("sprites/burst-frames", R"({"frames": [
        {"name": "s/a", "spriteSourceSize": [10, -20, 30, 40], "sourceSize": [200, 200]},
        {"name": "s/b", "spriteSourceSize": [0, 0, 200, 200], "sourceSize": [200, 200]},
        {"name": "s/c", "spriteSourceSize": [50, -50, 100, 100], "sourceSize": [200, 200]}]})");
}

// Each play shows every frame once, in the table's order, the last for its tick too, then hides; a
// play during a burst starts it over rather than running a second beside it.
TEST_F(FlipBookBurstTest, PlaysEachFrameOnceAndHidesAfterTheLast) {
    RegisterTable();
    FlipBookBurst* burst = Build();
    ASSERT_NE(burst, nullptr);
    EXPECT_THAT(Run(*burst, 2), ElementsAre("hidden", "hidden")) << "built hidden";
    burst->Play();
    EXPECT_THAT(Run(*burst, 8), ElementsAre("s/a", "s/b", "s/b", "s/c", "s/c", "hidden", "hidden", "hidden"));
    burst->Play();
    EXPECT_THAT(Run(*burst, 3), ElementsAre("s/a", "s/b", "s/b"));
    burst->Play();
    EXPECT_THAT(Run(*burst, 7), ElementsAre("s/a", "s/b", "s/b", "s/c", "s/c", "hidden", "hidden"));
    // Played again in the tick its last frame is held, it plays whole.
    burst->Play();
    Run(*burst, 4);
    burst->Play();
    EXPECT_THAT(Run(*burst, 6), ElementsAre("s/a", "s/b", "s/b", "s/c", "s/c", "hidden"));
}

// The frames are placed by their records over the burst's element: a trimmed one where it lay.
TEST_F(FlipBookBurstTest, PlacesEachFrameByItsRecord) {
    RegisterTable();
    FlipBookBurst* burst = Build();
    ASSERT_NE(burst, nullptr);
    burst->Play();
    engine.Step();
    const auto* frame = burst->flipBook->image->gameObject().GetComponent<RectTransform>();
    EXPECT_EQ(frame->anchoredPosition, glm::vec2(5, -10));  // half scale: 100 over 200
    EXPECT_EQ(frame->sizeDelta, glm::vec2(15, 20));
}

TEST_F(FlipBookBurstTest, ATableThatCannotBeHadBuildsNothingWithOneErrorLine) {
    struct Case {
        const char* what;
        std::optional<std::string> table;
        const char* error;
    };
    for (const Case& c : {Case{"absent", std::nullopt, "frame table \"sprites/burst-frames\": there is no such asset"},
                          Case{"not JSON", "{", "frame table \"sprites/burst-frames\": not valid JSON"},
                          Case{"a bad record", R"({"frames": [{"name": "a", "spriteSourceSize": [1, 2], "sourceSize": [1, 1]}]})",
                               "frame table \"sprites/burst-frames\": frames[0].spriteSourceSize is not a list of 4 numbers"}}) {
        Assets::Register("sprites/burst-frames", c.table);
        Log::Capture log;
        EXPECT_EQ(Build(), nullptr) << c.what;
        ASSERT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_THAT(log.texts()[0], ::testing::StartsWith(c.error)) << c.what;
        EXPECT_TRUE(canvas.children().empty()) << c.what;
    }
}

}  // namespace
}  // namespace tuvik
