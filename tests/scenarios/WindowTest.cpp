// The app in a real X server (Xvfb), driven by real pointer events (xdotool): a click where his head
// is drawn starts the head reaction, one beside him starts nothing, and the session's recording
// replays headless into the very same events; a finger held on a key and slid over two more plays
// all three.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "app/AppSession.h"
#include "app/HeadlessApp.h"
#include "platform/audio/RoomCapture.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PointerTarget.h"
#include "support/Files.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {
using namespace std::chrono_literals;

// Waits up to `timeout` for `done`, polling.
template <class F>
bool Eventually(F done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// Where the head's target is on a screen of that size once he idles, found through the pointer's
// own hit test: the middle of the pixels that reach it.
std::optional<glm::vec2> HeadPixel(glm::ivec2 screen) {
    std::ostringstream sink;
    SessionOptions options;
    options.scriptedAds = AdMode::Ready;
    options.permission = "granted";
    options.startAtMain = true;
    options.screenSize = glm::vec2(screen);
    AppSession app(options, RoomCapture::NoMicrophone(25), sink);
    app.engine().RunFrames(100);
    glm::vec2 sum{0.0f};
    int hits = 0;
    InputSystem& input = InputSystem::Of(app.engine());
    for (int y = 0; y < screen.y; y += 4)
        for (int x = 0; x < screen.x; x += 4)
            if (auto* target = input.TargetAt({x, y}); target && target->gameObject().name() == "Head") {
                sum += glm::vec2(x, y);
                ++hits;
            }
    app.Finish();
    if (hits == 0) return std::nullopt;
    return sum / static_cast<float>(hits);
}

// Where the keyboard's keys are on a screen of that size once the piano's panels have slid in.
std::vector<glm::ivec2> KeyPixels(glm::ivec2 screen, const std::vector<std::string>& keys) {
    std::ostringstream sink;
    SessionOptions options;
    options.scriptedAds = AdMode::None;  // the menu pick at once: the keys are where they will be
    options.permission = "granted";
    options.startAtMain = true;
    options.screenSize = glm::vec2(screen);
    AppSession app(options, RoomCapture::NoMicrophone(25), sink);
    InputSystem& input = InputSystem::Of(app.engine());
    app.engine().RunFrames(100);
    input.Press("Menu-instruments");
    input.Release();
    app.engine().RunFrames(50);
    std::vector<glm::ivec2> pixels;
    for (const auto& key : keys)
        if (auto centre = input.CentreOf(key)) pixels.emplace_back(glm::round(*centre));
    app.Finish();
    return pixels;
}


// Where the controls of the whole journey are on a screen of that size, found headless on the same
// app: the balloon's button, the dialog's Allow, the menu's instruments entry, the house
// interstitial's close button, the padlock and the gate's answers.
std::map<std::string, glm::ivec2> JourneyPixels(glm::ivec2 screen) {
    std::map<std::string, glm::ivec2> at;
    std::ostringstream sink;
    test::TempDir data;
    SessionOptions options;
    options.permission = "dialog";
    options.dataDir = data.path();
    options.screenSize = glm::vec2(screen);
    AppSession app(options, RoomCapture::NoMicrophone(25), sink);
    InputSystem& input = InputSystem::Of(app.engine());
    auto note = [&](const std::string& name) {
        if (auto centre = input.CentreOf(name)) at[name] = glm::ivec2(glm::round(*centre));
    };
    auto tap = [&](const std::string& name) {
        input.Press(name);
        input.Release();
    };
    app.engine().RunFrames(80);
    note("Balloon");
    tap("Balloon");
    app.engine().RunFrames(15);  // the balloon fades out before the dialog comes
    note("PermissionAllow");
    tap("PermissionAllow");
    app.engine().RunFrames(60);
    note("Menu-instruments");
    note("Gate");
    note("Info");
    tap("Menu-instruments");
    app.engine().RunFrames(5);
    note("HouseAdClose");
    tap("HouseAdClose");
    app.engine().RunFrames(50);
    tap("Gate");
    app.engine().RunFrames(5);
    for (const char* answer : {"Answer0", "Answer1", "Answer2"}) note(answer);
    app.Finish();
    return at;
}

std::vector<nlohmann::json> Events(const std::filesystem::path& file) {
    std::vector<nlohmann::json> events;
    std::istringstream lines(test::ReadBytes(file));
    for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
    return events;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        xvfb.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "800x1400x24", "-nolisten", "tcp"},
                     test::Process::Options{.fd3 = dir / "display"});
        ASSERT_TRUE(Eventually([&] { return test::ReadBytes(dir / "display").find('\n') != std::string::npos; }, 20s))
            << "Xvfb did not start";
        const std::string number = test::ReadBytes(dir / "display");
        display = ":";
        display.append(number, 0, number.find('\n'));
    }

    // xdotool's output, run against the test's X server.
    std::string Xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> command{"xdotool"};
        command.insert(command.end(), args.begin(), args.end());
        test::Process run(command, {.environment = {"DISPLAY=" + display}, .out = dir / "xdotool.out"});
        EXPECT_EQ(run.Wait(20s), 0) << "xdotool " << args[0];
        return test::ReadBytes(dir / "xdotool.out");
    }

    // The window's size in pixels, as xdotool reads it.
    glm::ivec2 WindowSize(const std::string& window) {
        std::istringstream geometry(Xdotool({"getwindowgeometry", "--shell", window}));
        std::map<std::string, int> shell;
        for (std::string line; std::getline(geometry, line);)
            if (auto eq = line.find('='); eq != std::string::npos) shell[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
        return {shell["WIDTH"], shell["HEIGHT"]};
    }

    // The app's window, once it is there.
    std::string Window() {
        const std::string found = Xdotool({"search", "--sync", "--name", "^Tuvik$"});
        return found.substr(0, found.find('\n'));
    }

    test::TempDir dir;
    std::optional<test::Process> xvfb;
    std::string display;
};

TEST_F(WindowTest, AClickOnHisHeadStartsTheHeadReactionOneBesideHimNothingAndTheRecordingReplays) {
    const std::vector<std::string> session{"--seed", "11", "--ads", "ready", "--no-microphone", "--start", "main",
                                           "--permission", "granted"};
    std::vector<std::string> args{TUVIK_EXE, "--events", "-", "--record", (dir / "session.txt").string(),
                                  "--data-dir", (dir / "window-data").string()};
    args.insert(args.end(), session.begin(), session.end());
    // SDL's dummy audio driver plays nothing but opens, so that the speakers say nothing the replay,
    // which has none, would not.
    test::Process app(args, {.environment = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"}, .out = dir / "window.jsonl", .errors = dir / "window.err"});
    const auto idle = [&] { return test::ReadBytes(dir / "window.jsonl").find(R"("name":"Idle")") != std::string::npos; };
    ASSERT_TRUE(Eventually(idle, 120s)) << test::ReadBytes(dir / "window.err");

    const std::string window = Window();
    const glm::ivec2 size = WindowSize(window);
    ASSERT_GT(size.x, 0);
    const auto head = HeadPixel(size);
    ASSERT_TRUE(head) << "no pixel of a " << size.x << "x" << size.y << " screen reaches the head";

    auto click = [&](glm::ivec2 at) {
        Xdotool({"mousemove", "--window", window, std::to_string(at.x), std::to_string(at.y), "click", "1"});
    };
    click({8, 8});  // the top-left corner: nobody there
    std::this_thread::sleep_for(300ms);
    click(glm::ivec2(*head));
    const auto reacted = [&] { return test::ReadBytes(dir / "window.jsonl").find(R"("name":"HeadPlay)") != std::string::npos; };
    const auto lastEvents = [&] {
        const std::string all = test::ReadBytes(dir / "window.jsonl");
        return all.substr(all.size() > 3000 ? all.size() - 3000 : 0);
    };
    ASSERT_TRUE(Eventually(reacted, 60s)) << "no head reaction after the click at " << head->x << "," << head->y
                                          << "; the last events:\n" << lastEvents();
    Xdotool({"key", "--window", window, "Escape"});
    ASSERT_EQ(app.Wait(60s), 0) << test::ReadBytes(dir / "window.err");

    const auto events = Events(dir / "window.jsonl");
    int reactions = 0;
    for (const auto& e : events)
        if (e["event"] == "state" && e["layer"] == 0) {
            const std::string name = e["name"];
            if (name == "HeadPlay") ++reactions;
            EXPECT_FALSE(name.starts_with("ToePlay") || name.starts_with("HandPlay") || name.starts_with("TorsoPlay"))
                << name;
        }
    EXPECT_EQ(reactions, 1);
    const std::string recorded = test::ReadBytes(dir / "session.txt");
    EXPECT_NE(recorded.find(" down "), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(" key escape"), std::string::npos) << recorded;

    std::vector<std::string> replay{"tuvik", "--headless", "--script", (dir / "session.txt").string(), "--seconds", "3600",
                                    "--size", std::to_string(size.x) + "x" + std::to_string(size.y), "--events",
                                    (dir / "replay.jsonl").string(), "--data-dir", (dir / "replay-data").string()};
    replay.insert(replay.end(), session.begin(), session.end());
    std::ostringstream out, errors;
    ASSERT_EQ(HeadlessMain(replay, out, errors), 0) << errors.str();
    EXPECT_EQ(test::ReadBytes(dir / "replay.jsonl"), test::ReadBytes(dir / "window.jsonl"));
}

TEST_F(WindowTest, AFingerPressedOnAKeyAndSlidOverTwoMorePlaysAllThree) {
    // No interstitial between the menu and the keyboard.
    test::Process app({TUVIK_EXE, "--events", "-", "--no-microphone", "--seed", "5", "--data-dir", (dir / "data").string(),
                       "--start", "main", "--permission", "granted", "--ads", "none"},
                      {.environment = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"}, .out = dir / "window.jsonl",
                       .errors = dir / "window.err"});
    const auto saw = [&](const std::string& text) {
        return [&, text] { return test::ReadBytes(dir / "window.jsonl").find(text) != std::string::npos; };
    };
    ASSERT_TRUE(Eventually(saw(R"("name":"Idle")"), 120s)) << test::ReadBytes(dir / "window.err");
    const std::string window = Window();
    const auto at = KeyPixels(WindowSize(window), {"Menu-instruments", "Key2", "Key3", "Key4"});
    ASSERT_EQ(at.size(), 4u);
    auto move = [&](glm::ivec2 p) { Xdotool({"mousemove", "--window", window, std::to_string(p.x), std::to_string(p.y)}); };

    move(at[0]);
    Xdotool({"click", "1"});
    ASSERT_TRUE(Eventually(saw(R"("event":"mode","value":"piano")"), 30s));
    // The keyboard takes 0.35 s of the app's time to slide in: wait until the app's frames are past
    // that, however slowly this machine runs the window. Lines are read whole only: the app is still
    // writing.
    const auto lastFrame = [&](const std::string& after) {
        const std::string text = test::ReadBytes(dir / "window.jsonl");
        const auto from = text.find(after);
        const auto end = text.rfind('\n');
        if (from == std::string::npos || end == std::string::npos) return -1;
        const auto start = text.rfind('\n', end - 1);
        const std::string line = text.substr(start == std::string::npos ? 0 : start + 1, end - start);
        return std::stoi(line.substr(line.find(R"("frame":)") + 8));
    };
    const int picked = [&] {
        const std::string text = test::ReadBytes(dir / "window.jsonl");
        const auto at = text.find(R"("event":"mode","value":"piano")");
        const auto start = text.rfind('\n', at);
        return std::stoi(text.substr(text.find(R"("frame":)", start == std::string::npos ? 0 : start) + 8));
    }();
    ASSERT_TRUE(Eventually([&] { return lastFrame(R"("value":"piano")") > picked + 20; }, 60s));
    move(at[1]);
    Xdotool({"mousedown", "1"});
    std::this_thread::sleep_for(200ms);
    move(at[2]);
    std::this_thread::sleep_for(200ms);
    move(at[3]);
    std::this_thread::sleep_for(200ms);
    Xdotool({"mouseup", "1"});
    ASSERT_TRUE(Eventually(saw(R"("name":"Key4")"), 30s)) << "no third key";
    Xdotool({"key", "--window", window, "Escape"});
    ASSERT_EQ(app.Wait(60s), 0) << test::ReadBytes(dir / "window.err");

    std::vector<std::string> keys;
    for (const auto& e : Events(dir / "window.jsonl"))
        if (e["event"] == "key") keys.push_back(e["name"].get<std::string>() + " " + e["clip"].get<std::string>());
    EXPECT_EQ(keys, (std::vector<std::string>{"Key2 clips/keys/piano/2", "Key3 clips/keys/piano/3", "Key4 clips/keys/piano/4"}));
}

TEST_F(WindowTest, WritesItsEventsFileAsItRunsInWholeLinesReplacingAnEarlierOne) {
    const auto file = dir / "events.jsonl";
    test::WriteBytes(file, "an earlier run's events\n");
    test::Process app({TUVIK_EXE, "--events", file.string(), "--no-microphone", "--data-dir", (dir / "data").string(),
                       "--start", "main", "--permission", "granted"},
                      {.environment = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"},
                       .out = dir / "window.out",
                       .errors = dir / "window.err"});
    // Read while the app runs (a line may be under way at the end).
    ASSERT_TRUE(Eventually([&] { return test::ReadBytes(file).find(R"("name":"Idle")") != std::string::npos; }, 120s))
        << test::ReadBytes(dir / "window.err");
    const std::string running = test::ReadBytes(file);
    const std::string whole = running.substr(0, running.rfind('\n') + 1);
    std::istringstream lines(whole);
    int events = 0;
    for (std::string line; std::getline(lines, line); ++events) {
        const auto e = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(e.is_object() && e.contains("event")) << line;
    }
    EXPECT_GT(events, 10);
    Xdotool({"key", "--window", Window(), "Escape"});
    ASSERT_EQ(app.Wait(60s), 0) << test::ReadBytes(dir / "window.err");
    const std::string done = test::ReadBytes(file);
    EXPECT_TRUE(done.starts_with(whole)) << "appended to, never rewritten";
    EXPECT_TRUE(done.ends_with("\n"));
    bool quit = false;
    for (const auto& e : Events(file)) quit = quit || e["event"] == "quit";
    EXPECT_TRUE(quit);
    EXPECT_EQ(test::ReadBytes(dir / "window.out"), "");
}

TEST_F(WindowTest, AWindowLostFromOutsideEndsAsACloseWithTheGameSavedTheEventsCompleteAndOneLine) {
    // Its connection killed, the window destroyed by another client (an X error at its next use),
    // the X server gone: last, since the test's server goes with it.
    for (const std::string how : {"windowkill", "windowclose", "server"}) {
        SCOPED_TRACE(how);
        const auto data = dir / ("data-" + how), events = dir / ("events-" + how + ".jsonl"),
                   errors = dir / ("errors-" + how);
        test::Process app({TUVIK_EXE, "--events", events.string(), "--no-microphone", "--data-dir", data.string(),
                           "--start", "main", "--permission", "granted"},
                          {.environment = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"}, .errors = errors});
        ASSERT_TRUE(Eventually([&] { return test::ReadBytes(events).find(R"("name":"Idle")") != std::string::npos; }, 120s))
            << test::ReadBytes(errors);
        if (how == "server")
            xvfb.reset();
        else
            Xdotool({how, Window()});
        ASSERT_EQ(app.Wait(60s), 1) << test::ReadBytes(errors);
        EXPECT_TRUE(std::filesystem::exists(data / "SaveGame.dat")) << "saved as at Back";
        const auto written = Events(events);
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.back()["event"], "quit");
        std::istringstream said(test::ReadBytes(errors));
        std::vector<std::string> own;
        for (std::string line; std::getline(said, line);)
            if (line.starts_with("tuvik: ")) own.push_back(line);
        ASSERT_EQ(own.size(), 1u) << test::ReadBytes(errors);
        EXPECT_TRUE(own[0].starts_with("tuvik: the window was lost (")) << own[0];
        EXPECT_TRUE(own[0].ends_with("); the app ended as at a close")) << own[0];
    }
}

TEST(NoDisplay, SaysSoInOneLineOnStandardErrorAndRunsTheHeadlessDemoWithPictures) {
    test::TempDir dir;
    // Under the sanitizers the child keeps every check but the leak check at its exit: there
    // LeakSanitizer's own tracer crashes ("Tracer caught signal 11") when the demo has made its folder
    // in the same run. The headless run that the demo makes is leak-checked in the other tests, which
    // run it in their own process.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string sanitizer = "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0";
    test::Process app({TUVIK_EXE}, {.environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=dummy", sanitizer},
                                    .out = dir / "out.txt", .errors = dir / "errors.txt"});
    ASSERT_EQ(app.Wait(120s), 0) << test::ReadBytes(dir / "errors.txt");
    const std::string errors = test::ReadBytes(dir / "errors.txt");
    // Standard output holds the demo's results only, so that a script can read them.
    std::istringstream said(errors);
    int notices = 0;
    for (std::string line; std::getline(said, line);)
        if (line.starts_with("tuvik: ")) {
            ++notices;
            EXPECT_TRUE(line.starts_with("tuvik: no display")) << line;
            EXPECT_TRUE(line.ends_with("running the headless demo instead.")) << line;
        }
    EXPECT_EQ(notices, 1) << errors;
    std::istringstream out(test::ReadBytes(dir / "out.txt"));
    std::map<std::string, int> written;
    for (std::string line; std::getline(out, line);) {
        const auto colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        ASSERT_TRUE(std::set<std::string>({"events", "heard", "screenshot"}).contains(line.substr(0, colon))) << line;
        const std::filesystem::path file = line.substr(colon + 2);
        EXPECT_GT(std::filesystem::file_size(file), 1000u) << file;
        written[line.substr(0, colon)] += 1;
    }
    EXPECT_EQ(written["events"], 1);
    EXPECT_EQ(written["heard"], 1);
    EXPECT_GE(written["screenshot"], 4);
}

TEST_F(WindowTest, KeepsRunningWhenTheWindowIsMadeTinyOrHuge) {
    test::Process app({TUVIK_EXE, "--events", "-", "--no-microphone", "--data-dir", (dir / "data").string(), "--start", "main",
                       "--permission", "granted"},
                      {.environment = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"},
                       .out = dir / "window.jsonl",
                       .errors = dir / "window.err"});
    const std::string window = Window();
    auto blinks = [&] {
        const std::string events = test::ReadBytes(dir / "window.jsonl");
        int n = 0;
        for (auto at = events.find(R"("name":"Blink")"); at != std::string::npos; at = events.find(R"("name":"Blink")", at + 1))
            ++n;
        return n;
    };
    for (const char* size : {"300 300", "3840 2160", "720 1280"}) {
        const int before = blinks();
        std::istringstream wh(size);
        std::string w, h;
        wh >> w >> h;
        Xdotool({"windowsize", window, w, h});
        // He goes on living at that size: the blinks keep coming (one every 1.5 to 1.75 s).
        ASSERT_TRUE(Eventually([&] { return blinks() > before + 1; }, 60s)) << size << test::ReadBytes(dir / "window.err");
    }
    Xdotool({"key", "--window", window, "Escape"});
    EXPECT_EQ(app.Wait(60s), 0) << test::ReadBytes(dir / "window.err");
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "SaveGame.dat")) << "Back saved the game";
    // The window shows its log on standard error; on standard output it is only among the events.
    EXPECT_NE(test::ReadBytes(dir / "window.err").find("ads: house ads, offline\n"), std::string::npos);
    int logged = 0;
    for (const auto& e : Events(dir / "window.jsonl")) {
        EXPECT_TRUE(e.is_object() && e.contains("event")) << e;
        if (e["event"] == "log" && e["text"] == "ads: house ads, offline") ++logged;
    }
    EXPECT_EQ(logged, 1);
}

TEST_F(WindowTest, RepeatsWhatTheCaptureDeviceHears) {
    // SDL's disk driver as the microphone: raw mono floats at the rate the app opens it, 11025 Hz.
    // The driver reads the file from its start at each opening: the listening opens it after the
    // welcome, and hears five seconds of quiet, a loud tone held 1.5 s, then quiet again.
    constexpr int kRate = 11025;
    std::vector<float> room(static_cast<std::size_t>(kRate) * 14, 0.0f);
    for (int i = 0; i < kRate * 3 / 2; ++i)
        room[static_cast<std::size_t>(kRate * 5 + i)] = 0.7f * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / kRate));
    test::WriteBytes(dir / "room.raw", std::string(reinterpret_cast<const char*>(room.data()), room.size() * sizeof(float)));

    test::Process app({TUVIK_EXE, "--events", "-", "--data-dir", (dir / "data").string(), "--ads", "ready", "--start", "main",
                       "--permission", "granted"},
                      {.environment = {"DISPLAY=" + display, "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null",
                                       "SDL_DISKAUDIOFILEIN=" + (dir / "room.raw").string()},
                       .out = dir / "window.jsonl",
                       .errors = dir / "window.err"});
    const auto repeated = [&] { return test::ReadBytes(dir / "window.jsonl").find("StopSpeaking") != std::string::npos; };
    ASSERT_TRUE(Eventually(repeated, 120s)) << test::ReadBytes(dir / "window.jsonl") << test::ReadBytes(dir / "window.err");
    Xdotool({"key", "--window", Window(), "Escape"});
    EXPECT_EQ(app.Wait(60s), 0) << test::ReadBytes(dir / "window.err");
    const std::string events = test::ReadBytes(dir / "window.jsonl");
    for (const char* step : {"StartListening", "StopListening", "StartSpeaking", R"("name":"Listen")", R"("name":"Repeat")"})
        EXPECT_NE(events.find(step), std::string::npos) << step;
}


TEST_F(WindowTest, FromAFreshStartThroughTheDialogTheInterstitialAndTheGateToTheMarketAndOut) {
    test::Process app({TUVIK_EXE, "--events", "-", "--no-microphone", "--data-dir", (dir / "fresh").string()},
                      {.environment = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"},
                       .out = dir / "window.jsonl",
                       .errors = dir / "window.err"});
    const std::string window = Window();
    const auto at = JourneyPixels(WindowSize(window));
    for (const char* name : {"Balloon", "PermissionAllow", "Menu-instruments", "HouseAdClose", "Gate", "Answer0"})
        ASSERT_EQ(at.count(name), 1u) << name;
    const auto saw = [&](const std::string& text) {
        return [&, text] { return test::ReadBytes(dir / "window.jsonl").find(text) != std::string::npos; };
    };
    const auto click = [&](const std::string& name) {
        const glm::ivec2 p = at.at(name);
        Xdotool({"mousemove", "--window", window, std::to_string(p.x), std::to_string(p.y), "click", "1"});
    };

    // The logo, then Tuvik asks in his balloon; its button opens the system's dialog.
    ASSERT_TRUE(Eventually(saw(R"("text":"MicrophoneShowFalse")"), 120s)) << test::ReadBytes(dir / "window.err");
    click("Balloon");
    ASSERT_TRUE(Eventually(saw(R"("event":"permission","asked":true)"), 30s));
    click("PermissionAllow");
    ASSERT_TRUE(Eventually(saw(R"("event":"permission","answer":"allow")"), 30s));
    ASSERT_TRUE(Eventually(saw(R"("event":"scene","index":1,"state":"activated")"), 60s));
    ASSERT_TRUE(Eventually(saw(R"("event":"mode","value":"home")"), 30s));
    // A house interstitial is ready a second after the main screen asked for it; then the menu's
    // instruments bring it up, and its close button lets the pick through.
    ASSERT_TRUE(Eventually(saw(R"("event":"talk","enabled":true)"), 60s)) << "he has welcomed, well past a second";
    click("Menu-instruments");
    ASSERT_TRUE(Eventually(saw(R"("text":"ShowInterstitial")"), 30s));
    EXPECT_FALSE(saw(R"("event":"mode","value":"piano")")()) << "the pick waits for the ad";
    click("HouseAdClose");
    ASSERT_TRUE(Eventually(saw(R"("event":"mode","value":"piano")"), 30s));

    // The padlock, the right answer, the market screen; Back closes it, and Back again leaves.
    click("Gate");
    ASSERT_TRUE(Eventually(saw(R"("event":"screen","name":"gate","on":true)"), 30s));
    ASSERT_TRUE(Eventually(saw(R"("event":"gate","question")"), 30s));
    // The app is still writing: whole lines only.
    int right = -1;
    std::string text = test::ReadBytes(dir / "window.jsonl");
    std::istringstream lines(text.substr(0, text.rfind('\n') + 1));
    for (std::string line; std::getline(lines, line);)
        if (auto e = nlohmann::json::parse(line); e["event"] == "gate" && e.contains("right")) right = e["right"];
    ASSERT_GE(right, 0);
    click("Answer" + std::to_string(right));
    ASSERT_TRUE(Eventually(saw(R"("event":"screen","name":"market","on":true)"), 30s));
    Xdotool({"key", "--window", window, "Escape"});
    ASSERT_TRUE(Eventually(saw(R"("event":"screen","name":"market","on":false)"), 30s));
    EXPECT_FALSE(saw(R"("event":"quit")")());
    // X11 reads a key let go and pressed again in one breath as a key held down (SDL drops such a
    // repeat), as two synthetic presses can be on a slow machine: the next comes once the app has
    // lived a while after the first, a blink later.
    const auto blinks = [&] {
        const std::string events = test::ReadBytes(dir / "window.jsonl");
        int n = 0;
        for (auto at = events.find(R"("name":"Blink")"); at != std::string::npos; at = events.find(R"("name":"Blink")", at + 1))
            ++n;
        return n;
    };
    const int before = blinks();
    ASSERT_TRUE(Eventually([&] { return blinks() > before; }, 60s));
    Xdotool({"key", "--window", window, "Escape"});
    EXPECT_EQ(app.Wait(60s), 0) << test::ReadBytes(dir / "window.err");
    EXPECT_TRUE(saw(R"("event":"quit")")());
    EXPECT_TRUE(std::filesystem::exists(dir / "fresh" / "SaveGame.dat")) << "saved";
    EXPECT_NE(test::ReadBytes(dir / "fresh" / "permissions.json").find("allow"), std::string::npos) << "the answer kept";
}

TEST_F(WindowTest, AWindowClosedWhileAScreenIsOpenStillSavesTheGame) {
    test::Process app({TUVIK_EXE, "--events", "-", "--no-microphone", "--data-dir", (dir / "data").string(), "--start", "main",
                       "--permission", "granted", "--ads", "none"},
                      {.environment = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"},
                       .out = dir / "window.jsonl",
                       .errors = dir / "window.err"});
    const std::string window = Window();
    const auto at = JourneyPixels(WindowSize(window));
    ASSERT_EQ(at.count("Info"), 1u);
    const auto saw = [&](const std::string& text) {
        return [&, text] { return test::ReadBytes(dir / "window.jsonl").find(text) != std::string::npos; };
    };
    ASSERT_TRUE(Eventually(saw(R"("name":"Idle")"), 120s)) << test::ReadBytes(dir / "window.err");
    Xdotool({"mousemove", "--window", window, std::to_string(at.at("Info").x), std::to_string(at.at("Info").y), "click", "1"});
    ASSERT_TRUE(Eventually(saw(R"("event":"screen","name":"info","on":true)"), 30s));
    Xdotool({"windowclose", window});
    const auto code = app.Wait(60s);
    ASSERT_TRUE(code.has_value()) << test::ReadBytes(dir / "window.err");
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "SaveGame.dat"))
        << "the close took Back to the info screen; exit " << *code << ", " << test::ReadBytes(dir / "window.err");
}

}  // namespace
}  // namespace tuvik
