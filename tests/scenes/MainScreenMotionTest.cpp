// The main screen's moving pictures as the main scene builds them: what each shows, frame by frame,
// as the child plays, and the tween calls behind it.
#include "scenes/MainScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <string>
#include <vector>

#include "activities/Animales.h"
#include "activities/Piano.h"
#include "activities/SongData.h"
#include "ads/SAdsManager.h"
#include "platform/ads/ScriptedAdSdk.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RoomCapture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/permissions/ScriptedPermissions.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprites.h"
#include "scenes/MainScene.h"
#include "startup/SGamePackageSave.h"
#include "startup/SPermanetVariables.h"
#include "support/EngineFixture.h"
#include "support/Rooms.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "tweens/TweenComponent.h"
#include "tweens/TweenFixture.h"
#include "voice/TalkListen.h"

namespace tuvik {
namespace {

class MainScreenMotion : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SPermanetVariables::isMicrophonePermitted = true;
        AudioSystem::Install(engine, Room());
        AdSdk::Install(engine, std::make_unique<ScriptedAdSdk>(AdScript::WithMode(AdMode::None)));
        Permissions::Install(engine, std::make_unique<ScriptedPermissions>(PermissionMode::Granted));
        SGamePackageSave::GetInstance();
        scene.CreateObject("SAdsManager").AddComponent<SAdsManager>();
        RegisterMainSceneBehaviours();
        built = BuildMainScene(scene, *PrepareMainScene());
        heard = &scene.CreateObject("Heard").AddComponent<test::Heard>();
        TweenComponent::Called.AddListener(heard, &test::Heard::OnCall);
        engine.RunFrames(2);
    }

    // How many of the tween calls heard since the last look are `call`, its arguments written in:
    // "Object PlayTween(1)".
    int Heard(const std::string& call) {
        const auto n = std::count(heard->calls.begin(), heard->calls.end(), call);
        heard->calls.clear();
        return static_cast<int>(n);
    }
    void Pick(const char* toggle) {
        scene.Find(toggle)->GetComponent<Toggle>()->Press();
        engine.RunFrames(1);
    }
    // The sprite's name the image of `object` shows, "sprites/menu/" left off.
    std::string Shows(const char* object) const {
        const Image* image = scene.Find(object)->GetComponent<Image>();
        const auto sprite = image ? image->sprite() : nullptr;
        return sprite ? std::string(sprite->name).substr(std::string("sprites/menu/").size()) : "";
    }

    virtual std::unique_ptr<RoomCapture> Room() { return RoomCapture::Silence(engine.fps()); }
    // Runs until the cards are dealt, then picks the right one.
    void WinAGame() {
        Animales& game = *built.screen.cards;
        for (int frame = 0; frame < 20 * engine.fps() && game.phase() != Animales::Phase::Answering; ++frame)
            engine.Step();
        ASSERT_EQ(game.phase(), Animales::Phase::Answering);
        game.Buttons[static_cast<std::size_t>(game.CorrectCardIdx)]->Press();
        engine.Step();
    }
    glm::vec3 ScaleOf(const char* object) const { return scene.Find(object)->transform().localScale; }

    test::TempDir data;
    test::ScopedEnv dataDir{"TUVIK_DATA_DIR", data.path().string()};
    MainScene built;
    test::Heard* heard = nullptr;
};

// Off, the instruments toggle shows its own picture and the five instruments, a second each, over
// and over; on, its own picture for on; off again, the round once more from the start.
TEST_F(MainScreenMotion, TheInstrumentsToggleShowsEachInstrumentWhileAnotherModeIsOn) {
    EXPECT_EQ(Heard("Menu-instruments PlayTween()"), 1);
    // The pictures shown over `seconds`, each once for as long as it stays up.
    const auto sequence = [&](int seconds) {
        std::vector<std::string> shown;
        for (int frame = 0; frame < seconds * engine.fps(); ++frame) {
            engine.Step();
            if (shown.empty() || shown.back() != Shows("Menu-instruments")) shown.push_back(Shows("Menu-instruments"));
        }
        return shown;
    };
    const std::vector<std::string> round = {"mode-instruments", "mode-piano", "mode-trumpet", "mode-cymbals",
                                            "mode-guitar", "mode-drum"};
    std::vector<std::string> twice = round;
    twice.insert(twice.end(), round.begin(), round.end());
    EXPECT_EQ(sequence(12), twice) << "two rounds in twelve seconds";

    Pick("Menu-instruments");
    EXPECT_EQ(sequence(3), std::vector<std::string>{"mode-instruments-on"});
    Pick("Menu-home");
    const std::vector<std::string> again = sequence(3);
    ASSERT_GE(again.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(again.begin(), again.begin() + 3),
              std::vector<std::string>(round.begin(), round.begin() + 3));
}

// The dance on rocks about its middle, a few degrees each way, while he dances it; picking another
// stands it upright and rocks that one, and leaving the dances stands every one upright.
TEST_F(MainScreenMotion, TheDanceOnRocksWhileHeDancesIt) {
    const auto tilt = [&](const char* dance) {
        const float z = EulerAngles(scene.Find(dance)->transform().localRotation).z;
        return z > 180.0f ? z - 360.0f : z;
    };
    // The least and the most tilt of `dance` over two seconds, and whether the others stood upright.
    const auto rocking = [&](const char* dance) {
        float least = 0, most = 0;
        bool othersUpright = true;
        for (int frame = 0; frame < 2 * engine.fps(); ++frame) {
            engine.Step();
            least = std::min(least, tilt(dance));
            most = std::max(most, tilt(dance));
            for (const char* other : {"Dance0", "Dance1", "Dance2", "Dance3"})
                if (std::string(other) != dance) othersUpright = othersUpright && std::abs(tilt(other)) < 1e-3f;
        }
        EXPECT_TRUE(othersUpright) << dance;
        return std::pair(least, most);
    };
    Pick("Menu-dances");
    engine.RunFrames(3 * engine.fps());  // he puts nothing down: home to the dances
    auto [least, most] = rocking("Dance0");
    EXPECT_LT(least, -8.0f);
    EXPECT_GT(most, 8.0f);
    EXPECT_GE(least, -10.0f);
    EXPECT_LE(most, 10.0f);
    EXPECT_EQ(Heard("Dance0 PlayTween()"), 1);

    Pick("Dance2");
    std::tie(least, most) = rocking("Dance2");
    EXPECT_LT(least, -8.0f);
    EXPECT_GT(most, 8.0f);

    Pick("Menu-home");
    engine.RunFrames(2);
    for (const char* dance : {"Dance0", "Dance1", "Dance2", "Dance3"}) EXPECT_NEAR(tilt(dance), 0.0f, 1e-3f) << dance;
    EXPECT_EQ(Heard("Dance2 PlayTween()"), 1) << "one start, none again";
}

// Once a game is won the replay button pulses gently, both ways alike, until it is pressed or the
// animals are left; it stands at its own size before and after.
TEST_F(MainScreenMotion, TheReplayButtonPulsesFromAWinUntilPressedOrTheModeIsLeft) {
    // The least and the most width of the button over two seconds, its height checked to match.
    const auto pulse = [&] {
        float least = 10, most = 0;
        for (int frame = 0; frame < 2 * engine.fps(); ++frame) {
            engine.Step();
            const glm::vec3 scale = ScaleOf("Replay");
            EXPECT_FLOAT_EQ(scale.x, scale.y);
            least = std::min(least, scale.x);
            most = std::max(most, scale.x);
        }
        return std::pair(least, most);
    };
    Pick("Menu-animals");
    EXPECT_EQ(pulse(), std::pair(1.0f, 1.0f)) << "still while the first game is asked";
    WinAGame();
    const auto [least, most] = pulse();
    EXPECT_NEAR(least, 1.0f, 0.01f);
    EXPECT_GT(most, 1.07f);
    EXPECT_LE(most, 1.08f + 1e-4f);
    EXPECT_EQ(Heard("Replay PlayTween()"), 1);

    scene.Find("Replay")->GetComponent<Button>()->Press();
    EXPECT_EQ(pulse(), std::pair(1.0f, 1.0f)) << "pressed";
    WinAGame();
    engine.RunFrames(engine.fps() / 3);
    EXPECT_GT(ScaleOf("Replay").x, 1.0f);
    Pick("Menu-home");
    EXPECT_EQ(pulse(), std::pair(1.0f, 1.0f)) << "the mode left";
}

// Each right answer fills the star bar by a third, over half a second, the full stars shown as far
// as it has got; the third bursts the sparkles over it and empties it. Stars won stay won while the
// child plays elsewhere.
TEST_F(MainScreenMotion, EachRightAnswerFillsAStarAndTheThirdBurstsTheSparkles) {
    const Slider& stars = *scene.Find("Stars")->GetComponent<Slider>();
    const RawImage& fill = *scene.Find("StarsFill")->GetComponent<RawImage>();
    const SpriteFrame* full = Sprites::Find("sprites/menu/stars-full");
    ASSERT_NE(full, nullptr);
    // How much of the full stars the fill shows, as a fraction of the bar.
    const auto shown = [&] {
        EXPECT_EQ(fill.texture, full->texture);
        EXPECT_FLOAT_EQ(fill.uvRect.x, full->uvMin.x);
        return fill.uvRect.z / (full->uvMax.x - full->uvMin.x);
    };
    const auto sparkling = [&] { return scene.Find("StarSparkles")->activeSelf(); };
    // A win, and the bar a quarter and a whole second after it.
    const auto win = [&](float before, float after) {
        WinAGame();
        EXPECT_NEAR(stars.value(), before, 0.05f);
        engine.RunFrames(engine.fps() / 4);
        EXPECT_GT(stars.value(), before + 0.05f) << "on its way";
        EXPECT_LT(stars.value(), after - 0.05f) << "on its way";
        EXPECT_NEAR(shown(), stars.value(), 1e-4f);
        engine.RunFrames(engine.fps() * 3 / 4);
    };
    Pick("Menu-animals");
    win(0, 1.0f / 3);
    EXPECT_NEAR(stars.value(), 1.0f / 3, 1e-4f);
    EXPECT_NEAR(shown(), 1.0f / 3, 1e-4f);
    EXPECT_FALSE(sparkling());

    Pick("Menu-dances");
    engine.RunFrames(2 * engine.fps());
    Pick("Menu-animals");
    win(1.0f / 3, 2.0f / 3);
    EXPECT_NEAR(stars.value(), 2.0f / 3, 1e-4f) << "the star won before is still there";
    EXPECT_FALSE(sparkling());

    WinAGame();
    bool burst = false;
    for (int frame = 0; frame < engine.fps() && !burst; ++frame) {
        engine.Step();
        burst = sparkling();
    }
    EXPECT_TRUE(burst);
    EXPECT_EQ(stars.value(), 0.0f) << "emptied as the sparkles burst";
    EXPECT_EQ(shown(), 0.0f);
    win(0, 1.0f / 3);
    EXPECT_NEAR(stars.value(), 1.0f / 3, 1e-4f) << "the next three begin";
}

// While a song plays itself the bar over the keys fills over the song's length, from empty at each
// round and at each new song, and hides when no song plays.
TEST_F(MainScreenMotion, TheSongBarFillsOverTheSongsLengthWhileItPlays) {
    GameObject& bar = *scene.Find("SongProgress");
    const Slider& progress = *bar.GetComponent<Slider>();
    const auto length = [&](int song) {
        return built.screen.piano->songs[static_cast<std::size_t>(song)]->KeyCommands.back().timeStamp / 120.0;
    };
    Pick("Menu-instruments");
    engine.RunFrames(4 * engine.fps());
    EXPECT_FALSE(bar.activeInHierarchy());
    Pick("Song0");
    ASSERT_TRUE(bar.activeInHierarchy());
    EXPECT_EQ(Heard("SongProgress PlayTween(1)"), 1);
    ASSERT_GT(length(0), 2.0);
    // Its value against the share of the song played, a frame either way, over most of a round.
    const auto follows = [&](int song) {
        const double begun = engine.time().time - engine.time().deltaTime;
        while (engine.time().time - begun < 0.95 * length(song)) {
            const double share = (engine.time().time - begun) / length(song);
            EXPECT_NEAR(progress.value(), share, 1.5 / (engine.fps() * length(song))) << "song " << song;
            engine.Step();
        }
    };
    follows(0);
    for (int frame = 0; frame < (0.05 * length(0) + 1) * engine.fps() && progress.value() > 0.5f; ++frame)
        engine.Step();
    EXPECT_LT(progress.value(), 0.1f) << "the next round starts it from empty";
    engine.RunFrames(engine.fps());

    Pick("Song2");
    EXPECT_LT(progress.value(), 0.1f) << "a new song starts it from empty";
    follows(2);
    Pick("Song2");
    EXPECT_FALSE(bar.activeInHierarchy()) << "no song plays";
    Pick("Song1");
    engine.RunFrames(engine.fps());
    Pick("Menu-home");
    EXPECT_FALSE(bar.activeInHierarchy()) << "leaving the instruments stops the song";
}

// A quiet room in which the child speaks loudly, then more softly, then stops.
class MainScreenVoice : public MainScreenMotion {
protected:
    static constexpr int kLoudFrom = 200, kSoftFrom = 250, kQuietFrom = 300;
    std::unique_ptr<RoomCapture> Room() override {
        std::vector<float> levels(25 * 30, 0.02f);
        std::fill(levels.begin() + kLoudFrom, levels.begin() + kSoftFrom, 0.9f);
        // Soft, and uneven from one frame to the next, as a voice is.
        for (int frame = kSoftFrom; frame < kQuietFrom; ++frame) levels[frame] = frame % 2 ? 0.35f : 0.5f;
        test::WriteWav(room.path() / "room.wav", test::FrameLevels(levels), TalkListen::kMicrophoneRate);
        return RoomCapture::FromWav(room.path() / "room.wav", engine.fps());
    }
    test::TempDir room;
};

// While he listens the microphone button comes in and shows the child's voice, three waves for the
// loud words and fewer for the soft ones, without flickering; when he stops it shows the plain
// microphone and goes again.
TEST_F(MainScreenVoice, TheMicrophoneButtonShowsTheVoiceWhileHeListens) {
    const RectTransform& button = *scene.Find("Microphone")->GetComponent<RectTransform>();
    ASSERT_EQ(engine.fps(), 25);
    std::vector<std::string> shown;  // each picture once for as long as it stays up
    std::string atLoudEnd, atSoftEnd;
    bool inWhileShown = true;
    int frame = engine.time().frameCount;
    for (; frame < kQuietFrom + 5 * engine.fps(); frame = engine.time().frameCount) {
        engine.Step();
        const std::string picture = Shows("Microphone");
        if (shown.empty() || shown.back() != picture) shown.push_back(picture);
        if (frame == kSoftFrom) atLoudEnd = picture;
        if (frame == kQuietFrom) atSoftEnd = picture;
        if (frame == kSoftFrom || frame == kQuietFrom) inWhileShown = inWhileShown && button.anchoredPosition.x > 50.0f;
    }
    EXPECT_EQ(atLoudEnd, "mic-level3");
    EXPECT_EQ(atSoftEnd, "mic-level1");
    EXPECT_TRUE(inWhileShown) << "the button is in while he listens";
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.front(), "mic-button");
    EXPECT_EQ(shown.back(), "mic-button") << "plain again when he stops";
    EXPECT_LE(shown.size(), 9u) << "no flicker: " << testing::PrintToString(shown);
    engine.RunFrames(engine.fps());
    EXPECT_LT(button.anchoredPosition.x, 0.0f) << "and gone again";
    EXPECT_GE(Heard("Microphone PlayTween(false)"), 1);
}

}  // namespace
}  // namespace tuvik
