#include "platform/core/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tuvik {
namespace {
using ::testing::ElementsAre;

TEST(LogCapture, NestedCapturesRestoreTheirSinkAndAPassingOneHandsLinesOn) {
    Log::Capture outer;
    {
        Log::Capture passing(true);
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

}  // namespace
}  // namespace tuvik
