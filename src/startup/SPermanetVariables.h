#pragma once

namespace tuvik {

// Run-time flags that carry results from the start-up scene into the main scene. Not saved; all
// false at process start.
class SPermanetVariables {
public:
    SPermanetVariables() = delete;

    static bool isMicrophonePermitted;  // the microphone permission is granted
    static bool isMicrophoneShow;       // the start-up prompt found the explanation never shown
};

}  // namespace tuvik
