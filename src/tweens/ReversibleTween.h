#pragma once
#include "tweens/PairTween.h"

namespace tuvik {

// A pair tween whose reverse pass, started only when played in, raises events of its own.
template <class V>
class ReversibleTween : public PairTween<V> {
public:
    Notification<> OnStartReverse;
    Notification<> OnCompletedReverse;

    // To -> From, only when played in.
    void ReverseTween() {
        this->Note("ReverseTween");
        this->Reverse(false, OnStartReverse, OnCompletedReverse);
    }
    void ToggleTween() {
        this->Note("ToggleTween");
        this->Toggle(OnStartReverse, OnCompletedReverse);
    }
};

}  // namespace tuvik
