// A right answer, at the animal cards or at the parents' gate, bursts sparkles: the flip-book's
// frames in the headless run's events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/HeadlessRun.h"

namespace tuvik {
namespace {
using ::testing::ElementsAreArray;

class RightAnswerSparkles : public test::HeadlessRun {
protected:
    // The times and frames of the sprite events of that object.
    static std::vector<std::pair<double, std::string>> Frames(const std::vector<Json>& events, const std::string& object) {
        std::vector<std::pair<double, std::string>> frames;
        for (const auto& e : Of(events, "sprite"))
            if (e["object"] == object) frames.emplace_back(e["time"].get<double>(), e["sprite"].get<std::string>());
        return frames;
    }
    static std::vector<std::string> Names(const std::vector<std::pair<double, std::string>>& frames) {
        std::vector<std::string> names;
        for (const auto& frame : frames) names.push_back(frame.second);
        return names;
    }
};

std::vector<std::string> Burst() {
    std::vector<std::string> frames;
    for (int i = 0; i < 10; ++i) frames.push_back("sprites/sparkles/sparkle" + std::to_string(i));
    return frames;
}

TEST_F(RightAnswerSparkles, TheRightCardAndTheRightGateAnswerEachBurstOnce) {
    const std::vector<std::string> flags{"--seconds", "20", "--no-microphone", "--seed", "5"};
    // Which card is right, from a run that only deals them.
    const auto dealt = Of(Run("4 mode animals\n", flags), "cards");
    ASSERT_EQ(code, 0) << error;
    ASSERT_FALSE(dealt.empty());
    const int right = dealt[0]["right"].get<int>();
    ASSERT_LT(dealt[0]["time"].get<double>(), 11.0) << "dealt before the first pick";

    // The two wrong cards first, then the right one; then the gate, answered right.
    const std::string script = "4 mode animals\n11 card " + std::to_string((right + 1) % 3) + "\n12 card " +
                               std::to_string((right + 2) % 3) + "\n13 card " + std::to_string(right) +
                               "\n16 gate\n17 market\n";
    const auto events = Run(script, flags);
    ASSERT_EQ(code, 0) << error;
    const auto cards = Frames(events, "Sparkles");
    EXPECT_THAT(Names(cards), ElementsAreArray(Burst())) << "nothing for a wrong card, one burst for the right one";
    ASSERT_FALSE(cards.empty());
    EXPECT_DOUBLE_EQ(cards.front().first, 13.0);
    const auto gate = Frames(events, "GateSparkles");
    EXPECT_THAT(Names(gate), ElementsAreArray(Burst()));
    ASSERT_FALSE(gate.empty());
    EXPECT_DOUBLE_EQ(gate.front().first, 17.0);
}

}  // namespace
}  // namespace tuvik
