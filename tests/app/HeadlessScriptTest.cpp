#include "app/HeadlessScript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Engine.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;

TEST(HeadlessScript, ParsesCommandsCommentsAndBlankLinesInTimeOrder) {
    auto script = ParseScript("# a morning with Tuvik\n"
                              "\n"
                              "2.5 touch head   # on the head\n"
                              "1 cover on\n"
                              "1 focus off\n"
                              "3 interstitial\n"
                              "4.04 ad-close\n",
                              "s.txt");
    ASSERT_TRUE(script) << script.error();
    std::vector<std::string> seen;
    for (const auto& c : script.value())
        seen.push_back(std::to_string(c.line) + ":" + std::to_string(static_cast<int>(c.kind)) + ":" + c.argument);
    EXPECT_THAT(seen, ElementsAre("4:1:on", "5:4:off", "3:0:head", "6:2:", "7:3:"));
}

TEST(HeadlessScript, ABadLineIsNamedWithWhatIsWrong) {
    struct Case {
        const char* line;
        const char* message;
    };
    for (const Case c : {
             Case{"x touch head", "s.txt:2: \"x\" is not a time in seconds (0 or more)"},
             Case{"-1 touch head", "s.txt:2: \"-1\" is not a time in seconds (0 or more)"},
             Case{"nan touch head", "s.txt:2: \"nan\" is not a time in seconds (0 or more)"},
             Case{"1.5s touch head", "s.txt:2: \"1.5s\" is not a time in seconds (0 or more)"},
             Case{"3", "s.txt:2: a time with no command"},
             Case{"3 tickle", "s.txt:2: unknown command \"tickle\""},
             Case{"3 touch", "s.txt:2: \"touch\" takes head|toe|hand|torso"},
             Case{"3 touch nose", "s.txt:2: \"touch\" takes head|toe|hand|torso"},
             Case{"3 cover maybe", "s.txt:2: \"cover\" takes on|off"},
             Case{"3 interstitial now", "s.txt:2: \"interstitial\" takes no argument"},
             Case{"3 focus on off", "s.txt:2: unexpected \"off\" after the command"},
         }) {
        auto script = ParseScript(std::string("1 touch toe\n") + c.line + "\n", "s.txt");
        ASSERT_FALSE(script) << c.line;
        EXPECT_EQ(script.error(), c.message);
    }
}

TEST(HeadlessScript, CommandsRunInTheFirstFrameWhoseTimeHasReachedThem) {
    auto script = ParseScript("0 focus on\n0.04 touch head\n0.1 touch toe\n0.1 cover on\n", "s");
    ASSERT_TRUE(script);
    Engine engine;  // 25 fps: frame n at n × 0.04 s
    std::vector<std::string> ran;
    auto& runner = engine.AddSystem(std::make_unique<ScriptRunner>(script.value(), [&](const ScriptCommand& c) {
        ran.push_back(c.argument + "@" + std::to_string(engine.time().frameCount));
    }));
    engine.RunFrames(3);
    EXPECT_THAT(ran, ElementsAre("on@1", "head@1", "toe@3", "on@3"));
    EXPECT_TRUE(runner.finished());
}

}  // namespace
}  // namespace tuvik
