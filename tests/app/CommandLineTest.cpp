// The three command lines (tuvik, tuvik --headless, tuvik-listen) take every value as written: an
// empty one or a number not in decimal is refused before anything is read or written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/DesktopApp.h"
#include "app/HeadlessApp.h"
#include "app/ListenLab.h"
#include "platform/audio/WavFile.h"
#include "support/Files.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {
using ::testing::HasSubstr;

enum class Program { Window, Headless, Listen };

struct Refused {
    Program program;
    std::vector<std::string> flags;
    const char* says;
};

class CommandLine : public ::testing::Test {
protected:
    // Runs the program with these flags after a few that keep a run short; the exit code.
    int Run(Program program, std::vector<std::string> flags) {
        std::vector<std::string> args;
        auto unless = [&](const std::string& flag, std::vector<std::string> words) {
            if (std::find(flags.begin(), flags.end(), flag) == flags.end()) args.insert(args.end(), words.begin(), words.end());
        };
        switch (program) {
            case Program::Window: args = {"tuvik"}; break;
            case Program::Headless:
                args = {"tuvik", "--headless"};
                unless("--seconds", {"--seconds", "0"});
                break;
            case Program::Listen:
                args = {"tuvik-listen"};
                unless("--mic", {"--no-microphone"});
                unless("--seconds", {"--seconds", "0"});
                break;
        }
        args.insert(args.end(), flags.begin(), flags.end());
        std::ostringstream out, errors;
        int code = -1;
        switch (program) {
            case Program::Window: code = DesktopMain(args, dir / "demo", out, errors); break;
            case Program::Headless: code = HeadlessMain(args, out, errors); break;
            case Program::Listen: code = ListenLabMain(args, {}, out, errors); break;
        }
        error = errors.str();
        return code;
    }

    test::TempDir dir;
    std::string error;
};

TEST_F(CommandLine, RefusesAnEmptyValueForEveryFlagAndLeavesTheSavedGameAlone) {
    // Where the app's data would be with no --data-dir: the user's own.
    std::filesystem::create_directory(dir / "own");
    test::WriteBytes(dir / "own" / "save.json", "{\"kept\":true}");
    test::ScopedEnv own("TUVIK_DATA_DIR", (dir / "own").string());
    const std::vector<std::string> session{"--seed", "--mic", "--language", "--data-dir", "--events", "--size",
                                           "--ads", "--permission", "--start"};
    std::vector<std::pair<Program, std::string>> cases;
    for (const auto& flag : session) cases.emplace_back(Program::Window, flag);
    cases.emplace_back(Program::Window, "--record");
    for (const auto& flag : session) cases.emplace_back(Program::Headless, flag);
    for (const char* flag : {"--seconds", "--fps", "--dpi", "--script", "--out", "--out-format", "--screenshot"})
        cases.emplace_back(Program::Headless, flag);
    for (const char* flag : {"--mic", "--events", "--out", "--out-format", "--seconds", "--permission",
                             "--pose-seconds", "--fps"})
        cases.emplace_back(Program::Listen, flag);

    for (const auto& [program, flag] : cases) {
        SCOPED_TRACE(flag + " of program " + std::to_string(static_cast<int>(program)));
        EXPECT_EQ(Run(program, {flag, ""}), 2);
        EXPECT_THAT(error, HasSubstr(flag + ": an empty value is not allowed"));
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"own"}) << "nothing is written";
        EXPECT_EQ(test::ReadBytes(dir / "own" / "save.json"), "{\"kept\":true}");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "own"), {}), 1);
    }
}

TEST_F(CommandLine, ReadsNumbersAsDecimalOnly) {
    for (const Refused& c : {Refused{Program::Headless, {"--seconds", "0x10"}, "--seconds: not a decimal number"},
                             Refused{Program::Headless, {"--fps", "0x19"}, "--fps: not a decimal number"},
                             Refused{Program::Headless, {"--seed", "0x10"}, "--seed: not a decimal number"},
                             Refused{Program::Headless, {"--dpi", "0x1p4"}, "--dpi: not a decimal number"},
                             Refused{Program::Window, {"--seed", "0b101"}, "--seed: not a decimal number"},
                             Refused{Program::Listen, {"--fps", "0x19"}, "--fps: not a decimal number"},
                             Refused{Program::Listen, {"--seconds", "0x10"}, "--seconds: not a decimal number"},
                             Refused{Program::Listen, {"--pose-seconds", " 1"}, "--pose-seconds: not a decimal number"},
                             Refused{Program::Listen, {"--seconds", "inf"}, "--seconds: not a decimal number"},
                             Refused{Program::Listen, {"--fps", "2\n5"}, "--fps: not a decimal number: \"2\\x0a5\""}}) {
        SCOPED_TRACE(c.says);
        EXPECT_EQ(Run(c.program, c.flags), 2);
        EXPECT_THAT(error, HasSubstr(c.says));
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_TRUE(dir.Entries().empty());
    }

    // A leading zero is still decimal: 010 frames a second are ten, not eight. A quarter second at
    // ten is three frames of 4410 samples (at eight it would be two of 5512.5).
    ASSERT_EQ(Run(Program::Listen, {"--fps", "010", "--seconds", "0.25", "--out", (dir / "heard.wav").string()}), 0)
        << error;
    EXPECT_EQ(WavReader::Open(dir / "heard.wav").format().frames, 3 * 4410);
}

}  // namespace
}  // namespace tuvik
