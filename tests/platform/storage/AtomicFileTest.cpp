#include "platform/storage/AtomicFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <sys/stat.h>

#include "support/Files.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class AtomicFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(AtomicFileTest, CommitReplacesTheTargetAndLeavesNothingElse) {
    test::WriteBytes(dir / "SaveGame.dat", "old contents, longer than the new ones");
    ::chmod((dir / "SaveGame.dat").c_str(), 0640);

    AtomicFile file(dir / "SaveGame.dat");
    file.Write("SIZE????");
    file.Write("body");
    EXPECT_EQ(test::ReadBytes(dir / "SaveGame.dat"), "old contents, longer than the new ones");
    file.WriteAt(4, "0012");
    EXPECT_EQ(file.size(), 12u);
    file.Commit();

    EXPECT_EQ(test::ReadBytes(dir / "SaveGame.dat"), "SIZE0012body");
    EXPECT_THAT(dir.Entries(), ElementsAre("SaveGame.dat"));
    EXPECT_EQ(fs::status(dir / "SaveGame.dat").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(AtomicFileTest, ANewTargetAppearsOnlyOnCommit) {
    AtomicFile file(dir / "new.dat");
    file.Write("abc");
    EXPECT_FALSE(fs::exists(dir / "new.dat"));
    EXPECT_EQ(dir.Entries().size(), 1u);  // the temporary file, beside the target
    EXPECT_THAT(dir.Entries()[0], HasSubstr("new.dat.tmp-"));
    file.Commit();
    EXPECT_EQ(test::ReadBytes(dir / "new.dat"), "abc");
    EXPECT_THAT(dir.Entries(), ElementsAre("new.dat"));
}

TEST_F(AtomicFileTest, WithoutCommitTheOldFileSurvivesAndTheTempIsRemoved) {
    test::WriteBytes(dir / "SaveGame.dat", "old");
    {
        AtomicFile file(dir / "SaveGame.dat");
        file.Write("half of the new fi");
    }
    EXPECT_EQ(test::ReadBytes(dir / "SaveGame.dat"), "old");
    EXPECT_THAT(dir.Entries(), ElementsAre("SaveGame.dat"));
}

TEST_F(AtomicFileTest, AMissingFolderIsReportedWithPathAndReason) {
    fs::path target = dir / "no-such-folder" / "SaveGame.dat";
    try {
        AtomicFile file(target);
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), AllOf(HasSubstr("cannot create " + target.string()),
                                    HasSubstr("No such file or directory")));
    }
}

// A file-size limit makes write(2) fail for real, as a full disk would: a short write, then an
// error.
TEST_F(AtomicFileTest, AFailingWriteKeepsTheOldFileAndRemovesTheTemp) {
    test::WriteBytes(dir / "SaveGame.dat", "old");
    AtomicFile file(dir / "SaveGame.dat");

    std::string error;
    {
        test::ScopedFileSizeLimit limit(1000);
        try {
            file.Write(std::string(600, 'x'));
            file.Write(std::string(600, 'y'));  // crosses the limit
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
    }

    EXPECT_THAT(error, AllOf(HasSubstr("cannot write " + (dir / "SaveGame.dat").string()),
                             HasSubstr("File too large")));
    EXPECT_EQ(test::ReadBytes(dir / "SaveGame.dat"), "old");
    EXPECT_THAT(dir.Entries(), ElementsAre("SaveGame.dat"));
    // Spent: a later commit cannot put the half-written file in place.
    EXPECT_THROW(file.Commit(), std::runtime_error);
    EXPECT_EQ(test::ReadBytes(dir / "SaveGame.dat"), "old");
}

TEST_F(AtomicFileTest, AFailingRenameKeepsTheTargetAndRemovesTheTemp) {
    // A folder with something in it cannot be renamed over.
    fs::create_directory(dir / "SaveGame.dat");
    test::WriteBytes(dir / "SaveGame.dat" / "inside", "kept");
    AtomicFile file(dir / "SaveGame.dat");
    file.Write("new");
    try {
        file.Commit();
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("cannot replace " + (dir / "SaveGame.dat").string() + ": "));
    }
    EXPECT_EQ(test::ReadBytes(dir / "SaveGame.dat" / "inside"), "kept");
    EXPECT_THAT(dir.Entries(), ElementsAre("SaveGame.dat"));
}

TEST_F(AtomicFileTest, MisuseIsRefused) {
    AtomicFile file(dir / "a.dat");
    file.Write("1234");
    EXPECT_THROW(file.WriteAt(2, "abc"), std::out_of_range);
    EXPECT_THROW(file.WriteAt(~0ull, "a"), std::out_of_range);
    file.Commit();
    EXPECT_THROW(file.Write("more"), std::runtime_error);
    EXPECT_THROW(file.Commit(), std::runtime_error);
    EXPECT_EQ(test::ReadBytes(dir / "a.dat"), "1234");
}

TEST_F(AtomicFileTest, AMovedFileCommitsOnceAndCleansUpOnce) {
    test::WriteBytes(dir / "a.dat", "old");
    AtomicFile first(dir / "a.dat");
    first.Write("new");
    AtomicFile second(std::move(first));
    {
        AtomicFile dropped(dir / "b.dat");
        dropped.Write("dropped");
        second = std::move(dropped);  // discards the temp that held "new"
    }
    EXPECT_THAT(dir.Entries().size(), 2u);  // a.dat and b.dat's temp
    second.Commit();
    EXPECT_EQ(test::ReadBytes(dir / "a.dat"), "old");
    EXPECT_THAT(dir.Entries(), ElementsAre("a.dat", "b.dat"));
}

}  // namespace
}  // namespace tuvik
