#pragma once
#include <functional>
#include <string>

#include <glm/vec2.hpp>

namespace tuvik {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };

enum class SystemLanguage {
    Unknown, English, Spanish, Portuguese, French, Italian, German, Russian, Turkish, Indonesian,
    Japanese, Korean, Chinese, ChineseSimplified, ChineseTraditional, Arabic, Dutch, Polish
};

// Application-wide settings and facts. The headless loop runs at its own fixed rate whatever
// targetFrameRate says; a device loop paces itself by it.
struct Application {
    int targetFrameRate = -1;          // -1: the platform's default
    int vSyncCount = 1;
    bool multiTouchEnabled = true;
    int sleepTimeout = -2;             // seconds; kNeverSleep or kSystemSetting
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    SystemLanguage systemLanguage = SystemLanguage::English;
    bool quitRequested = false;

    // The screen, set by the window whenever it changes (a headless run's from its options): its
    // size in pixels, which pointer positions, the interface and the overlay are in, and its density
    // in dots per inch, 0 when the platform cannot tell.
    glm::ivec2 screenSize{720, 1280};
    float screenDpi = 0;

    // What opens an address outside the app (a browser, a store), installed by the running
    // platform; none: OpenURL says in one log line that nothing can.
    std::function<void(const std::string& address)> urlOpener;

    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;

    // A request: the loop ends after the frame in which it is made.
    void Quit() { quitRequested = true; }
    void OpenURL(const std::string& address) const;
};

}  // namespace tuvik
