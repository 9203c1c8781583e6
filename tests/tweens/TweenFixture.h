#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"
#include "tweens/TweenComponent.h"

namespace tuvik::test {

// Hears tween events, written "frame:event", and the calls noted on every tween component.
class Heard : public Component {
public:
    enum Event { Started, Completed, ReverseStarted, ReverseCompleted };
    std::vector<std::string> events;
    std::vector<std::string> calls;

    void Note(int event) {
        static const char* const names[] = {"start", "completed", "reverse start", "reverse completed"};
        events.push_back(std::to_string(time().frameCount) + ":" + names[event]);
    }
    void OnCall(const TweenCallEvent& call) { calls.push_back(call.object.name() + " " + std::string(call.call)); }

    // Every event of the four, in that order.
    void Hear(Notification<>& start, Notification<>& completed, Notification<>* reverseStart = nullptr,
              Notification<>* reverseCompleted = nullptr) {
        start.AddListener(this, &Heard::Note, static_cast<int>(Started));
        completed.AddListener(this, &Heard::Note, static_cast<int>(Completed));
        if (reverseStart) reverseStart->AddListener(this, &Heard::Note, static_cast<int>(ReverseStarted));
        if (reverseCompleted) reverseCompleted->AddListener(this, &Heard::Note, static_cast<int>(ReverseCompleted));
    }
};

// A canvas of 720 x 1280 units on a screen of as many pixels, and an element "panel" in its middle.
// At 25 fps a frame is 0.04 s: a pass of `pass` seconds started before frame 1 begins there and
// ends in frame 6, whatever the rounding of the frame times.
class TweenTest : public EngineTest {
protected:
    static constexpr float pass = 0.19f;
    // The linear fraction of a pass `frames` frames after its first.
    static float Along(int frames) { return std::min(1.0f, frames * 0.04f / pass); }

    void SetUp() override {
        EngineTest::SetUp();
        engine.application().screenSize = {720, 1280};
        canvas.AddComponent<Canvas>();
        rect = &panel.AddComponent<RectTransform>();
        heard = &panel.AddComponent<Heard>();
    }

    template <class T>
    T& Add(std::function<void(T&)> settings, bool enabled = true) {
        return panel.AddComponent<T>(Authored<T>{std::move(settings), enabled});
    }

    GameObject& canvas = scene.CreateObject("Canvas");
    GameObject& panel = scene.CreateObject("panel", &canvas);
    RectTransform* rect = nullptr;
    Heard* heard = nullptr;
};

}  // namespace tuvik::test
