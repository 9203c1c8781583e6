#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <typeinfo>

#include "platform/audio/AudioSource.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "tweens/AudioVolumenTween.h"
#include "tweens/TweenFixture.h"
#include "tweens/UIAlphaTween.h"
#include "tweens/UIColorTween.h"
#include "tweens/UISpriteTween.h"
#include "tweens/UIUVPositionTween.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class GraphicTweens : public test::TweenTest {
protected:
    void HearCalls() { TweenComponent::Called.AddListener(heard, &test::Heard::OnCall); }
};

TEST_F(GraphicTweens, AnAlphaKeepsNoSideAndItsStopLetsTheAutomaticStartPlayAgain) {
    auto& group = panel.AddComponent<CanvasGroup>();
    group.alpha = 0.3f;
    auto& tween = Add<UIAlphaTween>([](UIAlphaTween& t) {
        t.AutoStart = true;
        t.From = 1;
        t.To = 0;
        t.Duration = pass;
    });
    heard->Hear(tween.OnStart, tween.OnCompleted, &tween.OnReverseStart, &tween.OnReverseCompleted);
    HearCalls();
    engine.RunFrames(3);
    EXPECT_NEAR(group.alpha, 1 - Along(2), 1e-5f) << "from From, put there by the first run";
    tween.Stop();
    const float stopped = group.alpha;
    EXPECT_EQ(TweenSystem::Of(engine).Count(panel), 0);
    EXPECT_EQ(group.alpha, stopped);
    engine.RunFrames(6);
    EXPECT_EQ(group.alpha, 0) << "played again by the automatic start";

    tween.ReverseTween();
    engine.RunFrames(6);
    EXPECT_EQ(group.alpha, 1);
    tween.ReverseTween();  // whatever the side, as often as called
    engine.RunFrames(2);
    tween.PlayTween();
    tween.PlayTween();
    EXPECT_EQ(TweenSystem::Of(engine).Count(panel), 3) << "every call a pass of its own";
    engine.RunFrames(8);
    EXPECT_EQ(group.alpha, 0);
    EXPECT_THAT(heard->events, ElementsAre("1:start", "4:start", "9:completed", "10:reverse start",
                                           "15:reverse completed", "16:reverse start", "18:start", "18:start",
                                           "21:reverse completed", "23:completed", "23:completed"));
    EXPECT_THAT(heard->calls, ElementsAre("panel PlayTween()", "panel Stop()", "panel PlayTween()",
                                          "panel ReverseTween()", "panel ReverseTween()", "panel PlayTween()",
                                          "panel PlayTween()"));
    group.alpha = 0.6f;
    tween.SetTo();
    EXPECT_EQ(tween.To, 0.6f);
}

TEST_F(GraphicTweens, AColourFadesAnyGraphicOutAndBackInBetweenItsSides) {
    auto& text = panel.AddComponent<Text>();
    auto& tween = Add<UIColorTween>([](UIColorTween& t) {
        t.From = {1, 1, 1, 1};
        t.To = {1, 1, 1, 0};
        t.Duration = pass;
    });
    heard->Hear(tween.OnStart, tween.OnCompleted, &tween.OnStartReverse, &tween.OnCompletedReverse);
    text.color = {0, 0, 0, 1};
    engine.Step();
    EXPECT_EQ(text.color, glm::vec4(1, 1, 1, 1)) << "its first run";
    tween.ReverseTween();  // not played in: nothing
    tween.PlayTween();
    engine.RunFrames(3);
    EXPECT_EQ(text.color, glm::vec4(1, 1, 1, 1 - Along(2))) << "only the channel that changes moves";
    tween.PlayTween();  // played in already: nothing
    engine.RunFrames(4);
    EXPECT_EQ(text.color, glm::vec4(1, 1, 1, 0));
    tween.ReverseTween();
    engine.RunFrames(6);
    EXPECT_EQ(text.color, glm::vec4(1, 1, 1, 1));
    tween.ToggleTween();
    engine.RunFrames(6);
    EXPECT_EQ(text.color, glm::vec4(1, 1, 1, 0));
    EXPECT_THAT(heard->events, ElementsAre("2:start", "7:completed", "9:reverse start", "14:reverse completed",
                                           "15:start", "20:completed"));
    tween.SetEnabled(false);
    tween.SetEnabled(true);
    EXPECT_FALSE(tween.Played) << "an enable clears the side";
}

class SpriteTween : public test::TweenTest {
protected:
    // Opens the update, to hand it values no linear pass makes.
    struct Open : UISpriteTween {
        using UISpriteTween::Write;
    };
    void SetUp() override {
        TweenTest::SetUp();
        image = &panel.AddComponent<Image>();
        for (const char* name : {"s0", "s1", "s2", "s3"})
            sprites.push_back(std::make_shared<const Sprite>(Sprite{name}));
    }
    Open& Book(std::vector<std::shared_ptr<const Sprite>> list, LoopType loop = LoopType::None) {
        auto& tween = Add<Open>([&](Open& t) {
            t.ImageSpriteList = std::move(list);
            t.Duration = 0.98f;  // 24.5 frames: no frame falls on the end of a step
            t.Loop = loop;
        });
        heard->Hear(tween.OnStart, tween.OnCompleted, &tween.OnStartReverse, &tween.OnCompletedReverse);
        return tween;
    }
    std::string shown() const { return image->sprite() ? image->sprite()->name : "none"; }

    Image* image = nullptr;
    std::vector<std::shared_ptr<const Sprite>> sprites;
};

TEST_F(SpriteTween, EachSpriteShowsForItsShareOfThePassAndTheLastStays) {
    auto& tween = Book(sprites);
    static_cast<TimedTween&>(tween).Ease = EaseInBack;  // set behind its back: still linear
    engine.Step();
    EXPECT_EQ(shown(), "s0") << "its first run";
    tween.PlayTween();
    // Sprite i while 4 x 0.04 k / 0.98, k frames in, has i as its whole part: 0.245 s each.
    const int firstFrames[] = {0, 7, 13, 19};
    for (int k = 0; k <= 25; ++k) {
        engine.Step();
        const int expected = static_cast<int>(std::upper_bound(std::begin(firstFrames), std::end(firstFrames), k) -
                                              std::begin(firstFrames)) - 1;
        EXPECT_EQ(shown(), sprites[expected]->name) << k << " frames in";
    }
    EXPECT_THAT(heard->events, ElementsAre("2:start", "27:completed"));
    tween.ReverseTween();
    engine.RunFrames(13);
    EXPECT_EQ(shown(), "s2");
    engine.RunFrames(13);
    EXPECT_EQ(shown(), "s0") << "the reverse pass ends on the first";
    tween.ToggleTween();
    engine.RunFrames(13);
    EXPECT_EQ(shown(), "s1");
    tween.SetEnabled(false);
    EXPECT_EQ(shown(), "s0") << "a disable shows the first again";
    EXPECT_FALSE(tween.Played);
    EXPECT_EQ(TweenSystem::Of(engine).Count(panel), 0);
}

TEST_F(SpriteTween, ALoopedFlipBookRunsWithoutEndRaisingItsEventsAtEveryPass) {
    auto& tween = Book({sprites[0], sprites[1]}, LoopType::Loop);
    tween.PlayTween();
    engine.RunFrames(64);
    EXPECT_THAT(heard->events, ElementsAre("1:start", "26:start", "26:completed", "51:start", "51:completed"));
    EXPECT_EQ(shown(), "s1");
}

TEST_F(SpriteTween, WithNoSpritesItShowsAndChangesNothingAndItsPassesStillRaiseTheirEvents) {
    image->SetSprite(sprites[2]);
    auto& tween = Book({});
    engine.Step();
    tween.PlayTween();
    engine.RunFrames(26);
    tween.ReverseTween();
    engine.RunFrames(26);
    tween.SetEnabled(false);
    EXPECT_EQ(shown(), "s2");
    EXPECT_THAT(heard->events, ElementsAre("2:start", "27:completed", "28:reverse start", "53:reverse completed"));
}

TEST_F(SpriteTween, AValueThatIsNoStepChangesNothing) {
    auto& tween = Book(sprites);
    engine.Step();
    struct Case {
        float value;
        const char* shown;
    };
    const Case cases[] = {
        {2.999f, "s2"},
        {-0.5f, "s2"},
        {4, "s2"},  // the end of a pass: the last step stays
        {4.5f, "s2"},
        {std::numeric_limits<float>::quiet_NaN(), "s2"},
        {std::numeric_limits<float>::infinity(), "s2"},
        {-std::numeric_limits<float>::infinity(), "s2"},
        {3.5f, "s3"},
        {0, "s0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        tween.Write(c.value);
        EXPECT_EQ(shown(), c.shown);
    }
}

TEST_F(GraphicTweens, AUVWindowScrollsWithoutEndKeepingItsSizeAndKnowsWhetherItPlays) {
    auto& raw = panel.AddComponent<RawImage>();
    raw.uvRect = {0.2f, 0.3f, 0.5f, 0.25f};
    auto& tween = Add<UIUVPositionTween>([](UIUVPositionTween& t) {
        t.AutoStart = true;
        t.FromXY = {0, 0};
        t.ToXY = {1, 0};
        t.Duration = pass;
        t.Loop = LoopType::Loop;
    });
    heard->Hear(tween.OnStart, tween.OnCompleted, &tween.OnStartReverse, &tween.OnCompletedReverse);
    EXPECT_EQ(raw.uvRect, glm::vec4(0, 0, 0.5f, 0.25f)) << "the enable, before the first run, moves the window";
    engine.RunFrames(3);
    EXPECT_NEAR(raw.uvRect.x, Along(2), 1e-5f);
    EXPECT_TRUE(tween.IsPlaying());
    tween.Pause();
    engine.RunFrames(3);
    EXPECT_NEAR(raw.uvRect.x, Along(2), 1e-5f) << "frozen";
    EXPECT_FALSE(tween.IsPlaying());
    tween.Resume();
    engine.Step();
    EXPECT_NEAR(raw.uvRect.x, Along(3), 1e-5f) << "on from there";
    tween.Stop();
    EXPECT_TRUE(tween.IsPlaying()) << "a stop leaves it";

    tween.PlayTween(true);
    engine.RunFrames(13);
    EXPECT_NEAR(raw.uvRect.x, Along(2), 1e-5f) << "into its third pass";
    EXPECT_EQ(raw.uvRect.z, 0.5f);
    EXPECT_EQ(raw.uvRect.w, 0.25f);
    EXPECT_THAT(heard->events, ElementsAre("1:start", "8:start", "13:start", "13:completed", "18:start",
                                           "18:completed"))
        << "a start at every pass";
    tween.ResetPositions();
    EXPECT_EQ(raw.uvRect, glm::vec4(0, 0, 0.5f, 0.25f));
    EXPECT_FALSE(tween.Played);
    tween.ToggleTween();
    EXPECT_TRUE(tween.Played) << "out, so the toggle plays forward";
}

TEST_F(GraphicTweens, AVolumeFadesBetweenItsSidesAndItsResetStopsAndPutsItAtFromAtOnce) {
    auto* source = &panel.AddComponent<AudioSource>();
    source->volume = 0.5f;
    auto& tween = Add<AudioVolumenTween>([](AudioVolumenTween& t) { t.Duration = pass; });
    heard->Hear(tween.OnStart, tween.OnCompleted, &tween.OnReverseStart, &tween.OnReverseCompleted);
    HearCalls();
    engine.Step();
    EXPECT_EQ(source->volume, 0) << "its first run puts it at From";
    tween.ReverseTween(false);  // never played: nothing
    engine.RunFrames(6);
    EXPECT_THAT(heard->events, IsEmpty());
    tween.ReverseTween(true);  // forced: from To down to From all the same
    engine.RunFrames(3);
    EXPECT_NEAR(source->volume, 1 - Along(2), 1e-5f);
    engine.RunFrames(3);
    EXPECT_EQ(source->volume, 0);

    tween.ToggleTween();
    engine.RunFrames(3);
    tween.Reset();
    EXPECT_EQ(source->volume, 0) << "at From at once";
    EXPECT_FALSE(tween.Played);
    engine.RunFrames(6);
    EXPECT_EQ(source->volume, 0) << "the fade stopped";
    EXPECT_THAT(heard->events, ElementsAre("8:reverse start", "13:reverse completed", "14:start"));

    engine.Destroy(*source);  // Reset finds the source the object has now
    engine.Step();
    source = &panel.AddComponent<AudioSource>();
    tween.From = 0.25f;
    tween.Reset();
    EXPECT_EQ(source->volume, 0.25f);
    EXPECT_THAT(heard->calls, ElementsAre("panel ReverseTween(false)", "panel ReverseTween(true)",
                                          "panel ToggleTween()", "panel Reset()", "panel Reset()"));
}

// The target found is held only while it lives: once it is destroyed, the running pass writes
// nothing, and a new one put on the object is found and written.
TEST_F(GraphicTweens, ATargetDestroyedMidPassIsLookedUpAgainAndItsSuccessorWritten) {
    auto& first = panel.AddComponent<CanvasGroup>();
    Add<UIAlphaTween>([](UIAlphaTween& t) {
        t.AutoStart = true;
        t.From = 0;
        t.To = 1;
        t.Duration = pass;
    });
    engine.RunFrames(2);
    EXPECT_NEAR(first.alpha, Along(1), 1e-5f);
    engine.Destroy(first);
    engine.Step();
    engine.Step();  // with no group at all
    auto& second = panel.AddComponent<CanvasGroup>();
    engine.Step();
    EXPECT_NEAR(second.alpha, Along(4), 1e-5f);
}

// Every member on an object without its target: nothing breaks, and the events of a pass come
// as they would.
TEST_F(GraphicTweens, WithoutTheirTargetTheUpdatesDoNothingAndTheEventsStillCome) {
    const auto run = [&](TimedTween& tween, const std::function<void()>& play) {
        SCOPED_TRACE(typeid(tween).name());
        heard->events.clear();
        heard->Hear(tween.OnStart, tween.OnCompleted);
        tween.Duration = pass;
        engine.Step();
        play();
        engine.RunFrames(6);
        EXPECT_THAT(heard->events, ElementsAre(::testing::EndsWith(":start"), ::testing::EndsWith(":completed")));
        tween.SetEnabled(false);
        engine.Destroy(tween);
        engine.Step();
    };
    auto& alpha = Add<UIAlphaTween>({});
    run(alpha, [&] {
        alpha.SetFrom();
        alpha.PlayTween();
    });
    auto& colour = Add<UIColorTween>({});
    run(colour, [&] { colour.PlayTween(); });
    auto& sprite = Add<UISpriteTween>([](UISpriteTween& t) { t.ImageSpriteList = {std::make_shared<const Sprite>()}; });
    run(sprite, [&] { sprite.PlayTween(); });
    auto& uv = Add<UIUVPositionTween>({});
    run(uv, [&] {
        uv.SetFrom();
        uv.PlayTween(false);
    });
    auto& volume = Add<AudioVolumenTween>({});
    run(volume, [&] {
        volume.Reset();
        volume.PlayTween(false);
    });
}

}  // namespace
}  // namespace tuvik
