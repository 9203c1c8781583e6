// Events on standard output: a stream that cannot take them ends the run with an error.
#include "app/EventLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "support/Files.h"
#include "support/Process.h"
#include "support/Rooms.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {
using ::testing::HasSubstr;

class EventsOnStandardOutput : public ::testing::Test {
protected:
    void SetUp() override { test::WriteWav(dir / "room.wav", test::Tone(440, 2, 0.5f, 11025), 11025); }
    std::vector<std::string> Headless() const {
        return {TUVIK_EXE, "--headless", "--start", "main", "--seconds", "2", "--no-microphone", "--events", "-",
                "--data-dir", (dir / "data").string(), "--out", (dir / "heard.wav").string()};
    }
    std::vector<std::string> Listen() const {
        return {TUVIK_LISTEN_EXE, "--mic", (dir / "room.wav").string(), "--events", "-", "--out",
                (dir / "heard.wav").string()};
    }
    std::string Errors() const { return test::ReadBytes(dir / "errors.txt"); }

    test::TempDir dir;
};

TEST_F(EventsOnStandardOutput, AFullOneEndsTheRunWithCodeTwoAndOneLine) {
    for (const auto& args : {Headless(), Listen()}) {
        SCOPED_TRACE(args[0]);
        test::Process run(args, {.out = "/dev/full", .errors = dir / "errors.txt"});
        EXPECT_EQ(run.Wait(std::chrono::seconds(60)), 2);
        // The lab's own log lines go to standard error too; the reason is said once, last.
        const std::string errors = Errors();
        EXPECT_THAT(errors, ::testing::EndsWith(": --events -: cannot write to standard output: No space left on device\n"));
        EXPECT_EQ(errors.find("cannot write"), errors.rfind("cannot write")) << errors;
        EXPECT_FALSE(std::filesystem::exists(dir / "heard.wav")) << "the run's other outputs are not kept";
    }
}

TEST_F(EventsOnStandardOutput, AClosedPipeEndsTheRunWithCodeTwoAndOneLine) {
    // The reader ends at once; the run's exit code is written to a file.
    std::string command = "{ ";
    for (const auto& word : Headless()) command += "'" + word + "' ";
    command += "2>'" + (dir / "errors.txt").string() + "'; echo $? >'" + (dir / "code.txt").string() + "'; } | true";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(test::ReadBytes(dir / "code.txt"), "2\n");
    const std::string errors = Errors();
    EXPECT_THAT(errors, HasSubstr("--events -: cannot write to standard output: Broken pipe"));
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

}  // namespace
}  // namespace tuvik
