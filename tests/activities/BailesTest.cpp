/*
 * Checks that Bailes ignores the first SetDance call and turns later ones into a Dance parameter
 * on the character and a loop from the sound bank. One test has both partners in the scene, the
 * other has neither.
 */
#include "activities/Bailes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SoundManager/SoundBank.h"
#include "SoundManager/UISound.h"
#include "activities/Keyboard.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using BailesTest = test::CharacterTest;

// List position and clip number agree, so dance 3 must play "dance-3".
TEST_F(BailesTest, TheFirstDanceAskedForIsSwallowedAndTheNextIsDancedToItsMusic) {
    auto& bank = scene.CreateObject("SoundBank");
    auto& loops = scene.CreateObject("Dances", &bank).AddComponent<SoundManager::UISound>();
    for (int i = 0; i < 4; ++i) {
        const std::string clip = "dance-" + std::to_string(i);
        loops.soundData.sounds.push_back({clip, std::make_shared<AudioClip>(clip, 11025, 1, 11025)});
        loops.soundIndex.push_back(i);
    }
    loops.PlayOnLoop = true;
    bank.AddComponent<SoundManager::SoundBank>({.settings = [&](SoundManager::SoundBank& b) { b.danceLoop = loops; }});
    std::vector<std::string> played;
    AudioSystem::Of(engine).SetPlayObserver([&](const AudioSource& s) { played.push_back(s.clip()->name()); });
    auto& bailes = scene.CreateObject("Panel").AddComponent<Bailes>();
    engine.Step();
    // Drops what the first frame wrote, leaving only entries caused by SetDance.
    log->character.clear();

    bailes.SetDance(3);
    EXPECT_THAT(log->character, IsEmpty());
    EXPECT_THAT(played, IsEmpty());
    // The same number now works, so it is the first call that is swallowed, not a value. Both
    // dances carry frame 1, as no step follows.
    bailes.SetDance(3);
    bailes.SetDance(1);
    EXPECT_THAT(log->character, ElementsAre("1: Dance 3", "1: Dance 1"));
    EXPECT_THAT(played, ElementsAre("dance-3", "dance-1"));
}

// Builds its own engine without the fixture, so process-wide state is reset first. The two log
// lines show that a missing character does not keep the music from being tried.
TEST(Bailes, WithoutTheCharacterAndTheSoundBankADanceIsALogLineEachNotACrash) {
    ProcessState::ResetAll();
    Engine engine;
    auto& bailes = engine.CreateScene("test").CreateObject("Dances").AddComponent<Bailes>();
    Log::Capture logs;
    bailes.SetDance(3);
    EXPECT_THAT(logs.texts(), IsEmpty()) << "the first call is swallowed";
    bailes.SetDance(2);
    EXPECT_THAT(logs.texts(), ElementsAre("Bailes: there is no character to dance",
                                          "Bailes: there is no sound bank for the dance's music"));
}

}  // namespace
}  // namespace tuvik
