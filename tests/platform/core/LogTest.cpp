#include "platform/core/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tuvik {
namespace {
using ::testing::ElementsAre;

TEST(LogCapture, NestedCapturesRestoreTheirSinkAndAPassingOneHandsLinesOn) {
    Log::Capture outer;
    {
        Log::Capture passing(LogLevel::Info);
        Log::Info("both");
        {
            Log::Capture quiet;
            Log::Error("inner only");
        }
        Log::Error("both again");
        EXPECT_THAT(passing.texts(), ElementsAre("both", "both again"));
    }
    Log::Info("outer only");
    EXPECT_THAT(outer.texts(), ElementsAre("both", "both again", "outer only"));
    EXPECT_EQ(outer.lines()[1].level, LogLevel::Error);
}

TEST(LogCapture, PassesOnTheLinesFromItsLevelUp) {
    Log::Capture outer;
    {
        Log::Capture errorsOnly(LogLevel::Error);
        Log::Info("kept here");
        Log::Error("handed on");
        EXPECT_THAT(errorsOnly.texts(), ElementsAre("kept here", "handed on"));
    }
    EXPECT_THAT(outer.texts(), ElementsAre("handed on"));
}

TEST(LogCapture, TakesTheLinesItHasAndHoldsThemNoLonger) {
    Log::Capture capture;
    Log::Info("one");
    Log::Error("two");
    EXPECT_EQ(capture.Take(), (std::vector<LogLine>{{LogLevel::Info, "one"}, {LogLevel::Error, "two"}}));
    EXPECT_TRUE(capture.lines().empty());
    Log::Info("three");
    EXPECT_EQ(capture.Take(), (std::vector<LogLine>{{LogLevel::Info, "three"}}));
    EXPECT_TRUE(capture.Take().empty());
}

}  // namespace
}  // namespace tuvik
