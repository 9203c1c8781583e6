#include "tweens/UINumberTween.h"

#include "platform/core/GameObject.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/Text.h"

namespace tuvik {

void UINumberTween::Awake() { _text.Set(gameObject().GetComponent<Text>()); }

void UINumberTween::OnEnable() {
    EndValueTween::OnEnable();
    Show(StartValue);
}

void UINumberTween::PlayTween(float endValue) {
    Note("PlayTween", endValue);
    Play(endValue);
}

void UINumberTween::AddPlayTween(float ammount) {
    Note("AddPlayTween", ammount);
    Play(StartValue + ammount);
}

void UINumberTween::Test() {
    Note("Test");
    Play(StartValue + 100);
}

void UINumberTween::Play(float endValue) {
    Run(StartValue, endValue, endValue, [this](float v) { Show(v); });
}

void UINumberTween::Show(float value) const {
    Text* text = _text.get();
    if (!text) return;
    // The floor of the float as a double: exact, where a cast to an int would cut −2.1 to −2 and
    // overflow past the int's range.
    text->text = ForceInteger ? NumberText::Whole(StringFormat, value) : NumberText::Float(StringFormat, value);
}

}  // namespace tuvik
