/*
 * Checks that a dance panel ignores its first dance request and passes each later one to the
 * character as a Dance value, or logs a line when there is no character.
 */
#include "activities/Bailes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "activities/Keyboard.h"
#include "platform/core/Log.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using BailesTest = test::CharacterTest;

// The dance's music is the character's to start, as his dance starts.
TEST_F(BailesTest, TheFirstDanceAskedForIsSwallowedAndTheNextAreDanced) {
    auto& bailes = scene.CreateObject("Panel").AddComponent<Bailes>();
    engine.Step();
    // Drops the parameters noted while setting up, so only the dances remain.
    log->character.clear();

    bailes.SetDance(3);
    EXPECT_THAT(log->character, IsEmpty());
    bailes.SetDance(3);
    bailes.SetDance(1);
    // The leading 1 is the frame count: no step runs between the two dances.
    EXPECT_THAT(log->character, ElementsAre("1: Dance 3", "1: Dance 1"));
}

TEST(Bailes, WithoutTheCharacterADanceIsALogLineNotACrash) {
    ProcessState::ResetAll();
    Engine engine;
    auto& bailes = engine.CreateScene("test").CreateObject("Dances").AddComponent<Bailes>();
    Log::Capture logs;
    bailes.SetDance(3);
    EXPECT_THAT(logs.texts(), IsEmpty()) << "the first call is swallowed";
    bailes.SetDance(2);
    EXPECT_THAT(logs.texts(), ElementsAre("Bailes: there is no character to dance"));
}

}  // namespace
}  // namespace tuvik
