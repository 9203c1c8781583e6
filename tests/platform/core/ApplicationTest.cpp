#include "platform/core/Application.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Log.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;

TEST(ApplicationTest, OpenURLGoesToThePlatformsOpenerAndWithNoneSaysSoInOneLine) {
    Application application;
    Log::Capture log;
    application.OpenURL("https://example.org/a?b=c");
    EXPECT_THAT(log.texts(), ElementsAre("OpenURL(\"https://example.org/a?b=c\"): nothing can open addresses here"));

    std::vector<std::string> opened;
    application.urlOpener = [&](const std::string& address) { opened.push_back(address); };
    application.OpenURL("market://details?id=x");
    EXPECT_THAT(opened, ElementsAre("market://details?id=x"));
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
}  // namespace tuvik
