// Whether a folder was written since the last look.
#include "app/FolderChanges.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/Files.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {
namespace fs = std::filesystem;

class FolderChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "data" / "inner");
        test::WriteBytes(dir / "data" / "SaveGame.dat", "one");
        test::WriteBytes(dir / "data" / "inner" / "kept.json", "{}");
    }
    fs::path data() const { return dir / "data"; }
    test::TempDir dir;
};

TEST_F(FolderChangesTest, EachWriteIsOneChange) {
    FolderChanges changes(data());
    EXPECT_FALSE(changes.Changed());  // nothing since the first look

    struct Step {
        const char* what;
        void (*write)(const fs::path& data);
    };
    const Step steps[] = {
        {"a file rewritten at the same size",
         [](const fs::path& data) {
             test::WriteBytes(data / "SaveGame.dat", "two");
             fs::last_write_time(data / "SaveGame.dat", fs::last_write_time(data / "SaveGame.dat") + std::chrono::seconds(1));
         }},
        {"a file resized", [](const fs::path& data) { test::WriteBytes(data / "SaveGame.dat", "three"); }},
        {"a file in a folder within", [](const fs::path& data) { test::WriteBytes(data / "inner" / "new", ""); }},
        {"a file removed", [](const fs::path& data) { fs::remove(data / "inner" / "kept.json"); }},
        {"an empty folder made", [](const fs::path& data) { fs::create_directory(data / "empty"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.write(data());
        EXPECT_TRUE(changes.Changed());
        EXPECT_FALSE(changes.Changed());
    }
}

TEST_F(FolderChangesTest, AFolderMadeOrRemovedIsAChange) {
    FolderChanges missing(dir / "later");
    fs::create_directory(dir / "later");
    EXPECT_FALSE(missing.Changed());  // empty, as the missing folder looked
    test::WriteBytes(dir / "later" / "SaveGame.dat", "x");
    EXPECT_TRUE(missing.Changed());

    FolderChanges gone(data());
    fs::remove_all(data());
    EXPECT_TRUE(gone.Changed());
    EXPECT_FALSE(gone.Changed());
}

}  // namespace
}  // namespace tuvik
