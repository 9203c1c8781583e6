/*
 * Exercises AtomicFile on real files in a temporary folder. Bytes collect in a temp file beside
 * the target, and only Commit puts that file in the target's place, so the target is checked
 * before, during and after each save. Later tests fork child processes that die or wait in the
 * middle of a save, to show which leftover temps the next writer sweeps away and which it must
 * leave. A table of links, devices and folders at the end fixes where the bytes land and what the
 * constructor refuses.
 */
#include "platform/storage/AtomicFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Files.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

// googletest builds a new fixture for each test, so no test sees another's files.
class AtomicFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(AtomicFileTest, CommitReplacesTheTargetAndLeavesNothingElse) {
    // The old text is longer than the 12 new bytes, so writing over it in place would leave a tail
    // that the comparison after Commit would catch.
    test::WriteBytes(dir / "SaveGame.dat", "old contents, longer than the new ones");
    ::chmod((dir / "SaveGame.dat").c_str(), 0640);

    AtomicFile file(dir / "SaveGame.dat");
    file.Write("SIZE????");
    file.Write("body");
    EXPECT_EQ(test::ReadBytes(dir / "SaveGame.dat"), "old contents, longer than the new ones");
    // Offset 4 is just past "SIZE", so the four question marks become "0012" and "body" stays put.
    // The size remains 4 + 4 + 4 = 12, because WriteAt replaces bytes and adds none.
    file.WriteAt(4, "0012");
    EXPECT_EQ(file.size(), 12u);
    file.Commit();

    EXPECT_EQ(test::ReadBytes(dir / "SaveGame.dat"), "SIZE0012body");
    EXPECT_THAT(dir.Entries(), ElementsAre("SaveGame.dat"));
    // The mode 0640 was set on the old file. The file now in place is a different one, so the mode
    // has to be carried over to it.
    EXPECT_EQ(fs::status(dir / "SaveGame.dat").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(AtomicFileTest, ANewTargetAppearsOnlyOnCommit) {
    AtomicFile file(dir / "new.dat");
    file.Write("abc");
    EXPECT_FALSE(fs::exists(dir / "new.dat"));
    EXPECT_EQ(dir.Entries().size(), 1u);  // the temporary file, beside the target
    // The temp shares the target's folder, which matters because a rename cannot cross file
    // systems.
    EXPECT_THAT(dir.Entries()[0], HasSubstr("new.dat.tmp-"));
    file.Commit();
    EXPECT_EQ(test::ReadBytes(dir / "new.dat"), "abc");
    EXPECT_THAT(dir.Entries(), ElementsAre("new.dat"));
}

TEST_F(AtomicFileTest, WithoutCommitTheOldFileSurvivesAndTheTempIsRemoved) {
    test::WriteBytes(dir / "SaveGame.dat", "old");
    {
        // The inner scope ends without a Commit, so the destructor has run by the time the folder
        // is checked.
        AtomicFile file(dir / "SaveGame.dat");
        file.Write("half of the new fi");
    }
    EXPECT_EQ(test::ReadBytes(dir / "SaveGame.dat"), "old");
    EXPECT_THAT(dir.Entries(), ElementsAre("SaveGame.dat"));
}

TEST_F(AtomicFileTest, AMissingFolderIsReportedWithPathAndReason) {
    // The temp would go into the target's folder, so a missing folder already fails in the
    // constructor, before any bytes are written.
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
    // Declared outside the limited scope, so the object is still alive when the folder is checked:
    // the failed write itself has to remove the temp, not the destructor.
    AtomicFile file(dir / "SaveGame.dat");

    std::string error;
    {
        // The first 600 bytes fit under 1000. The second 600 would reach 1200, so only 400 of them
        // fit before the error. The limit covers just these writes and is gone before the
        // expectations report anything.
        test::ScopedFileSizeLimit limit(1000);
        try {
            file.Write(std::string(600, 'x'));
            file.Write(std::string(600, 'y'));  // crosses the limit
        } catch (const std::runtime_error& e) {
            // If nothing is thrown, the text stays empty and the match below fails, so a write
            // that wrongly succeeds is noticed too.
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
    // Nothing exists at the target yet, so the constructor accepts it. The obstacle has to appear
    // afterwards for Commit to be the step that fails.
    AtomicFile file(dir / "SaveGame.dat");
    file.Write("new");
    // A folder with something in it, put there after the target was checked, cannot be renamed over.
    fs::create_directory(dir / "SaveGame.dat");
    test::WriteBytes(dir / "SaveGame.dat" / "inside", "kept");
    try {
        file.Commit();
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("cannot replace " + (dir / "SaveGame.dat").string() + ": "));
    }
    EXPECT_EQ(test::ReadBytes(dir / "SaveGame.dat" / "inside"), "kept");
    // The one entry is the folder now standing at the target. Entries does not list what is inside
    // it, which is why "inside" is read separately.
    EXPECT_THAT(dir.Entries(), ElementsAre("SaveGame.dat"));
}

TEST_F(AtomicFileTest, MisuseIsRefused) {
    AtomicFile file(dir / "a.dat");
    file.Write("1234");
    // Three bytes from offset 2 would end at 5, past the 4 written so far. WriteAt may not extend
    // the file.
    EXPECT_THROW(file.WriteAt(2, "abc"), std::out_of_range);
    // The largest offset plus one byte wraps round to 0, so a check that simply added the two
    // would let this through.
    EXPECT_THROW(file.WriteAt(~0ull, "a"), std::out_of_range);
    file.Commit();
    // Commit ends the object's use: later calls throw, and the committed file keeps its four
    // bytes.
    EXPECT_THROW(file.Write("more"), std::runtime_error);
    EXPECT_THROW(file.Commit(), std::runtime_error);
    EXPECT_EQ(test::ReadBytes(dir / "a.dat"), "1234");
}

TEST_F(AtomicFileTest, AMovedFileCommitsOnceAndCleansUpOnce) {
    test::WriteBytes(dir / "a.dat", "old");
    AtomicFile first(dir / "a.dat");
    first.Write("new");
    // The temp passes to second. The emptied first is destroyed at the end of the test and must
    // not remove or commit anything.
    AtomicFile second(std::move(first));
    {
        // The inner scope makes the moved-from object die before the count below. If its
        // destructor still removed the temp, only one entry would be left.
        AtomicFile dropped(dir / "b.dat");
        dropped.Write("dropped");
        second = std::move(dropped);  // discards the temp that held "new"
    }
    EXPECT_THAT(dir.Entries().size(), 2u);  // a.dat and b.dat's temp
    // The target travels with the temp, so this commit creates b.dat, while a.dat keeps "old"
    // because the temp meant for it was discarded.
    second.Commit();
    EXPECT_EQ(test::ReadBytes(dir / "a.dat"), "old");
    EXPECT_THAT(dir.Entries(), ElementsAre("a.dat", "b.dat"));
}

// ---- writers that die, and writers that live ----

// A child process running `body` (fork, no exec): it ends with _exit(0) when the body returns and
// _exit(1) when it throws, unless the body kills it first. One still running when the test ends
// (a failed test) is killed, so the test never waits on it.
class ChildProcess {
public:
    // The child runs the body inside this constructor and never returns from it. Leaving by _exit
    // skips the destructors and exit handlers it inherited, so it cannot clean up objects, such as
    // the test's folder, that the parent still uses. If fork fails, pid_ is -1 and there is no
    // child to wait for.
    explicit ChildProcess(const std::function<void()>& body) : pid_(::fork()) {
        if (pid_ == 0) {
            int code = 0;
            try {
                body();
            } catch (...) {
                code = 1;
            }
            ::_exit(code);
        }
    }
    // Once Wait has collected the child, pid_ is -1 and no signal may be sent: kill with -1 would
    // hit every process this user may signal. Otherwise the kill comes first, so that the wait
    // after it ends soon.
    ~ChildProcess() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        Wait();
    }
    // A copy would kill and wait for the same process a second time.
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // May be called again: after the first success pid_ is -1, so later calls, the destructor's
    // among them, return the stored status without waiting.
    int Wait() {
        if (pid_ > 0 && ::waitpid(pid_, &status_, 0) == pid_) pid_ = -1;
        return status_;
    }

private:
    pid_t pid_;
    // Stays -1 when no child was collected. With glibc's macros that is neither a normal exit nor
    // a death by signal, so the checks on it fail.
    int status_ = -1;
};

// Tells a writer that really died in mid-save from one whose body threw, which would exit with
// code 1.
bool KilledBySigkill(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

TEST_F(AtomicFileTest, TheNextSaveRemovesWhatKilledWritersLeft) {
    test::WriteBytes(dir / "SaveGame.dat", "old");
    for (int i = 0; i < 3; ++i) {
        // SIGKILL cannot be caught, so the child's AtomicFile never reaches its destructor and its
        // temp stays behind.
        ChildProcess writer([&] {
            AtomicFile file(dir / "SaveGame.dat");
            file.Write("half of the new fi");
            ::raise(SIGKILL);
        });
        // Waiting here means each writer is dead, and its locks released, before the next one
        // starts and sweeps.
        ASSERT_TRUE(KilledBySigkill(writer.Wait()));
    }
    // The two entries are the target and the third writer's temp. The second writer removed the
    // first's and the third removed the second's; without the sweep there would be four.
    EXPECT_EQ(dir.Entries().size(), 2u) << "each writer removes the one killed before it";

    AtomicFile file(dir / "SaveGame.dat");
    file.Write("new");
    file.Commit();
    EXPECT_THAT(dir.Entries(), ElementsAre("SaveGame.dat"));
    EXPECT_EQ(test::ReadBytes(dir / "SaveGame.dat"), "new");
}

TEST_F(AtomicFileTest, WritersStillRunningKeepTheirTemps) {
    // The other process writes, says so, and commits once told to (or once the pipe closes).
    int ready[2], go[2];
    // One pipe carries "my temp is written" from the child, the other carries "go on" to it. Both
    // must exist before the fork so that the two processes share them.
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    // The child first closes its own copy of the write end of go. While it held that copy, its
    // read could never see the end of the pipe.
    ChildProcess other([&] {
        ::close(go[1]);
        AtomicFile file(dir / "SaveGame.dat");
        file.Write("from the other process");
        char c = 'r';
        // The ready byte goes out only after Write, so the temp exists when the parent goes on. A
        // read that returns 0 means the pipe was closed, which counts as permission to commit;
        // only a negative result is an error.
        if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) < 0) throw std::runtime_error("pipe");
        file.Commit();
    });
    ::close(ready[1]);
    ::close(go[0]);
    char c = 0;
    // The parent has closed its copy of ready's write end, so a child that dies early yields end
    // of file and started becomes false, instead of this read blocking for ever.
    const bool started = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    {
        AtomicFile first(dir / "SaveGame.dat");  // in this process
        first.Write("first");
        // Opening a second writer for the same target triggers the sweep while first's temp is
        // still in use by this very process, so being in one process must not make that temp fair
        // game.
        AtomicFile second(dir / "SaveGame.dat");
        second.Write("second");
        second.Commit();
        // After second's commit these are the target, first's temp and the child's temp.
        EXPECT_EQ(dir.Entries().size(), 3u) << "the target and both live temps";
        // The last commit wins, whatever order the writers were opened in: "first" replaces
        // "second", and the child's bytes replace both later.
        first.Commit();
        EXPECT_EQ(test::ReadBytes(dir / "SaveGame.dat"), "first");
    }
    ::close(go[1]);  // lets the other process commit
    // The child commits after its read ends, so the target may be checked only once it has exited.
    const int status = other.Wait();
    ASSERT_TRUE(started);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(test::ReadBytes(dir / "SaveGame.dat"), "from the other process");
    EXPECT_THAT(dir.Entries(), ElementsAre("SaveGame.dat"));
}

TEST_F(AtomicFileTest, TheSweepTakesOnlyUnlockedFilesNamedLikeItsTemps) {
    // Six letters and digits after ".tmp-" and no lock on it: this is the one leftover the sweep
    // should take.
    test::WriteBytes(dir / "SaveGame.dat.tmp-Ab12cD", "left by an old version, unlocked");
    // Each of these misses one condition. The suffixes have five characters, seven, or a dash;
    // then come another target's name and a longer name that merely ends alike. "folder" and
    // "link00" do have six fitting characters, so only their type spares them.
    const std::vector<std::string> kept{
        "SaveGame.dat.tmp-abc12", "SaveGame.dat.tmp-abc1234", "SaveGame.dat.tmp-ab-c12",
        "Other.dat.tmp-abc123",   "xSaveGame.dat.tmp-abc123", "SaveGame.dat.tmp-folder",
        "SaveGame.dat.tmp-link00", "elsewhere"};
    for (const auto& name : kept) {
        if (name.ends_with("folder")) {
            fs::create_directory(dir / name);
        } else if (name.ends_with("link00")) {
            // The link leads to a real file in the same folder, so following it during the sweep
            // would show up as damage to "elsewhere".
            fs::create_symlink("elsewhere", dir / name);
        } else {
            test::WriteBytes(dir / name, "not ours");
        }
    }
    AtomicFile file(dir / "SaveGame.dat");
    file.Write("new");
    file.Commit();
    std::vector<std::string> expected = kept;
    // The stale temp "Ab12cD" is not in the expected list, so this comparison also proves it was
    // removed.
    expected.push_back("SaveGame.dat");
    EXPECT_THAT(dir.Entries(), UnorderedElementsAreArray(expected));
    EXPECT_EQ(test::ReadBytes(dir / "elsewhere"), "not ours");
}

// ---- what the target path names ----

// What a folder holds: each entry's type, and where it points if it is a link.
std::map<std::string, std::pair<fs::file_type, std::string>> Layout(const fs::path& folder) {
    std::map<std::string, std::pair<fs::file_type, std::string>> layout;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // symlink_status looks at the link itself, not at what it leads to, so a link replaced by
        // a regular file shows up as a change. The iterator does not descend through links to
        // folders either.
        const auto type = entry.symlink_status().type();
        layout[entry.path().lexically_relative(folder).string()] = {
            type, type == fs::file_type::symlink ? fs::read_symlink(entry.path()).string() : ""};
    }
    return layout;
}

void MakeSocket(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The strict comparison leaves room for the closing zero byte, which the zeroed struct already
    // holds. Socket paths have a short fixed limit, so a deeply nested temporary folder fails here
    // with a clear message.
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    // bind creates the file in the folder, and it stays there after the socket is closed.
    EXPECT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(s);
}

struct TargetCase {
    const char* name;
    std::function<void(const fs::path&)> make;  // lays out the folder
    const char* target;                          // what the writer is given, in the folder
    const char* written;                         // where the bytes land; nullptr: refused
    const char* refusal = "";
};

// googletest finds this by name when it prints a parameter; otherwise it would dump the raw bytes
// of the struct.
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class AtomicFileTargetTest : public AtomicFileTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(AtomicFileTargetTest, WritesThroughLinksAndRefusesWhatIsNotARegularFile) {
    const auto& c = GetParam();
    c.make(dir.path());
    // Taken after the case has laid out its files and before the writer is opened, so any
    // difference later comes from AtomicFile.
    const auto before = Layout(dir.path());
    const fs::path target = dir / c.target;
    if (!c.written) {
        try {
            // The constructor alone must refuse, before a temp is created. Opening a FIFO or a
            // device to find out could block or have effects.
            AtomicFile file(target);
            FAIL() << "accepted";
        } catch (const std::runtime_error& e) {
            // The message names the path the caller gave, even when that is a link and the refused
            // thing is what it leads to.
            EXPECT_THAT(e.what(), AllOf(HasSubstr("cannot write " + target.string() + ": "),
                                        HasSubstr(c.refusal)));
        }
        EXPECT_EQ(Layout(dir.path()), before) << "nothing written, nothing replaced";
        return;
    }
    AtomicFile file(target);
    file.Write("new");
    file.Commit();
    EXPECT_EQ(test::ReadBytes(dir / c.written), "new");
    auto after = Layout(dir.path());
    EXPECT_EQ(after[c.written].first, fs::file_type::regular);
    // The written file is left out of both sides because in some cases, such as a dangling link,
    // it did not exist before. Erasing a missing key does nothing, so one comparison serves every
    // case.
    after.erase(c.written);
    auto expected = before;
    expected.erase(c.written);
    EXPECT_EQ(after, expected) << "every link stays a link, pointing where it did, and no temp is left";
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Targets, AtomicFileTargetTest,
    ::testing::Values(
        TargetCase{"RegularFile", [](const fs::path& d) { test::WriteBytes(d / "real.dat", "old"); },
                   "real.dat", "real.dat"},
        TargetCase{"NewFile", [](const fs::path&) {}, "real.dat", "real.dat"},
        TargetCase{"LinkToAFile",
                   [](const fs::path& d) {
                       test::WriteBytes(d / "real.dat", "old");
                       fs::create_symlink("real.dat", d / "link");
                   },
                   "link", "real.dat"},
        TargetCase{"AbsoluteLink",
                   [](const fs::path& d) {
                       test::WriteBytes(d / "real.dat", "old");
                       fs::create_symlink(d / "real.dat", d / "link");
                   },
                   "link", "real.dat"},
        TargetCase{"DanglingLinkCreatesItsTarget",
                   [](const fs::path& d) { fs::create_symlink("real.dat", d / "link"); }, "link",
                   "real.dat"},
        TargetCase{"ChainOfRelativeLinks",
                   [](const fs::path& d) {
                       fs::create_directories(d / "sub" / "deeper");
                       test::WriteBytes(d / "sub" / "real.dat", "old");
                       // Each relative link is resolved from the folder that holds it: "link"
                       // leads to sub/deeper/middle, and "../real.dat" read from sub/deeper gives
                       // sub/real.dat. Resolving it from the top folder would lead outside.
                       fs::create_symlink("sub/deeper/middle", d / "link");
                       fs::create_symlink("../real.dat", d / "sub" / "deeper" / "middle");
                   },
                   "link", "sub/real.dat"},
        TargetCase{"Fifo", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0644), 0); },
                   "fifo", nullptr, "not a regular file (a FIFO)"},
        TargetCase{"LinkToTheNullDevice",
                   [](const fs::path& d) { fs::create_symlink("/dev/null", d / "link"); }, "link",
                   nullptr, "not a regular file (a character device)"},
        TargetCase{"Socket", [](const fs::path& d) { MakeSocket(d / "socket"); }, "socket", nullptr,
                   "not a regular file (a socket)"},
        TargetCase{"Folder", [](const fs::path& d) { fs::create_directory(d / "folder"); }, "folder",
                   nullptr, "not a regular file (a folder)"},
        TargetCase{"LinkToAFolder",
                   [](const fs::path& d) {
                       fs::create_directory(d / "folder");
                       fs::create_symlink("folder", d / "link");
                   },
                   "link", nullptr, "not a regular file (a folder)"},
        TargetCase{"LinkLoop", [](const fs::path& d) { fs::create_symlink("loop", d / "loop"); }, "loop",
                   nullptr, "Too many levels of symbolic links"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tuvik
