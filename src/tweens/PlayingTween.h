#pragma once
#include "platform/tween/TweenSystem.h"

namespace tuvik {

// A pair tween (Base derives from PairTween) that knows whether a pass of it is playing: started
// and neither completed nor paused. A stop, an enable or a disable leave that as it was.
template <class Base>
class PlayingTween : public Base {
public:
    bool IsPlaying() const { return isPlaying; }
    // Every tween of the object, whichever component started it.
    void Pause() {
        this->Note("Pause");
        isPlaying = false;
        this->tweens().Pause(this->gameObject());
    }
    void Resume() {
        this->Note("Resume");
        isPlaying = true;
        this->tweens().Resume(this->gameObject());
    }
    void Stop() {
        this->Note("Stop");
        this->StopTweens();
    }
    // Clears both flags and puts the property back at the start of a forward pass.
    void ResetPositions() {
        this->Note("ResetPositions");
        this->AutoLaunched = false;
        this->Played = false;
        this->Write(this->ForwardFrom());
    }

protected:
    using Base::Base;
    void PassStarted() override { isPlaying = true; }
    void Completing() override { isPlaying = false; }

    bool isPlaying = false;
};

}  // namespace tuvik
