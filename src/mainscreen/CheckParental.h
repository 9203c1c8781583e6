#pragma once
#include <array>

#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"

namespace tuvik {

class Text;

// The parental gate before the market screen: a small sum or difference, and three answer buttons
// of which one is right. Each show asks a new question; a pick hides the gate and raises the outcome.
class CheckParental : public Component {
public:
    Ref<Text> textResult;
    std::array<Ref<Text>, 3> answers;
    Notification<> correctAnswer;
    Notification<> incorrectAnswer;
    Notification<> asked;  // a new question is on the buttons

    int buttonOKIndex = 0;
    int buttonOKNumber = 0;
    int buttonAnswer2 = 0;
    int buttonAnswer3 = 0;

    void show();
    void setResult();
    // The answer buttons, each with its index. Only a question on screen is answered, and only
    // once: a pick with none open (a second tap, a stray call) neither hides nor reports anything,
    // so it can never pass as the right answer.
    void checkParentalAnswer(int index);

    bool asking() const { return asking_; }

private:
    void Label(int index, int number);

    bool asking_ = false;
};

}  // namespace tuvik
