// Tuvik as the main scene builds him: his face and eyes posed by his clips through the drive joints,
// and his mouth by his voice while it plays back.
#include "scenes/MainScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ads/SAdsManager.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RoomCapture.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "startup/SGamePackageSave.h"
#include "startup/SPermanetVariables.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {

class MainSceneTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SPermanetVariables::isMicrophonePermitted = true;
        AudioSystem::Install(engine, RoomCapture::Silence(engine.fps()));
        SGamePackageSave::GetInstance();
        scene.CreateObject("SAdsManager").AddComponent<SAdsManager>();
        RegisterMainSceneBehaviours();
        assets = PrepareMainScene();
        built = BuildMainScene(scene, *assets);
        engine.RunFrames(2);
        body = scene.Find("Body")->GetComponent<SkinnedMeshRenderer>();
        drive = scene.Find("FaceDrive");
    }

    std::shared_ptr<const MainSceneAssets> assets;
    MainScene built;
    SkinnedMeshRenderer* body = nullptr;
    GameObject* drive = nullptr;
};

// Every frame his mouth's weights are the face drive's scale as the clip posed it, which is the
// clip's own key at the state's time: no sample is skipped at the app's frame rate.
TEST_F(MainSceneTest, HisClipsPoseHisFaceThroughTheDrive) {
    ASSERT_NE(body, nullptr);
    ASSERT_NE(drive, nullptr);
    const AnimationClip* welcome = assets->tuvik.clips()->Find("welcome");
    ASSERT_NE(welcome, nullptr);
    const auto channel = std::find_if(welcome->channels.begin(), welcome->channels.end(), [](const auto& c) {
        return c.target == "FaceDrive" && c.path == AnimationPath::Scale;
    });
    ASSERT_NE(channel, welcome->channels.end());
    built.animator->Play("Welcome");
    engine.Step();
    float mostOpen = 0, mostSmile = 0;
    for (int frame = 0; frame < 2 * engine.fps(); ++frame) {
        const auto state = built.animator->GetCurrentAnimatorStateInfo(0);
        ASSERT_EQ(state.name, "Welcome");
        float key[3];
        channel->Sample(state.normalizedTime * state.length, key);
        const glm::vec3 posed = drive->transform().localScale;
        EXPECT_NEAR(posed.x, key[0], 1e-5) << frame;
        engine.Step();
        for (int shape = 0; shape < 3; ++shape)
            EXPECT_NEAR(body->GetBlendShapeWeight(shape), 100 * posed[shape], 1e-3) << "frame " << frame;
        mostOpen = std::max(mostOpen, body->GetBlendShapeWeight(0));
        mostSmile = std::max(mostSmile, body->GetBlendShapeWeight(1));
    }
    EXPECT_GT(mostOpen, 20) << "the welcome opens his mouth";
    EXPECT_GT(mostSmile, 60) << "and smiles";
}

// A clip picks his eyes' shape through the eye drive: the tickled giggle shuts them in happy arcs
// at its height, and they come back round as it ends.
TEST_F(MainSceneTest, AClipPicksTheShapeOfHisEyes) {
    ASSERT_NE(body, nullptr);
    const auto picture = [&](const std::string& shape) {
        for (const Material& m : assets->tuvik.materials())
            if (m.name == "Tuvik eyes: " + shape) return m.GetTexture("_BaseMap");
        return std::shared_ptr<const Texture>();
    };
    const auto shown = [&] {
        for (const auto& m : body->materials)
            if (m->name.starts_with("Tuvik eyes")) return m->GetTexture("_BaseMap");
        return std::shared_ptr<const Texture>();
    };
    const auto happy = picture("happy"), round = picture("round");
    ASSERT_TRUE(happy && round && happy != round);
    built.animator->Play("TorsoPlay0");
    std::vector<std::pair<double, bool>> happyAt;  // seconds into the giggle, whether happy
    for (int frame = 1; frame <= engine.fps() * 2; ++frame) {
        engine.Step();
        ASSERT_EQ(built.animator->GetCurrentAnimatorStateInfo(0).name, "TorsoPlay0");
        happyAt.emplace_back(static_cast<double>(frame) / engine.fps(), shown() == happy);
    }
    for (const auto& [at, isHappy] : happyAt) {
        if (at > 0.3 && at < 1.7) {
            EXPECT_TRUE(isHappy) << at << " s";
        }
        if (at < 0.1) {
            EXPECT_FALSE(isHappy) << at << " s";
        }
    }
    engine.RunFrames(engine.fps() / 2);
    EXPECT_EQ(shown(), round) << "back to round";
}

// His mouth in the repeat moves only with the voice he plays back: shut through a silent stretch,
// open through a loud one, and shut again once it has played, while the state goes on.
TEST_F(MainSceneTest, HisMouthInTheRepeatFollowsOnlyTheVoiceHePlaysBack) {
    ASSERT_NE(body, nullptr);
    auto* voice = scene.Find("Tuvik")->GetComponent<AudioSource>();
    built.animator->SetBool("Repeat", true);  // as the repeat's start sets it, else he leaves at once
    built.animator->Play("Repeat");
    constexpr int kRate = 11025, kHalf = kRate * 4 / 10;
    std::vector<float> said(2 * kHalf);
    for (int i = kHalf; i < 2 * kHalf; ++i) said[i] = 0.5f * static_cast<float>(std::sin(2 * 3.14159265 * 300 * i / kRate));
    voice->SetClip(std::make_shared<AudioClip>("said", 1, kRate, said));
    voice->Play();
    const double start = engine.time().time;
    float loud = 0;
    while (voice->isPlaying()) {
        engine.Step();
        ASSERT_EQ(built.animator->GetCurrentAnimatorStateInfo(0).name, "Repeat");
        const double at = engine.time().time - start;
        if (at < 0.3) {
            EXPECT_LT(body->GetBlendShapeWeight(0), 1) << "silence at " << at << " s";
        }
        if (at > 0.5) loud = std::max(loud, body->GetBlendShapeWeight(0));
    }
    EXPECT_GT(loud, 50);
    engine.RunFrames(engine.fps() / 4);  // the mouth's closing
    for (int frame = 0; frame < engine.fps() / 2; ++frame) {
        engine.Step();
        ASSERT_EQ(built.animator->GetCurrentAnimatorStateInfo(0).name, "Repeat");
        EXPECT_LT(body->GetBlendShapeWeight(0), 1) << "after the voice, frame " << frame;
    }
}

}  // namespace
}  // namespace tuvik
