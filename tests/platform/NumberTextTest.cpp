#include "platform/ui/NumberText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(NumberText, FillsPlaceholderZeroByTheFormatOrShowsThePlainNumber) {
    struct Case {
        const char* format;
        float value;
        const char* shown;
    };
    for (const Case& c : {Case{"", 2.5f, "2.5"}, Case{"", 0.1f, "0.1"}, Case{"", -3.0f, "-3"}, Case{"{0}", 7.25f, "7.25"},
                          Case{"Score: {0}!", 12.0f, "Score: 12!"}, Case{"{0:.2f}", 3.14159f, "3.14"},
                          Case{"{0:>6.1f}", 2.25f, "   2.2"}, Case{"{{{0}}}", 1.5f, "{1.5}"}, Case{"{0} / {0}", 4.0f, "4 / 4"}}) {
        EXPECT_EQ(NumberText::Float(c.format, c.value), c.shown) << c.format;
    }
}

TEST(NumberText, AWholeNumberIsTheFloorWhateverItsSize) {
    struct Case {
        const char* format;
        double value;
        const char* shown;
    };
    for (const Case& c : {Case{"", 2.9, "2"}, Case{"", -2.1, "-3"}, Case{"", -0.5, "-1"}, Case{"{0:03}", 7.99, "007"},
                          Case{"{0} pts", 1e15 + 0.5, "1000000000000000 pts"}, Case{"", 1e30, "1000000000000000019884624838656"},
                          Case{"", -1e300 * 1e300, "-inf"}, Case{"", std::nan(""), "nan"},
                          Case{"", 9.3e18, "9300000000000000000"}}) {
        EXPECT_EQ(NumberText::Whole(c.format, c.value), c.shown) << c.format << " " << c.value;
    }
}

TEST(NumberText, AFormatThatCannotShowTheNumberShowsItPlainWithOneErrorLine) {
    ProcessState::ResetAll();
    Log::Capture log;
    struct Case {
        const char* format;
        const char* why;
    };
    for (const Case& c : {Case{"{0", "format"}, Case{"{1}", "argument"}, Case{"}{0}", "format"},
                          Case{"{0:d}", "type"}, Case{"{0:999999}", "characters"}, Case{"{0:99999999999}", "big"}}) {
        log.Clear();
        EXPECT_EQ(NumberText::Float(c.format, 1.5f), "1.5") << c.format;
        EXPECT_EQ(NumberText::Float(c.format, 2.5f), "2.5") << c.format;
        EXPECT_THAT(log.texts(), ElementsAre(AllOf(HasSubstr(std::string("number format \"") + c.format + "\" refused"),
                                                   HasSubstr("the plain number is shown"))))
            << "once per format";
    }
    log.Clear();
    EXPECT_EQ(NumberText::Whole("{0:.2f}", 3.7), "3") << "a whole number has no decimals to show";
    EXPECT_EQ(log.texts().size(), 1u);
}

}  // namespace
}  // namespace tuvik
