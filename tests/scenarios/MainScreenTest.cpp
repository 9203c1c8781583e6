// Playing with Tuvik end to end, headless: the menu's and the instrument bar's modes, the keys and
// pads under a finger, the songs the keyboard plays by itself, the animal cards to a right answer,
// the dances, the parental gate, the screens over the main screen and Back, as the events file
// tells them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SoundManager/ClipStore.h"
#include "platform/audio/AudioClip.h"
#include "support/HeadlessRun.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;

// Each test writes a script of lines "time command argument", plays it from start to end and then
// judges the list of JSON events it left. The helpers flatten events into "value@time" strings, so
// one ElementsAre checks what happened, when and in which order. Check code after every Play,
// before the events are read, since a failed run says nothing about the game.
class PlayingWithTuvik : public test::HeadlessRun {
protected:
    // The fixed seed makes two runs of the same script deal the same cards and ask the same gate
    // question; tests that must know the right answer beforehand play twice and rely on it.
    std::vector<Json> Play(const std::string& script, const char* seconds) {
        // No interstitials: a menu pick takes effect at once.
        return Run(script, {"--seconds", seconds, "--no-microphone", "--seed", "3", "--ads", "none"});
    }
    // "name@time" of every event of that kind, its `field`.
    static std::vector<std::string> Seen(const std::vector<Json>& events, const std::string& kind, const std::string& field) {
        // The events are const here, so each event of that kind must carry the field: a const
        // lookup cannot add a missing one.
        std::vector<std::string> seen;
        for (const auto& e : Of(events, kind)) {
            const Json& v = e[field];
            // A string is taken bare, because dump() would keep its quotes; numbers go through
            // dump(), so dance 2 at 6 s becomes "2@6".
            seen.push_back((v.is_string() ? v.get<std::string>() : v.dump()) + "@" + Time(e));
        }
        return seen;
    }
    static std::string Time(const Json& e) {
        // The stream's default format drops trailing zeros and keeps six significant digits: 7.0
        // gives "7" and 15.2 gives "15.2". The expected strings in all tests depend on this form.
        std::ostringstream t;
        t << e["time"].get<double>();
        return t.str();
    }
    static std::vector<std::string> Sounds(const std::vector<Json>& events) { return Seen(events, "sound", "clip"); }
    static bool Has(const std::vector<std::string>& list, const std::string& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    }
    // Only a value of exactly true counts, so a parameter being reset to false, or one that holds
    // a number, adds nothing.
    static int ParamsSet(const std::vector<Json>& events, const std::string& name) {
        int n = 0;
        for (const auto& e : Of(events, "param"))
            if (e["name"] == name && e["value"] == true) ++n;
        return n;
    }
};

TEST_F(PlayingWithTuvik, EveryInstrumentSoundsUnderTheFingerAndAHeldFingerPlaysTheKeysItSlidesOnto) {
    // The guitar part is one drag: Key0 is pressed at 15, Key1 and Key2 are slid onto at 15.2 and
    // 15.4, and the finger lifts at 15.6. The slide to Key5 at 15.8 comes after the lift and must
    // leave no key event.
    const auto events = Play(
        "4 mode instruments\n7 press Key3\n7.2 release\n"
        "8 mode trumpet\n11 press Key3\n11.2 release\n"
        "12 mode guitar\n15 press Key0\n15.2 slide Key1\n15.4 slide Key2\n15.6 release\n15.8 slide Key5\n"
        "16 mode cymbals\n19 press Pad2\n19.2 release\n"
        "20 mode drum\n23 press Pad2\n23.2 release\n",
        "24");
    ASSERT_EQ(code, 0) << error;
    EXPECT_THAT(Seen(events, "key", "clip"),
                ElementsAre("clips/keys/piano/3@7", "clips/keys/trumpet/3@11", "clips/keys/guitar/0@15",
                            "clips/keys/guitar/1@15.2", "clips/keys/guitar/2@15.4", "clips/pads/cymbals/2@19",
                            "clips/pads/drum/2@23"))
        << "nothing once the finger is lifted";
    EXPECT_THAT(Seen(events, "key", "name"),
                ElementsAre("Key3@7", "Key3@11", "Key0@15", "Key1@15.2", "Key2@15.4", "Pad2@19", "Pad2@23"));
    EXPECT_TRUE(Has(Sounds(events), "clips/keys/guitar/1@15.2")) << "heard, not only noted";
    // One each for piano, trumpet, cymbals and drum, and three for the guitar's drag.
    EXPECT_EQ(ParamsSet(events, "launchPlay"), 7) << "a playing gesture for every note";
    // Picking "instruments" is reported as piano, the instrument it opens with.
    EXPECT_THAT(Seen(events, "mode", "value"),
                ElementsAre("home@0.04", "piano@4", "trumpet@8", "guitar@12", "cymbals@16", "drum@20"));

    // The keyboard stays in from piano to trumpet to guitar; the pads take its place for cymbals.
    std::vector<std::string> keyboard;
    // Both objects go into one list, so the order between them is checked too: at 16 the keyboard
    // leaves before the pads come in.
    for (const auto& e : Of(events, "tween"))
        if (e["object"] == "Keyboard" || e["object"] == "Percussion")
            keyboard.push_back(e["object"].get<std::string>() + " " + e["call"].get<std::string>() + "@" + Time(e));
    EXPECT_THAT(keyboard, ElementsAre("Keyboard ReverseTween(false)@0.04", "Percussion ReverseTween(false)@0.04",
                                      "Keyboard PlayTween(false)@4", "Keyboard ReverseTween(false)@16",
                                      "Percussion PlayTween(false)@16"));

    // Each note lights its key up and back.
    std::vector<std::string> flashes;
    // Key3 and Pad2 are enough, as each is pressed on two instruments. The way back starts 0.12 s
    // after the note, so a press at 7 gives 7.12, while the finger is still down until 7.2.
    for (const auto& e : Of(events, "tween"))
        if (e["object"] == "Key3" || e["object"] == "Pad2")
            flashes.push_back(e["object"].get<std::string>() + " " + e["call"].get<std::string>() + "@" + Time(e));
    EXPECT_THAT(flashes, ElementsAre("Key3 PlayTween()@7", "Key3 ReverseTween()@7.12", "Key3 PlayTween()@11",
                                     "Key3 ReverseTween()@11.12", "Pad2 PlayTween()@19", "Pad2 ReverseTween()@19.12",
                                     "Pad2 PlayTween()@23", "Pad2 ReverseTween()@23.12"));
}

TEST_F(PlayingWithTuvik, QuickPicksOfInstrumentsPutDownOnlyTheOneInHisHands) {
    // The guitar is picked 0.2 s after the trumpet, while the piano is still being put down, so
    // the later pick must replace the waiting one.
    const auto events = Play("4 mode instruments\n7 mode trumpet\n7.2 mode guitar\n", "12");
    ASSERT_EQ(code, 0) << error;
    const auto sounds = Sounds(events);
    EXPECT_TRUE(Has(sounds, "clips/voice/en/piano@4"));
    EXPECT_TRUE(Has(sounds, "clips/voice/en/piano-bye@7"));
    // With no "@" in the prefix, this also catches a goodbye to the trumpet, not only its
    // greeting.
    EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(), [](const std::string& s) { return s.starts_with("clips/voice/en/trumpet"); }), 0)
        << "the trumpet was never taken, nor put down";
    // Here the "@" ends the clip's name, so only the guitar's own line is counted and longer names
    // that begin with it are not.
    EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(), [](const std::string& s) { return s.starts_with("clips/voice/en/guitar@"); }), 1);
    EXPECT_EQ(Entered(events, 0, "PickUp").size(), 2u) << "the piano, then the guitar";
}

TEST_F(PlayingWithTuvik, TheCardsComeOnceTheInstrumentIsDownAndNotAfterAnotherPick) {
    // Two rounds: the animals picked at 7 are left alone, so the cards come at 7 + 1.4 = 8.4.
    // Those picked at 15 would come at 16.4, but the dances are picked at 15.5. Running on to 19
    // gives a wrongly kept slide time to show itself.
    const auto events = Play("4 mode instruments\n7 mode animals\n12 mode instruments\n15 mode animals\n15.5 mode dances\n", "19");
    ASSERT_EQ(code, 0) << error;
    std::vector<std::string> cards;
    for (const auto& e : Of(events, "tween"))
        if (e["object"] == "Animals") cards.push_back(e["call"].get<std::string>() + "@" + Time(e));
    // The put-down takes 1.4 s; picked away before it ends, the cards stay out.
    EXPECT_THAT(cards, ElementsAre("ReverseTween(false)@0.04", "PlayTween(false)@8.4", "ReverseTween(false)@12",
                                   "ReverseTween(false)@15.52"));
}

TEST_F(PlayingWithTuvik, LeavingTheAnimalsWhileTheCardsSlideInStartsNoGame) {
    // The animals are left after 0.2 s. The run still lasts 14 s, the length in which the animal
    // game's own test sees its first deal, so a game started late would be caught.
    const auto events = Play("4 mode animals\n4.2 mode home\n", "14");
    ASSERT_EQ(code, 0) << error;
    EXPECT_TRUE(Of(events, "cards").empty());
    EXPECT_EQ(ParamsSet(events, "PlayAnimal"), 0);
    static const char* kAnimals[] = {"dog", "cat", "cow", "pig", "sheep", "horse", "duck", "rooster"};
    for (const auto& sound : Sounds(events))
        for (const char* animal : kAnimals)
            EXPECT_FALSE(sound.starts_with(std::string("clips/voice/en/") + animal + "@")) << sound;
}

TEST_F(PlayingWithTuvik, ASongPlaysItselfUntilItsToggleOrAModeChangeStopsIt) {
    // Song 1 starts at 7 and its second tap at 12 stops it; song 2 starts at 13 and is stopped by
    // going home at 16. That leaves two stretches with notes, 7 to 12 and 13 to 16.
    const auto events = Play("4 mode instruments\n7 song 1\n12 song 1\n13 song 2\n16 mode home\n", "18");
    ASSERT_EQ(code, 0) << error;
    const auto notes = Of(events, "note");
    ASSERT_FALSE(notes.empty());
    // Mary had a little lamb: E D C D E E E, pressed and let go.
    std::vector<int> pressed;
    // keyNote counts keys from 0 at C, so E D C reads as 2 1 0. Releases are left out, or each
    // note would appear twice.
    for (const auto& n : notes)
        if (n["song"] == 1 && n["isOn"] == true) pressed.push_back(n["keyNote"]);
    ASSERT_GE(pressed.size(), 7u);
    EXPECT_THAT(std::vector<int>(pressed.begin(), pressed.begin() + 7), ElementsAre(2, 1, 0, 1, 2, 2, 2));
    EXPECT_DOUBLE_EQ(notes.front()["time"].get<double>(), 7.0) << "the first note at once";
    for (const auto& n : notes) {
        const double t = n["time"];
        // Releases are checked as well as presses, and the ends are excluded: a note event at
        // exactly 12 or 16 fails.
        EXPECT_TRUE((t >= 7 && t < 12) || (t >= 13 && t < 16)) << "a note at " << t;
        if (t >= 13) {
            EXPECT_EQ(n["song"], 2);
        }
    }
    // Each song's own notes also sound on the keys, with a gesture each.
    int sounded = 0;
    // The script presses no key itself, so every key event from 7 on must come from a song, and
    // their number must equal the notes switched on.
    for (const auto& k : Of(events, "key")) sounded += k["time"].get<double>() >= 7;
    int on = 0;
    for (const auto& n : notes) on += n["isOn"] == true;
    EXPECT_EQ(sounded, on);
}

TEST_F(PlayingWithTuvik, ASongButtonSlidOffTheScreenStartsNoSong) {
    // By 6 s the dances have taken the keyboard's place. Both lists are checked, so neither the
    // song's notes nor a sounding key may slip through.
    const auto events = Play("4 mode dances\n6 song 1\n", "9");
    ASSERT_EQ(code, 0) << error;
    EXPECT_TRUE(Of(events, "note").empty());
    EXPECT_TRUE(Of(events, "key").empty());
}

TEST_F(PlayingWithTuvik, TheAnimalGameGoesToARightAnswerAndANewGameAfterTheCheering) {
    // A first run tells which card will be right; the same seed deals it again.
    auto events = Play("4 mode animals\n", "14");
    ASSERT_EQ(code, 0) << error;
    auto deals = Of(events, "cards");
    ASSERT_EQ(deals.size(), 1u);
    const double dealt = deals[0]["time"];
    const int right = deals[0]["right"];
    // Any other of the three cards will do; the remainder keeps it in range, so a right card 2
    // gives wrong card 0.
    const int wrong = (right + 1) % 3;
    const auto animals = deals[0]["animals"];
    EXPECT_EQ(animals[static_cast<std::size_t>(right)], deals[0]["animal"]);
    static const std::vector<std::string> kAnimals{"dog", "cat", "cow", "pig", "sheep", "horse", "duck", "rooster"};
    // The deal names its animal by number, so the order of kAnimals has to match the game's
    // numbering.
    const std::string call = "clips/voice/en/" + kAnimals[deals[0]["animal"].get<std::size_t>()] + "@";
    const auto heard = Sounds(events);
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [&](const std::string& s) { return s.starts_with(call); }))
        << "its call while he imitates it";

    std::ostringstream script;
    // The wrong card is tapped 1 s after the deal and the right one at 3 s. The third tap, 0.1 s
    // later, falls into the cheering and must neither cheer again nor deal another game.
    script << "4 mode animals\n" << dealt + 1 << " card " << wrong << "\n" << dealt + 3 << " card " << right << "\n"
           << dealt + 3.1 << " card " << right << "\n";
    events = Play(script.str(), "20");
    ASSERT_EQ(code, 0) << error;
    deals = Of(events, "cards");
    ASSERT_EQ(deals.size(), 2u) << "one new game after the cheering, whatever the second tap";
    EXPECT_EQ(ParamsSet(events, "No"), 1);
    EXPECT_EQ(ParamsSet(events, "Yes"), 1);
    // One for each deal: he imitates an animal in the first game and again in the new one.
    EXPECT_EQ(ParamsSet(events, "PlayAnimal"), 2);
    const auto sounds = Sounds(events);
    // The line is given as a prefix, such as "success-", so whichever variant was spoken counts.
    // The time after the "@" may be off by less than 0.05 s, as it is worked out from the deal's
    // time.
    auto said = [&](const std::string& line, double at) {
        return std::any_of(sounds.begin(), sounds.end(), [&](const std::string& s) {
            return s.starts_with("clips/voice/en/" + line) && std::abs(std::stod(s.substr(s.find('@') + 1)) - at) < 0.05;
        });
    };
    EXPECT_TRUE(said("failure-", dealt + 1));
    EXPECT_TRUE(said("success-", dealt + 3));
}

TEST_F(PlayingWithTuvik, TheFirstDancePickedIsDancedToItsMusic) {
    const auto events = Play("4 mode dances\n6 dance 2\n9 dance 3\n", "10");
    ASSERT_EQ(code, 0) << error;
    const auto sounds = Sounds(events);
    EXPECT_TRUE(Has(sounds, "clips/dances/0@4.04")) << "the first dance's music starts with his first step of it";
    EXPECT_TRUE(Has(sounds, "clips/dances/2@6")) << "the child's first pick is not swallowed";
    EXPECT_TRUE(Has(sounds, "clips/dances/3@9"));
    std::vector<std::string> dances;
    // The parameter is written at the pick, at 4, while the first music is heard at 4.04, when the
    // dance is entered.
    for (const auto& e : Of(events, "param"))
        if (e["name"] == "Dance") dances.push_back(e["value"].dump() + "@" + Time(e));
    EXPECT_THAT(dances, ElementsAre("0@4", "2@6", "3@9")) << "the dances begin with the dance the list shows picked";
    EXPECT_FALSE(Entered(events, 0, "Dance2").empty());
}

// The dances are picked while he says goodbye to the piano: the goodbye keeps its player to its end,
// and the dance's music, on a player of its own, starts as he starts to dance, once the piano is down.
TEST_F(PlayingWithTuvik, TheDancesMusicStartsWithHisDanceAndCutsNotTheGoodbyeOfThePiano) {
    const auto events = Play("4 mode instruments\n8 mode dances\n", "11");
    ASSERT_EQ(code, 0) << error;
    // Both lists come from the same sound events in the same order, so index i pairs a clip with
    // its player; the size check below guards that.
    const auto players = Seen(events, "sound", "player"), sounds = Sounds(events);
    ASSERT_EQ(players.size(), sounds.size());
    // Gives the player and time of the clip's first start, or "none" and 0 if it was never heard,
    // which the caller must rule out.
    const auto started = [&](const std::string& clip) -> std::pair<std::string, double> {
        for (std::size_t i = 0; i < sounds.size(); ++i)
            if (sounds[i].starts_with(clip + "@"))
                return {players[i].substr(0, players[i].find('@')), std::stod(sounds[i].substr(clip.size() + 1))};
        return {"none", 0};
    };
    const std::string line = "clips/voice/en/piano-bye";
    const auto [linePlayer, lineAt] = started(line);
    const auto [musicPlayer, musicAt] = started("clips/dances/0");
    ASSERT_NE(linePlayer, "none");
    EXPECT_EQ(lineAt, 8);
    const auto danced = Entered(events, 0, "Dance0");
    ASSERT_FALSE(danced.empty());
    EXPECT_GT(danced[0], 8.5) << "he dances once the piano is down";
    EXPECT_EQ(musicAt, danced[0]) << "the dance's music starts with his first step";
    EXPECT_NE(musicPlayer, linePlayer);

    // The goodbye's length is read from the clip itself, so a line recorded anew moves the end of
    // the guarded stretch with it.
    const auto lineClip = SoundManager::ClipStore::Get(line);
    ASSERT_TRUE(lineClip);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const double at = std::stod(sounds[i].substr(sounds[i].find('@') + 1));
        // The strict "> 8" leaves out the goodbye's own start; a sound on that player from the
        // line's end onwards is allowed.
        if (players[i].starts_with(linePlayer + "@") && at > 8 && at < 8 + lineClip->length())
            ADD_FAILURE() << sounds[i] << " takes the player of the goodbye before its end";
    }
}

TEST_F(PlayingWithTuvik, TheGateAsksANewQuestionEachTimeAndSaysWhetherTheAnswerWasRight) {
    auto events = Play("4 gate\n", "5");
    ASSERT_EQ(code, 0) << error;
    auto asked = Of(events, "gate");
    ASSERT_EQ(asked.size(), 1u);
    const int right = asked[0]["right"];

    std::ostringstream script;
    // The right answer at 5 closes the popup, so the same tap at 6 leaves no event. Back at 6.5
    // clears the way for a second gate at 7, answered at 8. That makes four events: question,
    // answer, question, answer.
    script << "4 gate\n5 answer " << right << "\n6 answer " << right << "\n6.5 back\n7 gate\n8 answer " << (right + 1) % 3
           << "\n";
    events = Play(script.str(), "9");
    ASSERT_EQ(code, 0) << error;
    const auto gate = Of(events, "gate");
    ASSERT_EQ(gate.size(), 4u) << "the second tap at 6 s finds the popup gone, the market screen over everything";
    EXPECT_EQ(gate[0]["question"], asked[0]["question"]);
    EXPECT_EQ(gate[1]["answered"], "right");
    EXPECT_TRUE(gate[2].contains("question"));
    // The second question's right answer is not known when the script is written, so the tapped
    // one may be right by chance; the expected word is taken from the question's own event.
    EXPECT_EQ(gate[3]["answered"], gate[2]["right"] == (right + 1) % 3 ? "right" : "wrong");
    const std::string question = gate[0]["question"];
    const auto plus = question.find(" + "), minus = question.find(" - ");
    ASSERT_TRUE(plus != std::string::npos || minus != std::string::npos) << question;
    // stoi stops at the first space, so "7 + 5" gives a = 7, and the text after the last space
    // gives b = 5. The answers are strings, hence to_string for the comparison.
    const int a = std::stoi(question), b = std::stoi(question.substr(question.rfind(' ') + 1));
    EXPECT_EQ(gate[0]["answers"][static_cast<std::size_t>(right)], std::to_string(plus != std::string::npos ? a + b : a - b));
}

}  // namespace
}  // namespace tuvik
