#pragma once
#include <array>
#include <string>

namespace tuvik {

// The easing curve of a tween component, as the editor stores it (the number is saved).
enum EaseType {
    EaseInQuad, EaseOutQuad, EaseInOutQuad, EaseInCubic, EaseOutCubic, EaseInOutCubic, EaseInQuart, EaseOutQuart,
    EaseInOutQuart, EaseInQuint, EaseOutQuint, EaseInOutQuint, EaseInSine, EaseOutSine, EaseInOutSine, EaseInExpo,
    EaseOutExpo, EaseInOutExpo, EaseInCirc, EaseOutCirc, EaseInOutCirc, Linear, Spring, EaseInBounce, EaseOutBounce,
    EaseInOutBounce, EaseInBack, EaseOutBack, EaseInOutBack, EaseInElastic, EaseOutElastic, EaseInOutElastic
};

// How a tween component repeats.
enum class LoopType { None, Loop, PingPong };

// The tween library's names of the curves and loop modes.
class TweenNames {
public:
    TweenNames() = delete;

    static const std::array<std::string, 32> easeTypes;
    static const std::array<std::string, 3> loopTypes;

    // A value outside the enumeration (from a damaged scene) is "linear" / "none".
    static const std::string& Ease(int type);
    static const std::string& Loop(int type);

    // The library's argument names.
    static constexpr const char* delay = "delay";
    static constexpr const char* time = "time";
    static constexpr const char* speed = "speed";
    static constexpr const char* from = "from";
    static constexpr const char* to = "to";
    static constexpr const char* onStart = "onstart";
    static constexpr const char* onStartTarget = "onstarttarget";
    static constexpr const char* onStartParams = "onstartparams";
    static constexpr const char* onUpdate = "onupdate";
    static constexpr const char* onUpdateTarget = "onupdatetarget";
    static constexpr const char* onUpdateParams = "onupdateparams";
    static constexpr const char* onComplete = "oncomplete";
    static constexpr const char* onCompleteTarget = "oncompletetarget";
    static constexpr const char* onCompleteParams = "oncompleteparams";
    static constexpr const char* ignoreTimescale = "ignoretimescale";
    static constexpr const char* easeType = "easetype";
    static constexpr const char* loopType = "looptype";
    static constexpr const char* amount = "amount";
};

}  // namespace tuvik
