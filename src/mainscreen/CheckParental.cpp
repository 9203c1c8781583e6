#include "mainscreen/CheckParental.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/ui/Text.h"

namespace tuvik {

void CheckParental::show() {
    gameObject().SetActive(true);
    setResult();
}

void CheckParental::Label(int index, int number) {
    if (index < 0 || index >= static_cast<int>(answers.size())) return;
    if (Text* text = answers[static_cast<std::size_t>(index)].get()) text->text = std::to_string(number);
}

void CheckParental::setResult() {
    const int a = Random::Range(1, 10);
    const int b = Random::Range(1, 10);
    buttonOKIndex = Random::Range(0, 3);
    const int operation = Random::Range(0, 2);
    auto question = [&](int first, const char* op, int second) {
        if (Text* text = textResult.get()) text->text = std::to_string(first) + op + std::to_string(second);
    };
    if (operation == 1) {
        buttonOKNumber = a >= b ? a - b : b - a;
        question(a >= b ? a : b, " - ", a >= b ? b : a);
        Label(buttonOKIndex, buttonOKNumber);
    } else {
        buttonOKNumber = a + b;
        Label(buttonOKIndex, buttonOKNumber);
        question(a, " + ", b);
    }
    const int limit = buttonOKNumber <= 10 ? 10 : 20;
    auto wrong = [&] {
        int n = Random::Range(1, limit);
        while (n == buttonOKNumber) n = Random::Range(1, limit);
        return n;
    };
    buttonAnswer2 = wrong();
    buttonAnswer3 = wrong();
    const int others[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    Label(others[buttonOKIndex][0], buttonAnswer2);
    Label(others[buttonOKIndex][1], buttonAnswer3);
    asking_ = true;
    asked.Raise();
}

void CheckParental::checkParentalAnswer(int index) {
    if (!asking_) {
        Log::Info("CheckParental: a pick with no question open is ignored");
        return;
    }
    asking_ = false;
    gameObject().SetActive(false);
    if (index == buttonOKIndex)
        correctAnswer.Raise();
    else
        incorrectAnswer.Raise();
}

}  // namespace tuvik
