#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends/sdl/SdlWindow.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {

using namespace std::chrono_literals;
using Clock = SdlWindow::Clock;

// The window's wait for a frame's time: it sleeps on SDL's queue until then, and a press (here a
// real SDL event pushed from another thread, as a device's would come) ends it early.
class SdlWindowPumpTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::string error;
        window = SdlWindow::Open({.offscreen = true, .size = {360, 640}}, error);
        ASSERT_TRUE(window) << error;
        window->Pump(engine, {});  // the window's own events at its opening
    }

    // Pushes `event` after `delay` on another thread.
    std::thread PushLater(SDL_Event event, std::chrono::milliseconds delay) {
        return std::thread([event, delay]() mutable {
            std::this_thread::sleep_for(delay);
            SDL_PushEvent(&event);
        });
    }
    static SDL_Event Space() {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = SDLK_SPACE;
        return event;
    }
    // Pumps until `until` (pressing only from `earliest`); the time it took, and the keys it handed over.
    Clock::duration Pump(Clock::duration until, Clock::duration earliest) {
        const auto start = Clock::now();
        window->Pump(
            engine, [&](const WindowInput& input) { if (input.kind == WindowInput::Kind::Key) keys.push_back(input.key); },
            start + until, start + earliest);
        return Clock::now() - start;
    }

    std::unique_ptr<SdlWindow> window;
    std::vector<std::string> keys;
};

TEST_F(SdlWindowPumpTest, WithoutAPressItWaitsForTheFramesTimeHandingOverWhatComes) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    std::thread pusher = PushLater(motion, 20ms);
    EXPECT_GE(Pump(150ms, 0ms), 150ms) << "a motion is no press";
    pusher.join();
    EXPECT_LT(Pump(0ms, 0ms), 100ms) << "with its time passed, it only takes what is waiting";
}

TEST_F(SdlWindowPumpTest, APressEndsTheWaitAtOnceButNotBeforeTheEarliestTime) {
    std::thread pusher = PushLater(Space(), 30ms);
    EXPECT_LT(Pump(10s, 0ms), 5s);
    pusher.join();
    EXPECT_EQ(keys, std::vector<std::string>{"space"});

    std::thread early = PushLater(Space(), 0ms);
    const auto took = Pump(10s, 200ms);
    early.join();
    EXPECT_GE(took, 200ms);
    EXPECT_LT(took, 5s);
    EXPECT_EQ(keys.size(), 2u);
}

}  // namespace
}  // namespace tuvik
