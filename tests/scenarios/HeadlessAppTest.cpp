// The headless app end to end: a script of touches, a cover and an interstitial, and what the
// events file says happened.
#include "app/HeadlessApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <map>
#include <set>
#include <sstream>

#include "support/Files.h"
#include "support/Process.h"
#include "support/HeadlessRun.h"
#include "support/Process.h"
#include "support/Rooms.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {
using Json = nlohmann::json;

using HeadlessApp = test::HeadlessRun;

TEST_F(HeadlessApp, WelcomesBlinksReactsAndFidgetsAsTheScriptSays) {
    const auto events = Run("# a visit\n5 touch head\n5.2 touch toe\n", {"--seconds", "45", "--no-microphone", "--seed", "7"});
    ASSERT_EQ(code, 0) << error;

    const auto welcome = Entered(events, 0, "Welcome");
    const auto blinks = Entered(events, 1, "Blink");
    ASSERT_EQ(welcome.size(), 1u);
    ASSERT_GE(blinks.size(), 10u);
    EXPECT_LT(welcome[0], blinks[0]) << "the welcome comes before any blink";

    // The head's reaction is a variant state; the toe's touch during it reaches no one.
    const auto head = Entered(events, 0, "HeadPlay");
    ASSERT_EQ(head.size(), 2u) << "the chooser, then its variant";
    EXPECT_DOUBLE_EQ(head[0], 5.0);
    EXPECT_TRUE(Entered(events, 0, "ToePlay").empty());

    // Blinks while idle come 1.5 to 1.75 s apart (reactions and fidgets cancel the timer).
    const auto idles = Entered(events, 0, "Idle");
    int checked = 0;
    for (std::size_t i = 1; i < blinks.size(); ++i) {
        const double gap = blinks[i] - blinks[i - 1];
        const bool quiet = std::none_of(idles.begin(), idles.end(), [&](double t) { return t > blinks[i - 1] - 3 && t < blinks[i]; });
        if (!quiet) continue;
        EXPECT_GE(gap, 1.5 - 1e-9);
        EXPECT_LE(gap, 1.75 + 0.04 + 1e-9);  // the frame the delay falls in
        ++checked;
    }
    EXPECT_GE(checked, 5);

    // A fidget 15 to 20 s after he is idle again.
    const auto fidgets = Entered(events, 0, "Inactivity");
    ASSERT_FALSE(fidgets.empty());
    const double idleBefore = *std::prev(std::upper_bound(idles.begin(), idles.end(), fidgets[0]));
    EXPECT_GE(fidgets[0] - idleBefore, 15.0 - 1e-9);
    EXPECT_LE(fidgets[0] - idleBefore, 20.04 + 1e-9);

    EXPECT_EQ(SoundAt(events, welcome[0]), "clips/fx/welcome-jingle");
    EXPECT_EQ(SoundAt(events, blinks[0]), "clips/fx/blink-tick");

    // Touches go off with the reaction and on again with idle.
    const auto touches = Of(events, "touches");
    ASSERT_GE(touches.size(), 3u);
    EXPECT_EQ(touches[1]["on"], false);
    EXPECT_EQ(touches[1]["time"], 5.0);
}

TEST_F(HeadlessApp, HeSaysHelloInTheRunsLanguageAsHeWavesAfterTheWholeJingle) {
    const auto events = Run("", {"--seconds", "5", "--no-microphone"});
    ASSERT_EQ(code, 0) << error;
    const auto language = Of(events, "language");
    ASSERT_EQ(language.size(), 1u);
    const auto welcome = Entered(events, 0, "Welcome");
    ASSERT_EQ(welcome.size(), 1u);
    ASSERT_EQ(SoundAt(events, welcome[0]), "clips/fx/welcome-jingle");

    const std::string hello = "clips/voice/" + language[0]["code"].get<std::string>() + "/welcome";
    std::vector<double> said;
    for (const auto& e : Of(events, "sound"))
        if (e["clip"] == hello) said.push_back(e["time"]);
    ASSERT_EQ(said.size(), 1u) << hello;
    // The jingle is about a second long, and the wave three.
    EXPECT_GT(said[0], welcome[0] + 0.9);
    EXPECT_LT(said[0], welcome[0] + 1.5);
}

TEST_F(HeadlessApp, EachTouchPlaysAVariantOfItsReactionWithThatVariantsLine) {
    const std::map<std::string, std::string> lines{
        {"HeadPlay0", "clips/fx/ooh"},          {"HeadPlay1", "clips/fx/whee"},
        {"ToePlay0", "clips/fx/boing"},         {"ToePlay1", "clips/fx/boing-high"},
        {"ToePlay2", "clips/fx/boing-double"},  {"HandPlay", "clips/fx/high-five"},
        {"TorsoPlay0", "clips/fx/giggle-high"}, {"TorsoPlay1", "clips/fx/giggle-low"},
    };
    const std::vector<std::pair<std::string, double>> touches{{"head", 5}, {"toe", 10}, {"hand", 15}, {"torso", 20}};
    std::string script;
    for (const auto& [part, at] : touches) script += std::to_string(at) + " touch " + part + "\n";
    // Several seeds, so that more than one variant of each reaction is seen.
    std::set<std::string> seen;
    for (const char* seed : {"1", "2", "3", "4", "5", "6"}) {
        const auto events = Run(script, {"--seconds", "24", "--no-microphone", "--seed", seed});
        ASSERT_EQ(code, 0) << error;
        std::vector<std::string> reactions;
        for (const auto& e : Of(events, "state")) {
            const std::string name = e["name"];
            if (e["layer"] != 0 || !lines.contains(name)) continue;
            reactions.push_back(name);
            seen.insert(name);
            EXPECT_EQ(SoundAt(events, e["time"]), lines.at(name)) << name << " with seed " << seed;
        }
        ASSERT_EQ(reactions.size(), touches.size()) << "seed " << seed;
        for (std::size_t i = 0; i < touches.size(); ++i) {
            std::string part = touches[i].first;
            part[0] = static_cast<char>(part[0] - 'a' + 'A');
            EXPECT_TRUE(reactions[i].starts_with(part)) << reactions[i] << " for a touch on the " << touches[i].first;
        }
    }
    EXPECT_GE(seen.size(), 6u) << "the choosers pick among the variants";
}

TEST_F(HeadlessApp, MutesWhileTheInterstitialIsOpen) {
    const auto events = Run("4 interstitial\n", {"--seconds", "8", "--no-microphone", "--ads", "ready"});
    ASSERT_EQ(code, 0) << error;
    const auto mutes = Of(events, "mute");
    ASSERT_EQ(mutes.size(), 3u);
    EXPECT_EQ(mutes[1]["on"], true);
    EXPECT_EQ(mutes[2]["on"], false);
    EXPECT_GT(mutes[1]["time"].get<double>(), 4.0);
    bool shown = false;
    for (const auto& e : Of(events, "ad")) shown = shown || e["call"] == "ShowInterstitial()";
    EXPECT_TRUE(shown);
}

TEST_F(HeadlessApp, ListensAndRepeatsWithHisPosesTouchesOffWhileHeListens) {
    // A quiet room in which a child speaks from 6 to 7.5 s.
    std::vector<float> room(44100 * 12, 0.001f);
    const auto voice = test::Tone(220, 1.5, 0.5f, 44100);
    std::copy(voice.begin(), voice.end(), room.begin() + 6 * 44100);
    test::WriteWav(dir / "room.wav", room, 44100);
    const auto events = Run("7 touch head  # while he listens\n", {"--seconds", "12", "--mic", (dir / "room.wav").string()});
    ASSERT_EQ(code, 0) << error;

    std::vector<std::string> cycle;
    for (const auto& e : events) {
        const std::string kind = e["event"];
        if (kind == "state" && e["layer"] == 0) cycle.push_back(e["name"]);
        if (kind == "touches") cycle.push_back(e["on"] ? "touches on" : "touches off");
        if (kind.starts_with("Start") || kind.starts_with("Stop")) cycle.push_back(kind);
    }
    const auto from = std::find(cycle.begin(), cycle.end(), "StartListening");
    ASSERT_NE(from, cycle.end()) << ::testing::PrintToString(cycle);
    EXPECT_THAT(std::vector<std::string>(from, cycle.end()),
                ::testing::ElementsAre("StartListening", "Listen", "touches off", "StopListening", "Idle",
                                       "StartSpeaking", "touches on", "Repeat", "StopSpeaking", "Idle"))
        << "touches are on again while the recording plays back";
    EXPECT_TRUE(Entered(events, 0, "HeadPlay").empty()) << "the touch during the listening pose reached no one";
}

TEST_F(HeadlessApp, FocusLostWhileHeListensLeavesHimAbleToListenAgain) {
    // The child speaks from 6 to 7.5 s and again from 16 to 17.5 s; the app loses focus at 6.5 s.
    std::vector<float> room(44100 * 24, 0.001f);
    const auto voice = test::Tone(220, 1.5, 0.5f, 44100);
    std::copy(voice.begin(), voice.end(), room.begin() + 6 * 44100);
    std::copy(voice.begin(), voice.end(), room.begin() + 16 * 44100);
    test::WriteWav(dir / "room.wav", room, 44100);
    const auto events = Run("6.5 focus off\n9 focus on\n", {"--seconds", "24", "--mic", (dir / "room.wav").string()});
    ASSERT_EQ(code, 0) << error;
    const auto listened = Of(events, "StartListening"), repeated = Of(events, "StopSpeaking");
    ASSERT_FALSE(listened.empty());
    EXPECT_GT(listened.back()["time"].get<double>(), 16.0) << "he listens again after the focus comes back";
    ASSERT_FALSE(repeated.empty());
    EXPECT_GT(repeated.back()["time"].get<double>(), listened.back()["time"].get<double>());
    const auto listen = Entered(events, 0, "Listen");
    const auto idle = Entered(events, 0, "Idle");
    ASSERT_FALSE(listen.empty());
    EXPECT_GT(idle.back(), listen.back()) << "and is not left in the listening pose";
}

TEST_F(HeadlessApp, BadInputEndsWithCodeTwoAndOneLine) {
    struct Case {
        std::string script;
        std::vector<std::string> flags;
        std::string says;
    };
    // Input in a message is quoted as one short line: control bytes escaped, a long text cut.
    for (const Case& c : {Case{"3 tickle\n", {}, "script.txt:1: unknown command \"tickle\""},
                          Case{"3 tickle\x1b[2J\n", {}, "script.txt:1: unknown command \"tickle\\x1b[2J\""},
                          Case{"", {"--language", std::string("a\0b\x1b[31m", 8)},
                               "--language: \"a\\x00b\\x1b[31m\" is not the language code"},
                          Case{"", {"--language", std::string(100000, 'x')},
                               "--language: \"" + std::string(60, 'x') + "\u2026\" (100000 bytes) is not the language code"},
                          Case{"", {"--ads", "x\x1b"}, "--ads: x\\x1b not in"},
                          Case{"", {"--fps", "0", "--no-microphone"}, "--fps must be 1..1000"},
                          Case{"", {"--language", "xx"}, "--language: \"xx\" is not the language code of a device's language"},
                          Case{"", {"--ads", "maybe"}, "--ads"},
                          Case{"", {"--fps", "0"}, "--fps must be 1..1000"},
                          Case{"", {"--seconds", "86400", "--out", (dir / "heard.wav").string()},
                               "--out: a run of 86400 s is longer than a WAV file holds (6.8 h of 16-bit PCM, 3.4 h "
                               "of 32-bit float)"},
                          Case{"", {"--seconds", "12300", "--out-format", "float", "--out", (dir / "heard.wav").string()},
                               "--out: a run of 12300 s is longer than a WAV file holds"}}) {
        Run(c.script, c.flags);
        EXPECT_EQ(code, 2) << c.says;
        EXPECT_THAT(error, ::testing::HasSubstr(c.says));
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_LT(error.size(), 300u);
        EXPECT_FALSE(std::filesystem::exists(dir / "events.jsonl"));
        EXPECT_FALSE(std::filesystem::exists(dir / "heard.wav"));
    }
}

TEST_F(HeadlessApp, RefusesAnOutputThatIsAnInputOrAnotherOutputAndTouchesNothing) {
    test::WriteBytes(dir / "script.txt", "1 touch head\n");
    test::WriteWav(dir / "room.wav", std::vector<float>(4410, 0.1f), 44100);
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_symlink("script.txt", dir / "link.txt");
    const std::string script = test::ReadBytes(dir / "script.txt"), room = test::ReadBytes(dir / "room.wav");
    const auto before = dir.Entries();
    auto P = [&](const char* name) { return (dir / name).string(); };
    struct Case {
        std::vector<std::string> flags;
        const char* says;
    };
    for (const Case& c :
         {Case{{"--events", P("script.txt")}, "--events names the same file as --script"},
          Case{{"--events", P("link.txt")}, "--events names the same file as --script"},
          Case{{"--mic", P("room.wav"), "--events", P("sub/../room.wav")}, "--events names the same file as --mic"},
          Case{{"--mic", P("room.wav"), "--out", P("room.wav")}, "--out names the same file as --mic"},
          Case{{"--events", P("e.jsonl"), "--out", P("sub/../e.jsonl")}, "--out names the same file as --events"},
          Case{{"--events", P("e.jsonl"), "--screenshot", "1:" + P("e.jsonl")},
               "--screenshot names the same file as --events"},
          Case{{"--out", P("a.wav"), "--screenshot", "1:" + P("a.wav")}, "--screenshot names the same file as --out"},
          Case{{"--screenshot", "0:" + P("a.png"), "--screenshot", "1:" + P("a.png")},
               "--screenshot names the same file as --screenshot"}}) {
        std::vector<std::string> args{"tuvik", "--headless", "--seconds", "2", "--start", "main", "--script",
                                      P("script.txt"), "--data-dir", P("data")};
        if (std::find(c.flags.begin(), c.flags.end(), "--mic") == c.flags.end()) args.push_back("--no-microphone");
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        std::ostringstream out, errors;
        EXPECT_EQ(HeadlessMain(args, out, errors), 2) << c.says;
        const std::string said = errors.str();
        EXPECT_THAT(said, ::testing::HasSubstr(c.says));
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(dir.Entries(), before) << c.says;
        EXPECT_EQ(test::ReadBytes(dir / "script.txt"), script);
        EXPECT_EQ(test::ReadBytes(dir / "room.wav"), room);
    }
}

TEST_F(HeadlessApp, AnOutputThatFailsMidRunEndsItAtOnceWithTheFirstReason) {
    test::WriteBytes(dir / "script.txt", "");
    const std::vector<std::string> run{"tuvik", "--headless", "--start", "main", "--seconds", "20", "--no-microphone",
                                       "--script", (dir / "script.txt").string(), "--data-dir", (dir / "data").string()};
    // The sound (176 kB a second) outgrows the limit within the first second; the events go to a
    // stream, which has none.
    {
        auto args = run;
        args.insert(args.end(), {"--events", "-", "--out", (dir / "heard.wav").string()});
        std::ostringstream out, errors;
        int code = 0;
        {
            test::ScopedFileSizeLimit limit(64 * 1024);
            code = HeadlessMain(args, out, errors);
        }
        EXPECT_EQ(code, 2);
        const std::string said = errors.str();
        EXPECT_THAT(said, ::testing::StartsWith("tuvik: cannot write " + (dir / "heard.wav").string()));
        EXPECT_THAT(said, ::testing::EndsWith(": File too large\n"));
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_FALSE(std::filesystem::exists(dir / "heard.wav"));
        std::istringstream lines(out.str());
        int lastFrame = 0, failures = 0;
        for (std::string line; std::getline(lines, line);) {
            const auto e = Json::parse(line);
            lastFrame = e["frame"];
            if (e["event"] == "log" && e["text"].get<std::string>().find("heard.wav") != std::string::npos) ++failures;
        }
        EXPECT_LT(lastFrame, 25) << "the run ended in its first second";
        EXPECT_LE(failures, 1) << out.str();
    }
    // The events file outgrows it.
    {
        auto args = run;
        args.insert(args.end(), {"--events", (dir / "events.jsonl").string()});
        std::ostringstream out, errors;
        int code = 0;
        {
            test::ScopedFileSizeLimit limit(2 * 1024);
            code = HeadlessMain(args, out, errors);
        }
        EXPECT_EQ(code, 2);
        EXPECT_EQ(errors.str(), "tuvik: cannot write " + (dir / "events.jsonl").string() + ": File too large\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "events.jsonl"));
    }
    // A short run's sound fails only as it is finished (its last block is written then): its events
    // are not published either.
    {
        auto args = run;
        args[std::distance(args.begin(), std::find(args.begin(), args.end(), "20"))] = "0.2";
        args.insert(args.end(), {"--events", (dir / "events.jsonl").string(), "--out", (dir / "heard.wav").string()});
        std::ostringstream out, errors;
        int code = 0;
        {
            test::ScopedFileSizeLimit limit(16 * 1024);
            code = HeadlessMain(args, out, errors);
        }
        EXPECT_EQ(code, 2);
        EXPECT_EQ(errors.str(), "tuvik: cannot write " + (dir / "heard.wav").string() + ": File too large\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "heard.wav"));
        EXPECT_FALSE(std::filesystem::exists(dir / "events.jsonl"));
    }
}

TEST_F(HeadlessApp, TheErrorBehindAFailedExitIsOnStandardError) {
    const auto picture = dir / "no" / "such" / "folder" / "at.png";
    test::Process run({TUVIK_EXE, "--headless", "--start", "main", "--seconds", "1", "--no-microphone", "--data-dir",
                       (dir / "data").string(), "--screenshot", "0.5:" + picture.string()},
                      {.errors = dir / "errors.txt"});
    EXPECT_EQ(run.Wait(std::chrono::seconds(60)), 1);
    const std::string errors = test::ReadBytes(dir / "errors.txt");
    EXPECT_THAT(errors, ::testing::HasSubstr("error: cannot write the picture: cannot create " + picture.string() +
                                                 ": No such file or directory"));
    EXPECT_THAT(errors, ::testing::EndsWith("tuvik: not every screenshot was written (see the log, or the run ended first)\n"));
}

TEST_F(HeadlessApp, TheSameSeedAndScriptGiveTheSameEvents) {
    const auto first = Run("2 touch torso\n6 touch hand\n", {"--seconds", "12", "--no-microphone", "--seed", "3"});
    const auto second = Run("2 touch torso\n6 touch hand\n", {"--seconds", "12", "--no-microphone", "--seed", "3"});
    ASSERT_EQ(code, 0) << error;
    EXPECT_EQ(first, second);
    EXPECT_FALSE(Entered(first, 0, "TorsoPlay").empty());
}

TEST(HeadlessProcess, PrintsOnlyItsEventsOnStandardOutputTheLogAmongThem) {
    test::TempDir dir;
    test::Process run({TUVIK_EXE, "--headless", "--seconds", "3", "--start", "main", "--no-microphone", "--events", "-",
                       "--data-dir", (dir / "data").string()},
                      {.out = dir / "out.jsonl", .errors = dir / "errors.txt"});
    ASSERT_EQ(run.Wait(std::chrono::seconds(120)), 0) << test::ReadBytes(dir / "errors.txt");
    std::istringstream lines(test::ReadBytes(dir / "out.jsonl"));
    int logged = 0, events = 0;
    for (std::string line; std::getline(lines, line); ++events) {
        const Json e = Json::parse(line, nullptr, false);
        ASSERT_TRUE(e.is_object() && e.contains("event")) << line;
        if (e["event"] == "log") ++logged;
    }
    EXPECT_GT(events, 10);
    EXPECT_GT(logged, 0);
    EXPECT_EQ(test::ReadBytes(dir / "errors.txt"), "") << "a headless run keeps its log in the events";
}

}  // namespace
}  // namespace tuvik
