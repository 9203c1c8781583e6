// The desktop's opener hands an address to xdg-open as one argument, with no shell between: a
// stand-in xdg-open on the PATH writes down what it was given.
#include "platform/backends/sdl/SdlOpenUrl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/core/Log.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;

class SdlOpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path opener = dir / "xdg-open";
        test::WriteBytes(opener, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + (dir / "given.tmp").string() + "\"\nmv \"" +
                                     (dir / "given.tmp").string() + "\" \"" + (dir / "given").string() + "\"\n");
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        setenv("PATH", (dir.path().string() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", oldPath.c_str(), 1); }

    // What the stand-in was given, once it has run.
    std::string Given() {
        for (int i = 0; i < 200 && !std::filesystem::exists(dir / "given"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return std::filesystem::exists(dir / "given") ? test::ReadBytes(dir / "given") : "(nothing)";
    }

    test::TempDir dir;
    std::string oldPath;
};

TEST_F(SdlOpenUrlTest, AnAddressGoesToTheDesktopsHandlerAsOneArgumentWithNoShell) {
    Log::Capture log;
    const std::string address = "https://example.org/a b?x=$(touch nope);y='z'";
    SdlOpenUrl(address);
    EXPECT_EQ(Given(), "1|" + address);
    EXPECT_TRUE(log.texts().empty());
    EXPECT_FALSE(std::filesystem::exists("nope"));
}

TEST_F(SdlOpenUrlTest, WhatIsNoAddressIsRefusedInOneLineAndNotHandedOn) {
    Log::Capture log;
    for (const char* address : {"--help", "example.org", "1https://x", "https://x\ny", ""}) SdlOpenUrl(address);
    EXPECT_EQ(log.lines().size(), 5u);
    EXPECT_EQ(log.texts()[0], "OpenURL: \"--help\" is not an address with a scheme, so it is not opened");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(dir / "given"));
}

}  // namespace
}  // namespace tuvik
