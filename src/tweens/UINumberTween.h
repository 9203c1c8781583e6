#pragma once
#include <string>

#include "tweens/EndValueTween.h"

namespace tuvik {

class Text;

// Counts the number shown in the text of its object up or down to an end value, from StartValue,
// which each completed pass moves to its end. The number is shown by StringFormat ({fmt}'s syntax,
// placeholder 0: "{0}", "Score: {0}", "{0:.1f}"; empty is the plain number), as the floor of the
// value when ForceInteger is set. Without a text on its object the passes show nothing.
class UINumberTween : public EndValueTween {
public:
    float StartValue = 0;  // shown now, and where the next pass starts
    bool ForceInteger = false;
    std::string StringFormat;

    void PlayTween(float endValue);
    void AddPlayTween(float ammount);  // to StartValue + ammount
    void Test();                       // a demonstration: 100 up from StartValue

protected:
    void Awake() override;
    void OnEnable() override;
    void Arrived() override { StartValue = _endValue; }

private:
    void Play(float endValue);
    void Show(float value) const;

    Cached<Text> _text;
};

}  // namespace tuvik
