/*
 * Plays a card game in a stepped engine, with a character whose state machine comes from JSON and
 * cards that turn over by chained tweens. SetUp builds the sound bank and the character, Game()
 * adds the cards and enters the animals mode, and the tests then call NewGame, step until the
 * phase they want and press buttons. What happened is read from three records: the clips played,
 * the triggers the character got, and the times of imitations and deals. They outlast a single
 * game, so a test clears them or compares with an earlier count.
 */
#include "activities/Animales.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "SoundManager/SoundBank.h"
#include "SoundManager/SoundStateMachine.h"
#include "SoundManager/UISound.h"
#include "character/AnimationCtrl.h"
#include "character/CharacterBehaviours.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorTesting.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/PointerTarget.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"
#include "tweens/UIRotationTween.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using SoundManager::SoundBank;
using SoundManager::UISound;

// The animals controller's shape: idle carries the end event; the imitation and both reactions
// take 1 s and return to it.
constexpr const char* kAnimals = R"({
  "parameters": [{"name": "AnimalIdx", "type": "int", "default": 0}, {"name": "PlayAnimal", "type": "trigger"},
                 {"name": "Yes", "type": "trigger"}, {"name": "No", "type": "trigger"},
                 {"name": "inactivityPlay", "type": "trigger"}],
  "layers": [{"name": "Base", "defaultState": "Idle", "states": [
    {"name": "Idle", "clip": "idle", "length": 2.0, "loop": true, "behaviours": [{"type": "AnimatorEndEvent"}],
     "transitions": [
       {"to": "Animal", "conditions": [{"parameter": "PlayAnimal", "mode": "If"}], "duration": 0},
       {"to": "Yes", "conditions": [{"parameter": "Yes", "mode": "If"}], "duration": 0},
       {"to": "No", "conditions": [{"parameter": "No", "mode": "If"}], "duration": 0}]},
    {"name": "Animal", "clip": "animal", "length": 1.0, "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0}]},
    {"name": "Yes", "clip": "yes", "length": 1.0, "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0}]},
    {"name": "No", "clip": "no", "length": 1.0, "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0}]}]}]
})";

// "Card" + n, written so that GCC 12 sees no overlap in it (its -Wrestrict misfires on operator+).
std::string Numbered(const char* name, int n) { return std::string(name).append(std::to_string(n)); }

// The card game as the main screen holds it: the character in the animals mode, the sound bank's
// calls and result lines, and three cards whose backs turn away and whose faces then turn in.
class AnimalesTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterCharacterBehaviours();
        SoundManager::RegisterSoundBehaviours();
        auto& bankObject = scene.CreateObject("SoundBank");
        // lines("call", 8) gives the clips call-0 to call-7, each 4410 samples at 44100 Hz, so 0.1
        // s long, with soundIndex running 0 to 7 alongside. The number in the name lets a test
        // tell which line was played.
        auto lines = [&](const char* name, int count) {
            auto& sound = scene.CreateObject(name, &bankObject).AddComponent<UISound>();
            for (int i = 0; i < count; ++i) {
                const std::string clip = std::string(name) + "-" + std::to_string(i);
                sound.soundData.sounds.push_back({clip, std::make_shared<AudioClip>(clip, 4410, 1, 44100)});
                sound.soundIndex.push_back(i);
            }
            return Ref<UISound>(sound);
        };
        // Eight calls match the eight pictures Game() makes by default, so call-5 belongs to
        // animal 5. Of the six results the tests take 0 to 2 as success lines and 3 to 5 as
        // failure lines.
        Ref<UISound> calls = lines("call", 8), results = lines("result", 6);
        bankObject.AddComponent<SoundBank>({.settings = [&](SoundBank& b) {
            b.animals = calls;
            b.animalsResult = results;
        }});
        AudioSystem::Of(engine).SetPlayObserver([this](const AudioSource& s) { played.push_back(s.clip()->name()); });

        character = &scene.CreateObject("Tuvik").AddComponent<Animator>();
        const auto animals = test::LoadController(kAnimals, "animals");
        ASSERT_TRUE(animals);
        ctrl = &scene.CreateObject("Character").AddComponent<AnimationCtrl>({.settings = [&](AnimationCtrl& c) {
            c.TuvikAnimator = character;
            c.animators = {animals, nullptr, nullptr, nullptr, nullptr, nullptr, animals, animals};
        }});
        character->ParameterSet.AddListener(Observer(), &Triggers::OnParameter);
    }

    // Notes the character's triggers.
    class Triggers : public Component {
    public:
        std::vector<std::string> set;
        std::vector<double> imitatedAt, dealtAt;
        void OnDealt() { dealtAt.push_back(time().time); }
        void OnParameter(const AnimatorParameterEvent& e) {
            // Only a bool that is true counts: a trigger being reset sends false, and AnimalIdx
            // carries an int. The alternative is checked first because std::get throws on any
            // other type.
            if (std::holds_alternative<bool>(e.value) && std::get<bool>(e.value) && e.name != "Listen" && e.name != "Repeat")
                set.emplace_back(e.name);
            if (e.name == "PlayAnimal") imitatedAt.push_back(time().time);
        }
    };
    // Created at the first call, in SetUp, and then shared by every game of the test, so the
    // counts run on from one game to the next.
    Triggers* Observer() {
        if (!triggers) triggers = &scene.CreateObject("Triggers").AddComponent<Triggers>();
        return triggers;
    }

    // The game with `animals` pictures; the cards sit in a canvas.
    Animales& Game(int animals = 8) {
        // Each call builds a new canvas and points game at it. The earlier game stays until it is
        // destroyed, and since the object names repeat, TurnOf could then find an old card first.
        auto& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<RectTransform>();
        canvas.AddComponent<Canvas>();
        game = &canvas.AddComponent<Animales>();
        for (int i = 0; i < animals; ++i) game->AnimalsImg.push_back(std::make_shared<const Sprite>(Sprite{Numbered("a", i)}));
        for (int i = 0; i < 3; ++i) {
            auto& card = scene.CreateObject(Numbered("Card", i), &canvas);
            card.AddComponent<RectTransform>();
            auto& button = card.AddComponent<Button>();
            button.onClick.AddListener(game, &Animales::CardClicked, i);
            game->Buttons.emplace_back(button);
            auto& face = scene.CreateObject(Numbered("Face", i), &card);
            face.AddComponent<RectTransform>();
            game->AnimalsCards.emplace_back(face.AddComponent<Image>());
            game->FaceSideCard.emplace_back(face);
            auto& faceTurn = face.AddComponent<UIRotationTween>({.settings = [](UIRotationTween& t) {
                t.UseLocalRotation = true;
                t.From = {0, 90, 0};
                t.Duration = 0.2f;
            }});
            auto& back = scene.CreateObject(Numbered("Back", i), &card);
            back.AddComponent<RectTransform>();
            auto& backTurn = back.AddComponent<UIRotationTween>({.settings = [](UIRotationTween& t) {
                t.UseLocalRotation = true;
                t.To = {0, 90, 0};
                t.Duration = 0.2f;
            }});
            // The face waits for the back to finish, so opening a card takes 0.2 + 0.2 = 0.4 s. A
            // back turn that is left running would therefore also bring its face in.
            backTurn.OnCompleted.AddListener(&faceTurn, &UIRotationTween::PlayTween, true);
            game->BackSideCardTween.emplace_back(backTurn);
        }
        // The character enters the mode before the game is told of it, the order kept on leaving
        // too.
        ctrl->SetUIMode(UIModes::UIMODE_ANIMALS);
        game->ModeChanged(UIModes::UIMODE_ANIMALS);
        game->CardsDealt.AddListener(Observer(), &Triggers::OnDealt);
        engine.Step();
        return *game;
    }

    // Tests done before each step and once more after the last, so a condition that already holds
    // costs no frame. With a done that is always false it simply steps maxFrames times, which is
    // how the tests wait.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 200) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine.Step();
        }
        return done();
    }
    // Not a plain query: it steps the engine, up to 200 frames, until the game takes answers, and
    // returns at once if it does already.
    bool Answering() { return RunUntil([&] { return game->phase() == Animales::Phase::Answering; }); }
    // Points of a game, each played in a game of its own by EachPoint.
    enum class Point { NoGameYet, Imitation, Answer, Cheering };
    // Indexed by the enum's value, so the names must keep the order of Point.
    static const char* Name(Point point) {
        constexpr const char* kNames[] = {"no game yet", "the imitation", "the answer", "the cheering"};
        return kNames[static_cast<int>(point)];
    }
    // Brings a fresh game to each point in turn, hands it to then and destroys it before the next.
    // The character and the records are not renewed, so then must compare with values it took
    // itself rather than expect totals.
    void EachPoint(std::initializer_list<Point> points, const std::function<void(Animales&)>& then) {
        for (Point point : points) {
            SCOPED_TRACE(Name(point));
            Animales& g = Game();
            if (point != Point::NoGameYet) g.NewGame();
            if (point == Point::Answer || point == Point::Cheering) {
                // A failure returns from EachPoint only; the test that called it runs on.
                ASSERT_TRUE(Answering());
            }
            if (point == Point::Cheering) g.Buttons[static_cast<std::size_t>(g.CorrectCardIdx)]->Press();
            then(g);
            engine.Destroy(g.gameObject());
            engine.Step();
        }
    }
    bool Interactable() const {
        // True only when all the buttons can be pressed, so a false result tells that at least one
        // is locked, not that all are.
        for (const auto& b : game->Buttons)
            if (!b->interactable) return false;
        return true;
    }
    // Reads the y angle in degrees of the first object with this name, which must exist. glm takes
    // this angle from an arcsine, so it stays within -90 to 90: a card turned to 100 degrees would
    // read 80.
    float TurnOf(const std::string& name) {
        GameObject* object = nullptr;
        engine.ForEachObject([&](GameObject& o) {
            if (!object && o.name() == name) object = &o;
        });
        return glm::degrees(glm::eulerAngles(object->transform().localRotation)).y;
    }
    int Count(const std::string& trigger) const {
        return static_cast<int>(std::count(triggers->set.begin(), triggers->set.end(), trigger));
    }

    Animator* character = nullptr;
    AnimationCtrl* ctrl = nullptr;
    Animales* game = nullptr;
    Triggers* triggers = nullptr;
    std::vector<std::string> played;
};

TEST_F(AnimalesTest, AGameImitatesTheAnimalThenDealsAndOpensTheCards) {
    Animales& g = Game();
    played.clear();
    g.NewGame();
    EXPECT_GE(g.AnimalIndex, 0);
    EXPECT_LT(g.AnimalIndex, 8);
    EXPECT_EQ(character->GetInteger("AnimalIdx"), g.AnimalIndex);
    EXPECT_EQ(Count("PlayAnimal"), 1);
    EXPECT_THAT(played, ElementsAre("call-" + std::to_string(g.AnimalIndex))) << "its call while he imitates it";
    EXPECT_FALSE(Interactable());
    EXPECT_EQ(g.phase(), Animales::Phase::ShowingAnimal);

    ASSERT_TRUE(Answering());
    EXPECT_TRUE(Interactable());
    const auto& shown = g.cardAnimals();
    EXPECT_EQ(shown[static_cast<std::size_t>(g.CorrectCardIdx)], g.AnimalIndex);
    for (std::size_t card = 0; card < 3; ++card)
        EXPECT_EQ(g.AnimalsCards[card]->sprite()->name, Numbered("a", shown[card]));
    // The backs turn away, then the faces turn in.
    RunUntil([&] { return false; }, 5);
    EXPECT_NEAR(TurnOf("Back0"), 90.0f, 0.5f);
    RunUntil([&] { return false; }, 6);
    EXPECT_NEAR(TurnOf("Face2"), 0.0f, 0.5f);
}

TEST_F(AnimalesTest, WrongAnimalsAreNeverTheRightOneNorTheOneBeforeItAndThreeCardsDiffer) {
    // With 3 animals both others are needed, so the one before the right one has to be allowed;
    // from 6 up it is barred.
    for (int n : {3, 6, 8}) {
        SCOPED_TRACE(n);
        Animales& g = Game(n);
        std::set<int> wrongSeen;
        for (int round = 0; round < 60; ++round) {
            g.NewGame();
            ASSERT_TRUE(Answering());
            const auto shown = g.cardAnimals();
            EXPECT_EQ(std::set<int>(shown.begin(), shown.end()).size(), 3u) << "three different animals";
            const int right = g.AnimalIndex;
            const int w1 = shown[static_cast<std::size_t>((g.CorrectCardIdx + 1) % 3)];
            const int w2 = shown[static_cast<std::size_t>((g.CorrectCardIdx + 2) % 3)];
            for (int w : {w1, w2}) {
                EXPECT_NE(w, right);
                if (n > 3) {
                    // Adding n keeps the remainder from going negative: for animal 0 of 8 the one
                    // before is (0 + 8 - 1) % 8 = 7.
                    EXPECT_NE(w, (right + n - 1) % n) << "the animal just before the right one";
                }
                // The distance forward from the right animal, which makes rounds with different
                // answers comparable: right 5, wrong 1 of 6 gives (1 - 5 + 6) % 6 = 2.
                wrongSeen.insert((w - right + n) % n);
            }
        }
        if (n == 3) {
            EXPECT_EQ(wrongSeen, (std::set<int>{1, 2}));
        } else if (n == 6) {
            // Equality checks both ways: each distance from 1 to 4 did occur, and 5, the animal
            // just before, did not.
            EXPECT_EQ(wrongSeen, (std::set<int>{1, 2, 3, 4}));
        }
        engine.Destroy(g.gameObject());
        engine.Step();
    }
}

TEST_F(AnimalesTest, AWrongCardConsolesAndTheRightOneCheersThenOneNewGame) {
    Animales& g = Game();
    g.NewGame();
    ASSERT_TRUE(Answering());
    played.clear();
    const int wrong = (g.CorrectCardIdx + 1) % 3;
    g.Buttons[static_cast<std::size_t>(wrong)]->Press();
    engine.Step();
    EXPECT_EQ(Count("No"), 1);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_THAT(played[0], ::testing::MatchesRegex("result-[345]")) << "a failure line";
    EXPECT_EQ(g.phase(), Animales::Phase::Answering) << "another try at once";

    g.Buttons[static_cast<std::size_t>(g.CorrectCardIdx)]->Press();
    g.Buttons[static_cast<std::size_t>(g.CorrectCardIdx)]->Press();  // a second tap on the right card
    EXPECT_THAT(played[1], ::testing::MatchesRegex("result-[012]")) << "a success line";
    EXPECT_EQ(played.size(), 2u) << "the second tap is not an answer";
    EXPECT_EQ(Count("Yes"), 1);
    EXPECT_EQ(g.phase(), Animales::Phase::Cheering);
    ASSERT_TRUE(RunUntil([&] { return g.phase() == Animales::Phase::ShowingAnimal; }));
    EXPECT_EQ(Count("PlayAnimal"), 2) << "one new game after the cheering";
    ASSERT_TRUE(Answering());
    // The 100 further frames give the second tap time to show itself: had it also counted, another
    // new game could have followed.
    RunUntil([&] { return false; }, 100);
    EXPECT_EQ(Count("PlayAnimal"), 2);
}

TEST_F(AnimalesTest, ReplayClosesTheCardsAndDealsAgainAfterTheImitation) {
    Animales& g = Game();
    g.NewGame();
    ASSERT_TRUE(Answering());
    RunUntil([&] { return false; }, 15);
    g.Replay();
    EXPECT_FALSE(Interactable());
    // No step lies between Replay and these checks: the cards close at once, not by a turn.
    EXPECT_NEAR(TurnOf("Back1"), 0.0f, 0.1f);
    EXPECT_NEAR(TurnOf("Face1"), 90.0f, 0.1f);
    // Calls the handler directly, past the locked button, so it is the game's phase that has to
    // refuse the answer.
    g.CardClicked(g.CorrectCardIdx);
    EXPECT_EQ(Count("Yes"), 0) << "no answer while the animal is shown";
    ASSERT_TRUE(Answering());
    EXPECT_TRUE(Interactable());
}

TEST_F(AnimalesTest, LeavingTheModeLeavesNoGameWaiting) {
    Animales& g = Game();
    g.NewGame();
    g.gameObject().SetActive(false);
    RunUntil([&] { return false; }, 50);
    EXPECT_EQ(g.phase(), Animales::Phase::Idle);
    // A listener left behind could still deal for a hidden game when an imitation ends.
    EXPECT_EQ(ctrl->AnimalPlayEnded.ListenerCount(), 0);
}

// Replay asks the open question again, and nothing else: before any game, during the imitation and
// during the cheering it is not taken, and the next game's cards come only after its imitation.
TEST_F(AnimalesTest, ReplayIsTakenOnlyWhileTheChildAnswers) {
    EachPoint({Point::NoGameYet, Point::Imitation, Point::Cheering}, [&](Animales& g) {
        const Animales::Phase phase = g.phase();
        const int imitations = Count("PlayAnimal");
        played.clear();
        g.Replay();
        EXPECT_EQ(g.phase(), phase);
        EXPECT_EQ(Count("PlayAnimal"), imitations);
        EXPECT_THAT(played, ::testing::IsEmpty()) << "no call";
        RunUntil([&] { return false; }, 150);
        // Pairs each deal with the latest imitation begun at or before it. With imitations at 0.5
        // and 3.0 and a deal at 4.1 the gap is 1.1 s; it may not be under 1 s, the length of the
        // Animal state. The 1e-9 allows for rounding.
        for (double dealt : triggers->dealtAt) {
            double imitated = -1;
            for (double t : triggers->imitatedAt)
                if (t <= dealt) imitated = t;
            EXPECT_GE(dealt - imitated, 1.0 - 1e-9) << "dealt at " << dealt << ", after the imitation";
        }
        triggers->dealtAt.clear();
        triggers->imitatedAt.clear();
    });
}

TEST_F(AnimalesTest, ReplayWhileTheCardsTurnOverKeepsThemClosedThroughTheImitation) {
    Animales& g = Game();
    g.NewGame();
    ASSERT_TRUE(Answering());
    engine.RunFrames(2);  // the backs are turning away
    // Comes in the middle of the backs' turn. If that turn ran on, its completion would start the
    // faces and open the cards during the imitation.
    g.Replay();
    // Checked in every frame, since a card that opened and shut again would not show at the end.
    while (g.phase() == Animales::Phase::ShowingAnimal) {
        for (int card = 0; card < 3; ++card) {
            ASSERT_NEAR(TurnOf(Numbered("Back", card)), 0.0f, 0.1f) << "at " << engine.time().time;
            ASSERT_NEAR(TurnOf(Numbered("Face", card)), 90.0f, 0.1f) << "at " << engine.time().time;
        }
        engine.Step();
    }
    EXPECT_EQ(g.phase(), Animales::Phase::Answering);
    RunUntil([&] { return false; }, 12);
    EXPECT_NEAR(TurnOf("Face0"), 0.0f, 0.5f) << "dealt again, the cards open";
}

// Wherever the game was when the mode was left, nothing of it follows: the cards' slide ending
// late starts no game, no awaited deal comes, no call sounds.
TEST_F(AnimalesTest, LeavingTheModeDropsTheGameWhereverItWas) {
    // No game yet: the cards were still sliding in.
    EachPoint({Point::NoGameYet, Point::Imitation, Point::Answer, Point::Cheering}, [&](Animales& g) {
        ctrl->SetUIMode(UIModes::UIMODE_DEFAULT);
        g.ModeChanged(UIModes::UIMODE_DEFAULT);
        played.clear();
        const std::size_t dealt = triggers->dealtAt.size();
        const int imitations = Count("PlayAnimal");
        g.NewGame();  // the slide in ends after the mode was left
        RunUntil([&] { return false; }, 150);
        EXPECT_EQ(g.phase(), Animales::Phase::Idle);
        EXPECT_EQ(ctrl->AnimalPlayEnded.ListenerCount(), 0);
        EXPECT_EQ(triggers->dealtAt.size(), dealt) << "no hidden deal";
        EXPECT_EQ(Count("PlayAnimal"), imitations);
        EXPECT_THAT(played, ::testing::IsEmpty()) << "no call in the next mode";
    });
}

TEST_F(AnimalesTest, TooFewAnimalsOrCardsIsAConfigurationErrorAndNoGame) {
    Animales& g = Game(2);
    Log::Capture log;
    g.NewGame();
    EXPECT_EQ(g.AnimalIndex, -1);
    EXPECT_EQ(Count("PlayAnimal"), 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.texts()[0], HasSubstr("2 animals, the game needs at least 3"));

    // Three animals are enough, so the second refusal can only come from the cards, where one
    // button is now missing.
    g.AnimalsImg.push_back(std::make_shared<const Sprite>(Sprite{"a2"}));
    g.Buttons.pop_back();
    g.NewGame();
    EXPECT_EQ(Count("PlayAnimal"), 0);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_THAT(log.texts()[1], HasSubstr("3 cards, 2 buttons"));
}

}  // namespace
}  // namespace tuvik
