// His mouth following the loudness of the playback, through the face drive into the mouth's weight.
#include "character/RepeatMouth.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/render/MeshRenderer.h"
#include "sprites/AnimatedBlendShape.h"
#include "support/EngineFixture.h"
#include "support/Rooms.h"

namespace tuvik {
namespace {

constexpr int kRate = 11025;

// As the scene joins them: the mouth before the drive's reader, which takes the drive's x into
// blend shape 0 every frame.
class RepeatMouthTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto& tuvik = scene.CreateObject("Tuvik");
        source = &tuvik.AddComponent<AudioSource>();
        tuvik.AddComponent<RepeatMouth>({.settings = [&](RepeatMouth& m) {
            m.source = Ref<AudioSource>(*source);
            m.faceDrive = Ref<GameObject>(drive);
        }});
        auto mesh = std::make_shared<Mesh>();
        mesh->positions.assign(3, glm::vec3(0));
        mesh->blendShapes.resize(1);
        auto& body = scene.CreateObject("Body", &tuvik);
        renderer = &body.AddComponent<SkinnedMeshRenderer>();
        renderer->mesh = mesh;
        body.AddComponent<AnimatedBlendShape>({.settings = [&](AnimatedBlendShape& b) {
            b.frameRate = 0;
            b.jointGameObj = Ref<GameObject>(drive);
        }});
    }

    // Plays `samples` at the repeat's pitch from the next frame on.
    void Play(std::vector<float> samples) {
        source->SetClip(std::make_shared<AudioClip>("said", 1, kRate, std::move(samples)));
        source->pitch = kPitch;
        source->Play();
    }
    // Where the audio of the frame about to be stepped begins, in seconds of output.
    double AudioStart() const { return engine.time().time; }
    float mouth() const { return renderer->GetBlendShapeWeight(0); }

    static constexpr float kPitch = 1.4f;
    GameObject& drive = scene.CreateObject("FaceDrive");
    AudioSource* source = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
};

std::vector<float> Silence(double seconds) { return std::vector<float>(static_cast<std::size_t>(seconds * kRate)); }

// Half a second of silence, half a second of a loud tone, then silence, played 1.4 times as fast:
// the tone sounds from 0.357 s to 0.714 s of the output. The mouth, open as a clip left it, shuts at
// once, opens within a frame of the tone, stays wide through it, and shuts within a few frames of
// its end.
TEST_F(RepeatMouthTest, OpensWithALoudStretchAndShutsInSilence) {
    drive.transform().localScale.x = 0.6f;
    engine.Step();
    ASSERT_FLOAT_EQ(mouth(), 60) << "no playback: the clip's mouth stands";
    std::vector<float> said = Silence(0.5);
    const auto tone = test::Tone(220, 0.5, 0.5f, kRate);
    said.insert(said.end(), tone.begin(), tone.end());
    const auto after = Silence(0.7);
    said.insert(said.end(), after.begin(), after.end());
    Play(said);
    const double toneFrom = 0.5 / kPitch, toneTo = 1.0 / kPitch, frame = 1.0 / engine.fps();
    std::optional<double> opened, shut;
    const double start = AudioStart();
    while (source->isPlaying()) {
        const double at = AudioStart() - start;
        engine.Step();
        if (at < toneFrom - RepeatMouth::kWindowSeconds) {
            EXPECT_LT(mouth(), 1) << "silence at " << at << " s";
        }
        if (at > toneFrom + 2 * frame && at < toneTo - 2 * frame) {
            EXPECT_GT(mouth(), 90) << "the tone at " << at << " s";
        }
        if (at > toneTo + 0.25) {
            EXPECT_LT(mouth(), 3) << "silence at " << at << " s";
        }
        if (!opened && mouth() > 50) opened = at;
        if (opened && !shut && at > toneFrom && mouth() < 10) shut = at;
        ASSERT_LT(at, 2.0) << "the playback never ends";
    }
    ASSERT_TRUE(opened && shut);
    EXPECT_NEAR(*opened, toneFrom, frame);
    EXPECT_GT(*shut, toneTo - frame);
    EXPECT_LT(*shut, toneTo + 0.25);
    drive.transform().localScale.x = 0.3f;
    engine.Step();
    EXPECT_FLOAT_EQ(mouth(), 30) << "the playback over, the clip's mouth is back";
}

// The steady opening for a voice of each loudness: under the floor (a room's hiss) stays shut, a
// quiet voice opens partly, a loud one wide, and a clipped one no wider.
TEST_F(RepeatMouthTest, OpensByLoudnessBetweenTheFloorAndWide) {
    struct Case {
        float amplitude;
        float least, most;  // the weight held
    };
    for (const Case& c : {Case{0.008f, 0, 0}, Case{0.05f, 40, 65}, Case{0.3f, 100, 100}, Case{4.0f, 100, 100}}) {
        Play(test::Tone(220, 2.0, c.amplitude, kRate));
        engine.RunFrames(10);
        EXPECT_GE(mouth(), c.least - 1e-3) << c.amplitude;
        EXPECT_LE(mouth(), c.most + 1e-3) << c.amplitude;
        source->Stop();
        engine.Step();
    }
}

}  // namespace
}  // namespace tuvik
