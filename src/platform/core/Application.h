#pragma once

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

    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;

    void Quit() { quitRequested = true; }
};

}  // namespace tuvik
