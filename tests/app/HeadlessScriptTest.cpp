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

TEST(HeadlessScript, TheWindowsInputReadsBackAsItWasRecorded) {
    auto script = ParseScript("0.08 down 360.5 410\n0.12 move 361 412.25\n0.16 up 361 412.25\n0.2 key escape\n", "rec");
    ASSERT_TRUE(script) << script.error();
    const auto& c = script.value();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].kind, ScriptCommand::Kind::Down);
    EXPECT_EQ(c[0].point, glm::vec2(360.5f, 410));
    EXPECT_EQ(c[1].kind, ScriptCommand::Kind::Move);
    EXPECT_EQ(c[2].point, glm::vec2(361, 412.25f));
    EXPECT_EQ(c[3].kind, ScriptCommand::Kind::Key);
    EXPECT_EQ(c[3].argument, "escape");
}

TEST(HeadlessScript, AWrittenCommandReadsBackExactly) {
    using Kind = ScriptCommand::Kind;
    std::vector<ScriptCommand> recorded{
        {.seconds = 7.0 / 25, .kind = Kind::Down, .argument = {}, .point = {0.1f, 1234.567f}},
        {.seconds = 1001.0 / 30, .kind = Kind::Move, .argument = {}, .point = {1.0f / 3, 2.0f / 3}},
        {.seconds = 123456.0 / 25, .kind = Kind::Up, .argument = {}, .point = {719.999f, 0}},
        {.seconds = 123457.0 / 25, .kind = Kind::Key, .argument = "left-shift"},
        {.seconds = 123458.0 / 25, .kind = Kind::Focus, .argument = "off"},
        {.seconds = 123458.0 / 25, .kind = Kind::Pause, .argument = "on"},
        {.seconds = 123459.0 / 25, .kind = Kind::Touch, .argument = "toe"},
        {.seconds = 123460.0 / 25, .kind = Kind::AdClose, .argument = {}},
        {.seconds = 123461.0 / 25, .kind = Kind::Press, .argument = "Key.C4"},
        {.seconds = 123461.0 / 25, .kind = Kind::Slide, .argument = "Key.D4"},
        {.seconds = 123462.0 / 25, .kind = Kind::Release, .argument = {}},
        {.seconds = 123463.0 / 25, .kind = Kind::Mode, .argument = "cymbals"},
        {.seconds = 123463.0 / 25, .kind = Kind::Song, .argument = "3"},
        {.seconds = 123464.0 / 25, .kind = Kind::Gate, .argument = {}},
        {.seconds = 123464.0 / 25, .kind = Kind::Answer, .argument = "2"},
        {.seconds = 123465.0 / 25, .kind = Kind::App, .argument = "1"},
        {.seconds = 123465.0 / 25, .kind = Kind::Permission, .argument = "deny"},
        {.seconds = 123466.0 / 25, .kind = Kind::MicButton, .argument = {}},
    };
    std::string text;
    for (const auto& c : recorded) text += FormatCommand(c) + "\n";
    auto script = ParseScript(text, "rec");
    ASSERT_TRUE(script) << script.error() << "\n" << text;
    ASSERT_EQ(script.value().size(), recorded.size());
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        const auto& c = script.value()[i];
        EXPECT_EQ(c.seconds, recorded[i].seconds) << text;
        EXPECT_EQ(c.kind, recorded[i].kind);
        EXPECT_EQ(c.point, recorded[i].point) << text;
        EXPECT_EQ(c.argument, recorded[i].argument);
    }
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
             Case{"3 down 10", "s.txt:2: \"down\" takes X Y, a point in pixels"},
             Case{"3 up 10 inf", "s.txt:2: \"up\" takes X Y, a point in pixels"},
             Case{"3 move 1,5 2", "s.txt:2: \"move\" takes X Y, a point in pixels"},
             Case{"3 down 1 2 3", "s.txt:2: unexpected \"3\" after the command"},
             Case{"3 key", "s.txt:2: \"key\" takes a key name (a-z, 0-9, -)"},
             Case{"3 key Escape", "s.txt:2: \"key\" takes a key name (a-z, 0-9, -)"},
             Case{"3 press", "s.txt:2: \"press\" takes an object's name (one word)"},
             Case{"3 release now", "s.txt:2: \"release\" takes no argument"},
             Case{"3 mode kazoo", "s.txt:2: \"mode\" takes home|instruments|animals|dances|piano|trumpet|cymbals|guitar|drum"},
             Case{"3 app 3", "s.txt:2: \"app\" takes 1|2"},
             Case{"3 permission maybe", "s.txt:2: \"permission\" takes allow|deny"},
             Case{"3 back now", "s.txt:2: \"back\" takes no argument"},
             Case{"3 song 4", "s.txt:2: \"song\" takes a number from 0 to 3"},
             Case{"3 dance -1", "s.txt:2: \"dance\" takes a number from 0 to 3"},
             Case{"3 card 3", "s.txt:2: \"card\" takes a number from 0 to 2"},
             Case{"3 answer", "s.txt:2: \"answer\" takes a number from 0 to 2"},
             Case{"3 card 01", "s.txt:2: \"card\" takes a number from 0 to 2"},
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
