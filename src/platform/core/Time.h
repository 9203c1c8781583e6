#pragma once

namespace tuvik {

// Frame time, advanced by the engine at the start of every frame.
struct Time {
    float deltaTime = 0;          // frame time × time scale
    float unscaledDeltaTime = 0;
    double time = 0;              // scaled seconds since the first frame began
    double unscaledTime = 0;
    float timeScale = 1;
    int frameCount = 0;           // 1 in the first frame
};

}  // namespace tuvik
