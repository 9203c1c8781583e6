// A page's address as the app's command line.
#include "app/QueryArguments.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tuvik {
namespace {
using ::testing::ElementsAreArray;

TEST(QueryArguments, ReadsTheAddressAsTheCommandLine) {
    struct Case {
        const char* query;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"", {}},
        {"?", {}},
        {"?start=main&seed=3&language=fr", {"--start", "main", "--seed", "3", "--language", "fr"}},
        {"start=main", {"--start", "main"}},  // no "?"
        {"?no-microphone&seed=3", {"--no-microphone", "--seed", "3"}},
        {"?seed=", {"--seed", ""}},  // an empty value stays, for the parse to refuse
        {"?&&seed=3&", {"--seed", "3"}},
        {"?ads=ready#top", {"--ads", "ready"}},
        {"?a=b=c", {"--a", "b=c"}},  // only the first "=" parts name from value
        {"?data-dir=%2Fdata%20x&x=a+b", {"--data-dir", "/data x", "--x", "a b"}},
        {"?seed=%41%6a", {"--seed", "Aj"}},
        {"?seed=%zz&x=%4&y=%", {"--seed", "%zz", "--x", "%4", "--y", "%"}},  // bad escapes as written
        {"?x=%26%3D", {"--x", "&="}},  // escaped separators are text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_THAT(QueryArguments(c.query), ElementsAreArray(c.args));
    }
}

}  // namespace
}  // namespace tuvik
