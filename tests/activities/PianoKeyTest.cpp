#include "activities/PianoKey.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SoundManager/ClipStore.h"
#include "activities/Keyboard.h"
#include "platform/core/Engine.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using PianoKeyTest = test::KeyboardTest;

TEST_F(PianoKeyTest, AHeldFingerSlidingOverTheKeysPlaysEachOnceInOrderAndLeavesThemAllAtRest) {
    EXPECT_EQ(Shown(), AtRest()) << "keys start at rest";
    EXPECT_EQ(Places(), Resting());
    input().Press("A");
    engine.Step();
    EXPECT_THAT(log->sounds, ElementsAre("A A/piano"));
    EXPECT_EQ(Shown()[0], "keys/A-pressed");
    EXPECT_THAT(Places(), ElementsAre("down", "rest", "rest", "rest", "rest"));
    EXPECT_TRUE(PianoKey::KeyPressing);

    input().Slide("B");
    engine.Step();
    EXPECT_EQ(Shown()[0], "keys/A") << "the key left goes back to rest";
    EXPECT_EQ(Shown()[1], "keys/B-pressed");
    EXPECT_THAT(Places(), ElementsAre("rest", "down", "rest", "rest", "rest"));

    input().Slide("C");
    engine.Step();
    EXPECT_THAT(Places(), ElementsAre("rest", "rest", "down", "rest", "rest"));
    input().Release();  // up on C, reported to A, where the finger went down
    engine.Step();
    EXPECT_THAT(log->sounds, ElementsAre("A A/piano", "B B/piano", "C C/piano"));
    EXPECT_THAT(log->character, ElementsAre("2: launchPlay set", "3: launchPlay set", "4: launchPlay set"));
    EXPECT_EQ(Shown(), AtRest());
    EXPECT_EQ(Places(), Resting()) << "each key back exactly in its place";
    EXPECT_FALSE(PianoKey::KeyPressing);
    for (int i = 0; i < 3; ++i) {
        const auto* player = keys[static_cast<std::size_t>(i)]->audioTarget.get();
        EXPECT_TRUE(player->isPlaying()) << "the note rings on after the key is left: key " << i;
    }
}

TEST_F(PianoKeyTest, AFingerLiftedOverAnotherKeyPutsThatOneToRestToo) {
    keys[2]->AutoPlay();  // held down by a song
    ASSERT_EQ(Shown()[2], "keys/C-pressed");
    EXPECT_THAT(Places(), ElementsAre("rest", "rest", "down", "rest", "rest")) << "the song's key dips too";
    input().PointerDown(*input().CentreOf("A"));
    input().PointerUp(*input().CentreOf("C"));  // no move on the way: C never hears the finger come
    engine.Step();
    EXPECT_EQ(Shown(), AtRest());
    EXPECT_EQ(Places(), Resting());
}

TEST_F(PianoKeyTest, ASlideOntoAKeyWithNoFingerDownOnAKeySoundsNothing) {
    input().Press("Background");
    input().Slide("A");
    input().Slide("B");
    input().Release();
    input().Slide("C");  // not held at all
    engine.Step();
    EXPECT_THAT(log->sounds, IsEmpty());
    EXPECT_EQ(Shown(), AtRest());

    input().Tap("D");  // down and up with no slide
    engine.Step();
    EXPECT_THAT(log->sounds, ElementsAre("D D/piano"));
    EXPECT_EQ(Shown(), AtRest());
}

TEST_F(PianoKeyTest, EachInstrumentPlaysItsOwnNoteOfTheKeyAndOneAKeyLacksPlaysNothing) {
    struct Case {
        int instrument;
        const char* key;
        const char* heard;  // null: nothing
    };
    const Case cases[] = {
        {PianoKey::KEY_PIANO, "A", "A/piano"},
        {PianoKey::KEY_TROMPETA, "B", "B/trumpet"},
        {PianoKey::KEY_GUITARRA, "C", "C/guitar"},
        {PianoKey::KEY_PLATILLOS, "Pad", "Pad/cymbals"},
        {PianoKey::KEY_TAMBOR, "Pad", "Pad/drum"},
        {PianoKey::KEY_GUITARRA, "Pad", nullptr},
        {-1, "A", nullptr},
    };
    for (const Case& c : cases) {
        log->sounds.clear();
        PianoKey::Instrument = c.instrument;
        input().Tap(c.key);
        engine.Step();
        auto* player = scene.Find(c.key)->GetComponent<AudioSource>();
        if (c.heard) {
            EXPECT_THAT(log->sounds, ElementsAre(std::string(c.key) + " " + c.heard)) << c.instrument;
            ASSERT_TRUE(player->clip());
            EXPECT_EQ(player->clip()->name(), c.heard);
            EXPECT_TRUE(player->isPlaying());
        } else {
            EXPECT_THAT(log->sounds, IsEmpty()) << c.key << " " << c.instrument;
            EXPECT_FALSE(player->isPlaying()) << "its player is stopped all the same";
        }
    }
}

TEST_F(PianoKeyTest, AKeyHoldsOnlyTheCurrentInstrumentsNoteAndTheNextOneOnceItSeesTheChange) {
    // The store keeps a registered clip, the copy asked for here is another: a key holding it, a third.
    const auto held = [](const std::string& clip) { return SoundManager::ClipStore::Get(clip).use_count() > 2; };
    struct Case {
        int instrument;
        std::vector<std::string> held, free;
    };
    const Case cases[] = {
        {PianoKey::KEY_PIANO, {"A/piano", "Pad/cymbals"}, {"A/trumpet", "A/guitar", "Pad/drum"}},
        {PianoKey::KEY_TROMPETA, {"A/trumpet", "Pad/drum"}, {"A/piano", "A/guitar", "Pad/cymbals"}},
        {PianoKey::KEY_GUITARRA, {"A/guitar"}, {"A/piano", "A/trumpet", "Pad/cymbals", "Pad/drum"}},
        {-1, {}, {"A/piano", "A/trumpet", "A/guitar", "Pad/cymbals", "Pad/drum"}},
    };
    for (const Case& c : cases) {
        PianoKey::Instrument = c.instrument;
        engine.Step();  // no key touched
        for (const auto& clip : c.held) EXPECT_TRUE(held(clip)) << clip << " at " << c.instrument;
        for (const auto& clip : c.free) EXPECT_FALSE(held(clip)) << clip << " at " << c.instrument;
    }
    EXPECT_THAT(log->sounds, IsEmpty());
}

TEST_F(PianoKeyTest, OnlyTheLastNoteOfAKeyEndsThePlayingPoseAfterItsLength) {
    // Half-second notes at 25 frames a second: A at frame 2 (0.08 s) and again at frame 7 (0.28 s),
    // B, which keeps its own schedule, at frame 9 (0.36 s).
    input().Tap("A");
    Steps(5);
    input().Tap("A");
    Steps(2);
    input().Tap("B");
    Steps(20);
    EXPECT_THAT(log->character, ElementsAre("2: launchPlay set", "7: launchPlay set", "9: launchPlay set",
                                            "20: launchPlay reset", "22: launchPlay reset"));
}

TEST_F(PianoKeyTest, LosingFocusReleasesAHeldKeySoTheKeyboardNoLongerPlaysOnSlide) {
    input().Press("A");
    engine.Step();
    ASSERT_TRUE(PianoKey::KeyPressing);
    engine.SetFocus(false);  // the finger is lifted outside the window: no release comes
    engine.Step();
    EXPECT_FALSE(PianoKey::KeyPressing);
    EXPECT_EQ(Shown(), AtRest());
    EXPECT_EQ(Places(), Resting());

    engine.SetFocus(true);
    input().Slide("B");
    engine.Step();
    EXPECT_THAT(log->sounds, ElementsAre("A A/piano"));
    EXPECT_EQ(Shown(), AtRest());
}

}  // namespace
}  // namespace tuvik
