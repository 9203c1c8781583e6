#include "mainscreen/CheckParental.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "platform/core/Random.h"
#include "platform/ui/Text.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {

class Outcome : public Component {
public:
    int right = 0, wrong = 0;
    void Right() { ++right; }
    void Wrong() { ++wrong; }
};

class CheckParentalTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto& labels = scene.CreateObject("Labels");
        question = &labels.AddComponent<Text>();
        for (auto& a : answer) a = &scene.CreateObject("Answer", &labels).AddComponent<Text>();
        gate = &scene.CreateObject("Gate").AddComponent<CheckParental>({.settings = [&](CheckParental& g) {
            g.textResult = Ref<Text>(question);
            for (int i = 0; i < 3; ++i) g.answers[static_cast<std::size_t>(i)] = Ref<Text>(answer[i]);
        }});
        outcome = &labels.AddComponent<Outcome>();
        gate->correctAnswer.AddListener(outcome, &Outcome::Right);
        gate->incorrectAnswer.AddListener(outcome, &Outcome::Wrong);
        gate->gameObject().SetActive(false);
    }
    Text* question = nullptr;
    Text* answer[3] = {};
    CheckParental* gate = nullptr;
    Outcome* outcome = nullptr;
};

TEST_F(CheckParentalTest, DrawsInOrderAsksLargerFirstAndLabelsTheButtons) {
    std::set<std::string> kinds;
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        Random::Seed(seed);
        const int a = Random::Range(1, 10), b = Random::Range(1, 10), index = Random::Range(0, 3), op = Random::Range(0, 2);
        Random::Seed(seed);
        gate->show();
        ASSERT_TRUE(gate->gameObject().activeSelf());
        ASSERT_EQ(gate->buttonOKIndex, index);
        const std::string want = op == 1 ? std::to_string(std::max(a, b)) + " - " + std::to_string(std::min(a, b))
                                         : std::to_string(a) + " + " + std::to_string(b);
        ASSERT_EQ(question->text, want) << "seed " << seed;
        const int right = op == 1 ? std::abs(a - b) : a + b;
        ASSERT_EQ(gate->buttonOKNumber, right);
        ASSERT_EQ(answer[index]->text, std::to_string(right));
        const int limit = right <= 10 ? 10 : 20;
        int at = 0;
        for (int i = 0; i < 3; ++i) {
            if (i == index) continue;
            const int wrong = at++ == 0 ? gate->buttonAnswer2 : gate->buttonAnswer3;
            ASSERT_EQ(answer[i]->text, std::to_string(wrong)) << "the wrong answers in increasing index order";
            ASSERT_NE(wrong, right);
            ASSERT_GE(wrong, 1);
            ASSERT_LT(wrong, limit);
            if (wrong >= 10) kinds.insert("a wrong answer past 9");
        }
        if (op == 1 && a < b) kinds.insert("a smaller first draw swapped");
        if (op == 1 && a == b) kinds.insert("a difference of 0");
        if (right == 10) kinds.insert("a right answer of 10");
        gate->checkParentalAnswer(index);
    }
    EXPECT_EQ(kinds.size(), 4u) << "the seeds cover the cases";
    EXPECT_EQ(outcome->right, 400);
}

TEST_F(CheckParentalTest, APickHidesTheGateAndReportsOnceAndOnlyWhileAQuestionIsOpen) {
    gate->checkParentalAnswer(gate->buttonOKIndex);  // never shown: the index is the default 0
    EXPECT_EQ(outcome->right + outcome->wrong, 0) << "no question, no answer";

    gate->show();
    gate->checkParentalAnswer((gate->buttonOKIndex + 1) % 3);
    EXPECT_FALSE(gate->gameObject().activeSelf());
    EXPECT_EQ(outcome->wrong, 1);
    gate->checkParentalAnswer(gate->buttonOKIndex);
    EXPECT_EQ(outcome->right, 0) << "a second tap after the answer is not a right answer";

    gate->show();
    gate->checkParentalAnswer(gate->buttonOKIndex);
    EXPECT_EQ(outcome->right, 1);
    EXPECT_EQ(outcome->wrong, 1);
    EXPECT_FALSE(gate->gameObject().activeSelf());
}

}  // namespace
}  // namespace tuvik
