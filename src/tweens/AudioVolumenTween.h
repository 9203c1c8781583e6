#pragma once
#include "tweens/PairTween.h"

namespace tuvik {

class AudioSource;

// Fades the volume of the audio source on its object between two volumes (0 to 1), with the sides
// and forcing of the position tween. Its first run puts the source at From.
class AudioVolumenTween : public PairTween<float> {
public:
    float From = 0;
    float To = 1;
    Notification<> OnReverseStart;
    Notification<> OnReverseCompleted;

    // From -> To; unless forced, nothing when played in already.
    void PlayTween(bool force);
    // To -> From; unless forced, nothing when not played in.
    void ReverseTween(bool force);
    void ToggleTween();
    // Stops every tween of the object, looks the source up again, sets it to From and clears both
    // flags.
    void Reset();

protected:
    void Start() override { Write(From); }
    void AutoPlay() override { PlayTween(false); }
    float ForwardFrom() const override { return From; }
    float ForwardTo() const override { return To; }
    void Write(float volume) override;

private:
    Cached<AudioSource> target;
};

}  // namespace tuvik
