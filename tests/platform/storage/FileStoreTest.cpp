/*
 * Checks FileStore's whole-file operations on one path in a fresh temporary folder. Failures come
 * back as results with a message instead of exceptions, and most tests compare that message in
 * full. Read takes a size limit and must refuse oversized files and anything that is not a regular
 * file before it commits memory or blocks.
 */
#include "platform/storage/FileStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

#include "support/Files.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class FileStoreTest : public ::testing::Test {
protected:
    test::TempDir temp;
    // Built from temp, so it has to stay declared after it: members are initialised in declaration
    // order.
    fs::path file = temp.path() / "SaveGame.dat";
};

TEST_F(FileStoreTest, WriteCreatesOrReplacesTheWholeFile) {
    EXPECT_FALSE(FileStore::Exists(file));
    ASSERT_TRUE(FileStore::Write(file, "a longer first version").ok());
    EXPECT_TRUE(FileStore::Exists(file));
    // Shorter than the first version and with a zero byte inside. Reading back exactly five bytes
    // shows that no old tail remains and that nothing stops at the zero.
    ASSERT_TRUE(FileStore::Write(file, std::string("sh\0rt", 5)).ok());

    auto read = FileStore::Read(file, 100);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), std::string("sh\0rt", 5));
    EXPECT_THAT(temp.Entries(), ElementsAre("SaveGame.dat"));  // no temporary file left beside it
}

TEST_F(FileStoreTest, RemoveDeletesFilesOnlyAndToleratesAMissingOne) {
    ASSERT_TRUE(FileStore::Write(file, "x").ok());
    ASSERT_TRUE(FileStore::Remove(file).ok());
    EXPECT_FALSE(FileStore::Exists(file));
    // The file is already gone, and that counts as success: the caller wanted it absent.
    EXPECT_TRUE(FileStore::Remove(file).ok());

    fs::create_directory(file);  // a folder in the file's place stays
    auto removed = FileStore::Remove(file);
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.error(), "cannot delete " + file.string() + ": Is a directory");
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(FileStoreTest, TheSizeLimitIsInclusive) {
    ASSERT_TRUE(FileStore::Write(file, "0123456789").ok());
    EXPECT_EQ(FileStore::Read(file, 10).value(), "0123456789");
    auto refused = FileStore::Read(file, 9);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "cannot read " + file.string() + ": 10 bytes, over the limit of 9");
    // A limit of 0 means zero bytes, not "no limit".
    EXPECT_EQ(FileStore::Read(file, 0).error(), "cannot read " + file.string() + ": 10 bytes, over the limit of 0");
}

TEST_F(FileStoreTest, AHugeFileIsRefusedWithoutBeingRead) {
    // Sparse: takes no disk, but reading it whole would need 64 GiB of memory.
    test::WriteBytes(file, "");
    // 64 << 30 is 68719476736, too large for a 32-bit int, so the shift has to be done in 64 bits.
    fs::resize_file(file, std::uint64_t{64} << 30);
    auto refused = FileStore::Read(file, 1 << 20);
    ASSERT_FALSE(refused.ok());
    EXPECT_THAT(refused.error(), HasSubstr("68719476736 bytes, over the limit of 1048576"));
}

TEST_F(FileStoreTest, ReadRefusesWhatIsNotARegularFileAndSaysWhy) {
    auto missing = FileStore::Read(file, 100);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "cannot read " + file.string() + ": No such file or directory");

    fs::create_directory(file);
    EXPECT_EQ(FileStore::Read(file, 100).error(), "cannot read " + file.string() + ": not a regular file");
    // The same path is used for each kind of entry, and mkfifo fails if something already exists
    // there.
    fs::remove(file);

    // A pipe with no writer: opening it for a blocking read would wait for ever.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    // Getting an answer at all is half the check: a Read that opened the pipe the ordinary way
    // would hang here.
    EXPECT_EQ(FileStore::Read(file, 100).error(), "cannot read " + file.string() + ": not a regular file");
}

TEST_F(FileStoreTest, AFailedWriteNamesTheFileAndLeavesNothingBehind) {
    const fs::path nowhere = temp.path() / "missing-folder/SaveGame.dat";
    auto written = FileStore::Write(nowhere, "x");
    ASSERT_FALSE(written.ok());
    EXPECT_THAT(written.error(), HasSubstr(nowhere.string()));
    EXPECT_THAT(written.error(), HasSubstr("No such file or directory"));
    // Write does not create missing parent folders, so even "missing-folder" must not have
    // appeared.
    EXPECT_TRUE(temp.Entries().empty());
}

}  // namespace
}  // namespace tuvik
