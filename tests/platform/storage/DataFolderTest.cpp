/*
 * Checks how DataFolder picks its folder from three environment variables, with the account's home
 * folder as the last resort, and how Path then creates it. Locate gives the choice, and Path
 * returns the same kind of path even when creation fails. One form of Path logs the failure, the
 * other hands it to the caller in an error code.
 */
#include "platform/storage/DataFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <pwd.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "support/Files.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using test::ScopedEnv;
using test::TempDir;

using Var = std::optional<std::string>;
constexpr std::nullopt_t unset = std::nullopt;

// The fields stand in order of precedence: the first usable one decides, and the two later ones
// get a suffix of their own.
struct EnvCase {
    Var own;   // TUVIK_DATA_DIR
    Var xdg;   // XDG_DATA_HOME
    Var home;  // HOME
    std::string expected;
};

TEST(DataFolderTest, FollowsTheEnvironmentInOrder) {
    const EnvCase cases[] = {
        {"/d/own", "/x", "/h", "/d/own"},
        {"/d/own///", "/x", "/h", "/d/own"},
        {"rel/own", "/x", "/h", "rel/own"},             // ours is taken as is
        {"", "/x", "/h", "/x/tuvik"},                     // empty counts as unset
        {unset, "/x/", "/h", "/x/tuvik"},
        {unset, unset, "/h", "/h/.local/share/tuvik"},
        {unset, "", "/h/", "/h/.local/share/tuvik"},
        {unset, "rel/x", "/h", "/h/.local/share/tuvik"},  // a relative XDG path is ignored
    };
    for (const auto& c : cases) {
        // All three variables are set for each case, so nothing from the environment of whoever
        // runs the tests can decide the outcome.
        ScopedEnv own("TUVIK_DATA_DIR", c.own);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        // fs::path compares element by element, and a trailing slash adds an empty last element.
        // "/d/own///" would therefore not equal "/d/own" unless Locate trims it.
        EXPECT_EQ(DataFolder::Locate(), fs::path(c.expected))
            << "TUVIK_DATA_DIR=" << c.own.value_or("(unset)") << " XDG_DATA_HOME="
            << c.xdg.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)");
    }
}

TEST(DataFolderTest, WithoutHomeTheAccountsHomeFolderIsUsed) {
    const passwd* account = ::getpwuid(::getuid());
    // A user id without an account entry, as can happen in containers, gives a null pointer and
    // nothing to compare with.
    if (!account || !account->pw_dir || !*account->pw_dir) GTEST_SKIP() << "no account entry";
    ScopedEnv own("TUVIK_DATA_DIR", unset);
    ScopedEnv xdg("XDG_DATA_HOME", unset);
    // An empty HOME has to behave like a missing one; taken literally it would give a path
    // relative to nowhere useful.
    for (Var home : {Var(unset), Var("")}) {
        ScopedEnv h("HOME", home);
        EXPECT_EQ(DataFolder::Locate(), fs::path(account->pw_dir) / ".local/share/tuvik");
    }
}

TEST(DataFolderTest, PathCreatesTheFolderAndItsParents) {
    TempDir temp;
    ScopedEnv own("TUVIK_DATA_DIR", unset);
    // Neither "a" nor "a/b" exists yet, so three levels have to be created.
    ScopedEnv xdg("XDG_DATA_HOME", (temp.path() / "a/b").string());
    Log::Capture log;
    EXPECT_EQ(DataFolder::Path(), temp.path() / "a/b/tuvik");
    EXPECT_TRUE(fs::is_directory(temp.path() / "a/b/tuvik"));
    EXPECT_EQ(DataFolder::Path(), temp.path() / "a/b/tuvik");  // already there: fine
    EXPECT_TRUE(log.lines().empty());
}

TEST(DataFolderTest, AFolderThatCannotBeCreatedIsReportedAndItsPathStillReturned) {
    TempDir temp;
    test::WriteBytes(temp.path() / "file", "x");
    const fs::path wanted = temp.path() / "file/data";  // under a regular file: fails even as root
    ScopedEnv own("TUVIK_DATA_DIR", wanted.string());

    Log::Capture log;
    EXPECT_EQ(DataFolder::Path(), wanted);
    // Asserted rather than expected, because the lines below index the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_THAT(log.lines()[0].text, HasSubstr(wanted.string()));
    EXPECT_THAT(log.lines()[0].text, HasSubstr("Not a directory"));

    // Drops the line logged by the first call, so the emptiness check below speaks for the second
    // overload alone.
    log.Clear();
    std::error_code error;
    EXPECT_EQ(DataFolder::Path(error), wanted);
    EXPECT_TRUE(error);
    EXPECT_TRUE(log.lines().empty());  // that overload leaves the reporting to its caller
}

}  // namespace
}  // namespace tuvik
