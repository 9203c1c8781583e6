#include "voice/TalkListen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/CaptureBackend.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/RoomCapture.h"
#include "platform/core/Log.h"
#include "startup/SPermanetVariables.h"
#include "support/EngineFixture.h"
#include "support/Rooms.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::Journal;

// Writes "Notification@frame" for each of the six notifications.
class Recorder : public Component {
public:
    explicit Recorder(Journal& journal) : journal_(journal) {}
    void Attach(TalkListen& t) {
        t.StartCalibrating.AddListener(this, &Recorder::StartCalibrating);
        t.StopCalibrating.AddListener(this, &Recorder::StopCalibrating);
        t.StartListening.AddListener(this, &Recorder::StartListening);
        t.StopListening.AddListener(this, &Recorder::StopListening);
        t.StartSpeaking.AddListener(this, &Recorder::StartSpeaking);
        t.StopSpeaking.AddListener(this, &Recorder::StopSpeaking);
    }
    void StartCalibrating() { Note("StartCalibrating"); }
    void StopCalibrating() { Note("StopCalibrating"); }
    void StartListening() { Note("StartListening"); }
    void StopListening() { Note("StopListening"); }
    void StartSpeaking() { Note("StartSpeaking"); }
    void StopSpeaking() { Note("StopSpeaking"); }

private:
    void Note(const char* what) { journal_.Add(std::string(what) + "@" + std::to_string(time().frameCount)); }
    Journal& journal_;
};

constexpr float kQuiet = 0.1f;  // reads 10
constexpr float kLoud = 0.6f;   // reads 60

// Room levels by engine frame (1-based). The calibration recording starts in frame 2 and reads
// frames 2..19 of the room in frames 3..20; seventeen readings of 10 and one of 20 give a
// background of 190 / 20 = 9.5, so thresholds of 44.5 (start) and 29.5 (stop). The listening
// recording starts in frame 20; start decisions come in frames 21, 24, 27, … over the room of the
// three frames before each.
class TalkListenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProcessState::ResetAll();
        SPermanetVariables::isMicrophonePermitted = true;
        levels.assign(400, kQuiet);
        Level(19) = 0.2f;
    }
    void TearDown() override { ProcessState::ResetAll(); }

    float& Level(int frame) { return levels[static_cast<std::size_t>(frame - 1)]; }
    void Levels(int from, int to, float level) {
        for (int f = from; f <= to; ++f) Level(f) = level;
    }
    // Speech loud enough to start and keep listening, detected in frame `detectedIn` (21 + 3k),
    // followed by quiet from frame `detectedIn` + 34 on.
    void SpeechDetectedIn(int detectedIn) { Levels(detectedIn - 3, detectedIn + 33, kLoud); }

    void Build(std::unique_ptr<CaptureBackend> capture = nullptr, bool enableFirst = true) {
        if (!capture) {
            test::WriteWav(dir / "room.wav", test::FrameLevels(levels), 11025);
            capture = RoomCapture::FromWav(dir / "room.wav", 25);
        }
        engine = std::make_unique<Engine>();
        AudioSystem::Install(*engine, std::move(capture));
        auto& scene = engine->CreateScene("main");
        auto& tuvik = scene.CreateObject("Tuvik");
        source = &tuvik.AddComponent<AudioSource>();
        talk = &tuvik.AddComponent<TalkListen>();
        scene.CreateObject("Character").AddComponent<Recorder>(journal).Attach(*talk);
        if (enableFirst) {  // as the character does: in the first frame, once the component has run
            engine->Step();
            talk->EnableTalking();
        }
    }
    void RunTo(int frame) {
        while (engine->time().frameCount < frame) engine->Step();
    }
    Microphone& mic() { return AudioSystem::Of(*engine).microphone(); }

    test::TempDir dir;
    std::vector<float> levels;
    Journal journal;
    std::unique_ptr<Engine> engine;
    AudioSource* source = nullptr;
    TalkListen* talk = nullptr;
};

TEST_F(TalkListenTest, CalibratesOverNineteenReadingsAndTwentySlots) {
    Log::Capture log;
    Build();
    RunTo(19);
    EXPECT_FALSE(talk->isCalibrated());
    RunTo(20);
    EXPECT_THAT(journal.entries, ElementsAre("StartCalibrating@2", "StopCalibrating@20"));
    EXPECT_TRUE(talk->isCalibrated());
    EXPECT_FLOAT_EQ(talk->startSensitivy(), 44.5f);
    EXPECT_FLOAT_EQ(talk->stopSensitivy(), 29.5f);
    EXPECT_EQ(log.Count("TALKING LISTEN START"), 1);
    EXPECT_EQ(TalkListen::instance.get(), talk);
}

// The reading is the peak of the 128 samples that begin 129 before the recording position.
struct WindowCase {
    int offsetFromPosition;  // where a lone spike sits, relative to the position
    bool seen;
};
void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << "spike at position " << c.offsetFromPosition << (c.seen ? ", seen" : ", not seen");
}
class ReadingWindow : public TalkListenTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(ReadingWindow, CoversExactlyTheSamplesFromPositionMinus129) {
    // Silent room but for one spike of 0.5, placed relative to the position of the first reading
    // that can see anything (frame 3, position 441; the recording holds the room from sample 441).
    std::vector<float> room(11025 * 2, 0.0f);
    room[static_cast<std::size_t>(441 + 441 + GetParam().offsetFromPosition)] = 0.5f;
    test::WriteWav(dir / "room.wav", room, 11025);
    Build(RoomCapture::FromWav(dir / "room.wav", 25));
    RunTo(20);
    // One reading of 50 among twenty slots lifts the background by 2.5.
    EXPECT_FLOAT_EQ(talk->startSensitivy(), GetParam().seen ? 37.5f : 35.0f);
}

INSTANTIATE_TEST_SUITE_P(Edges, ReadingWindow,
                         ::testing::Values(WindowCase{-130, false}, WindowCase{-129, true},
                                           WindowCase{-2, true}, WindowCase{-1, false}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             const int offset = info.param.offsetFromPosition;
                             return std::string(offset < 0 ? "SpikeAtPositionMinus" : "SpikeAtPositionPlus") +
                                    std::to_string(offset < 0 ? -offset : offset);
                         });

TEST_F(TalkListenTest, StartsOnlyOnADecisionWhoseMeanIsAboveTheThreshold) {
    Level(20) = 1.0f;                                       // decision in 21: (0 + 0 + 100) / 3 = 33.3
    Level(21) = 0.1f, Level(22) = 0.6f, Level(23) = 0.6f;   // decision in 24: 43.3, and 60s between
    Level(24) = 0.2f, Level(25) = 0.6f, Level(26) = 0.6f;   // decision in 27: 46.7
    Levels(27, 60, kLoud);
    Build();
    RunTo(26);
    EXPECT_THAT(journal.entries, ElementsAre("StartCalibrating@2", "StopCalibrating@20"));
    RunTo(27);
    EXPECT_EQ(journal.entries.back(), "StartListening@27");
    EXPECT_EQ(talk->delay(), 7 * 441) << "samples recorded since frame 20";
    EXPECT_FLOAT_EQ(talk->startListeningTime(), 27 * 0.04f);
}

TEST_F(TalkListenTest, StopsWhenAThirtyReadingWindowFallsToTheStopThreshold) {
    SpeechDetectedIn(27);  // loud in frames 24..60
    Build();
    // Stop decisions come every 30 readings from the frame of detection: the first, in frame 55,
    // still hears speech; the second, in 85, holds readings of room frames 55..84: six of 60 and
    // twenty-four of 10, a mean of 20.
    RunTo(84);
    EXPECT_EQ(journal.entries.back(), "StartListening@27");
    RunTo(85);
    EXPECT_EQ(journal.entries.back(), "StopListening@85");
    EXPECT_NEAR(talk->stopListeningTime(), 58 * 0.04f, 1e-4);
    EXPECT_FALSE(mic().IsRecording("")) << "the loop ends the recording as the cycle ends";
    EXPECT_FALSE(talk->allowListen());
}

TEST_F(TalkListenTest, SpeakPlaysAtPitchAndStopSpeakingFollowsAfterTheListeningTime) {
    SpeechDetectedIn(27);
    Build();
    RunTo(85);
    talk->Speak();
    EXPECT_EQ(journal.entries.back(), "StartSpeaking@85");
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->pitch, 1.4f);
    EXPECT_TRUE(talk->disabled());
    // Due at 3.40 s + 2.32 s = 5.72 s: frame 143.
    RunTo(142);
    EXPECT_EQ(journal.entries.back(), "StartSpeaking@85");
    RunTo(143);
    EXPECT_EQ(journal.entries.back(), "StopSpeaking@143");
    RunTo(300);
    EXPECT_EQ(journal.entries.back(), "StopSpeaking@143") << "nothing more without EnableTalking";
}

struct PositionCase {
    int detectedIn;
    float playsFrom;  // seconds
};
void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << "detected in frame " << c.detectedIn << ", plays from " << c.playsFrom << " s";
}
class PlaybackPosition : public TalkListenTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(PlaybackPosition, StartsAtTheLastWholeSecondBeforeTheSpeech) {
    SpeechDetectedIn(GetParam().detectedIn);
    Build();
    RunTo(GetParam().detectedIn);
    ASSERT_EQ(journal.entries.back(), "StartListening@" + std::to_string(GetParam().detectedIn));
    talk->DisableTalking();  // the position only depends on the detection
    talk->Speak();
    EXPECT_FLOAT_EQ(source->time(), GetParam().playsFrom);
    engine->Step();
    EXPECT_NEAR(source->time(), GetParam().playsFrom + 1.4f * 0.04f, 1e-3) << "plays 1.4 times as fast";
}

// Positions 441 × (frame − 20): 3087, 9702, exactly 11025, 29547 samples.
INSTANTIATE_TEST_SUITE_P(Delays, PlaybackPosition,
                         ::testing::Values(PositionCase{27, 0.0f}, PositionCase{42, 0.0f}, PositionCase{45, 1.0f},
                                           PositionCase{87, 2.0f}),
                         [](const ::testing::TestParamInfo<PositionCase>& info) {
                             return "DetectedInFrame" + std::to_string(info.param.detectedIn);
                         });

TEST_F(TalkListenTest, DisableWhileWaitingForSpeechAbandonsTheCycleSilently) {
    Build();
    RunTo(22);
    talk->DisableTalking();
    RunTo(23);
    EXPECT_FALSE(mic().IsRecording(""));
    RunTo(25);
    talk->EnableTalking();
    RunTo(26);
    EXPECT_TRUE(mic().IsRecording(""));
    EXPECT_EQ(mic().GetPosition(""), 0) << "a new recording from position 0";
    RunTo(27);
    EXPECT_EQ(mic().GetPosition(""), 441);
    EXPECT_THAT(journal.entries, ElementsAre("StartCalibrating@2", "StopCalibrating@20"));
}

TEST_F(TalkListenTest, DisableWhileListeningDropsStopListening) {
    SpeechDetectedIn(27);
    Build();
    RunTo(40);
    talk->DisableTalking();
    RunTo(200);
    EXPECT_THAT(journal.entries, ElementsAre("StartCalibrating@2", "StopCalibrating@20", "StartListening@27"));
}

TEST_F(TalkListenTest, DisableDuringPlaybackStopsItsSoundAndDropsStopSpeaking) {
    SpeechDetectedIn(27);
    Build();
    RunTo(85);
    talk->Speak();
    RunTo(100);
    ASSERT_TRUE(source->isPlaying());
    talk->DisableTalking();
    EXPECT_FALSE(source->isPlaying());
    RunTo(300);
    EXPECT_EQ(journal.entries.back(), "StartSpeaking@85");
}

TEST_F(TalkListenTest, EnableTalkingDuringACycleIsLostWhenItEnds) {
    SpeechDetectedIn(27);
    Build();
    RunTo(30);
    talk->EnableTalking();
    RunTo(85);
    EXPECT_EQ(journal.entries.back(), "StopListening@85");
    RunTo(120);
    EXPECT_FALSE(mic().IsRecording(""));
    talk->EnableTalking();
    RunTo(121);
    EXPECT_TRUE(mic().IsRecording("")) << "only an EnableTalking after the cycle starts another";
}

TEST_F(TalkListenTest, FirstEnableBeforeCalibrationCounts) {
    Build(nullptr, /*enableFirst=*/false);
    RunTo(10);
    talk->EnableTalking();
    RunTo(20);
    EXPECT_TRUE(mic().IsRecording("")) << "the first cycle keeps an EnableTalking from before it";
}

TEST_F(TalkListenTest, NoPermissionMeansNoCalibrationEvenIfGrantedLater) {
    SPermanetVariables::isMicrophonePermitted = false;
    SpeechDetectedIn(60);
    Build();
    RunTo(5);
    SPermanetVariables::isMicrophonePermitted = true;
    RunTo(200);
    EXPECT_THAT(journal.entries, IsEmpty());
    EXPECT_FALSE(talk->isCalibrated());
    EXPECT_EQ(talk->startSensitivy(), 0);
}

TEST_F(TalkListenTest, AComponentThatFirstRunsAfterTheGrantCalibrates) {
    SPermanetVariables::isMicrophonePermitted = false;
    Build(nullptr, /*enableFirst=*/false);
    talk->SetEnabled(false);
    RunTo(5);
    SPermanetVariables::isMicrophonePermitted = true;
    talk->SetEnabled(true);
    RunTo(30);
    EXPECT_THAT(journal.entries, ElementsAre("StartCalibrating@7", "StopCalibrating@25"));
}

TEST_F(TalkListenTest, NoMicrophoneMeansNoCalibration) {
    Build(RoomCapture::NoMicrophone(25));
    RunTo(100);
    EXPECT_THAT(journal.entries, IsEmpty());
}

TEST_F(TalkListenTest, WithoutAnAudioPlayerItSaysSoAndHearsNothing) {
    Log::Capture log;
    test::WriteWav(dir / "room.wav", test::FrameLevels(levels), 11025);
    engine = std::make_unique<Engine>();
    AudioSystem::Install(*engine, RoomCapture::FromWav(dir / "room.wav", 25));
    auto& scene = engine->CreateScene("main");
    talk = &scene.CreateObject("Tuvik").AddComponent<TalkListen>();
    scene.CreateObject("Character").AddComponent<Recorder>(journal).Attach(*talk);
    engine->Step();
    talk->EnableTalking();
    RunTo(60);
    EXPECT_EQ(log.Count("TalkListen: no audio player on \"Tuvik\", the repeat stays silent"), 1);
    EXPECT_THAT(journal.entries, ElementsAre("StartCalibrating@2", "StopCalibrating@20"));
    EXPECT_FLOAT_EQ(talk->startSensitivy(), 35.0f) << "every reading is 0 without the player's clip";
    talk->Speak();
    EXPECT_EQ(journal.entries.back(), "StartSpeaking@60");
}

TEST_F(TalkListenTest, DisablingTheComponentStopsItsRoutinesForGood) {
    Build();
    RunTo(10);
    talk->SetEnabled(false);
    talk->SetEnabled(true);
    RunTo(100);
    EXPECT_THAT(journal.entries, ElementsAre("StartCalibrating@2"));
    EXPECT_TRUE(mic().IsRecording("")) << "disabling does not end the recording";
}

TEST_F(TalkListenTest, AChildWhoKeepsSpeakingIsHeardAcrossTheRecordingsWrap) {
    // Loud from frame 24 to 70 s, then quiet.
    levels.assign(25 * 80, kQuiet);
    Level(19) = 0.2f;
    Levels(24, 25 * 70, kLoud);
    Build();
    RunTo(25 * 70);
    EXPECT_EQ(journal.entries.back(), "StartListening@27");
    EXPECT_LT(mic().GetPosition(""), 11025 * 60) << "the recording loops";
    RunTo(25 * 75);
    EXPECT_THAT(journal.entries.back(), ::testing::StartsWith("StopListening@"));
}

// A room given as a level for each engine frame, for runs too long to write out as a file.
class LevelRoom final : public CaptureBackend {
public:
    explicit LevelRoom(std::function<float(int)> level) : level_(std::move(level)) {}
    std::vector<std::string> Devices() const override { return {"level room"}; }
    bool Open(int rate, int frame) override {
        rate_ = rate;
        next_ = frame;
        return true;
    }
    void Close() override {}
    void Read(int frame, std::vector<float>& out) override {
        out.clear();
        for (; next_ < frame; ++next_) {
            const auto samples = static_cast<std::size_t>(std::int64_t{next_} * rate_ / 25 -
                                                          std::int64_t{next_ - 1} * rate_ / 25);
            out.insert(out.end(), samples, level_(next_));
        }
    }

private:
    std::function<float(int)> level_;
    int rate_ = 0;
    int next_ = 0;
};

// The character speaks at once when listening stops; his repeat must last exactly as long as the
// child spoke, to the frame, however long the app has been running (float times four hours in are
// a millisecond apart).
TEST_F(TalkListenTest, TheRepeatLastsAsLongAsTheSpeechHoursIntoARun) {
    constexpr int kLate = 25 * 3600 * 4;
    int speechFrom = 0, speechTo = 0;
    engine = std::make_unique<Engine>();
    AudioSystem::Install(*engine, std::make_unique<LevelRoom>([&](int frame) {
        return frame >= speechFrom && frame < speechTo ? kLoud : kQuiet;
    }));
    engine->RunFrames(kLate);
    auto& tuvik = engine->CreateScene("main").CreateObject("Tuvik");
    tuvik.AddComponent<AudioSource>();
    talk = &tuvik.AddComponent<TalkListen>();
    int startedListening = 0, stoppedListening = 0, stoppedSpeaking = 0;
    struct Character : Component {
        std::function<void()> onStopListening, onStopSpeaking;
        void StopListening() { onStopListening(); }
        void StopSpeaking() { onStopSpeaking(); }
    };
    auto& character = engine->scenes().front()->CreateObject("Character").AddComponent<Character>();
    character.onStopListening = [&] {
        stoppedListening = engine->time().frameCount;
        startedListening = stoppedListening - static_cast<int>(std::lround(talk->stopListeningTime() * 25));
        talk->Speak();
    };
    character.onStopSpeaking = [&] {
        stoppedSpeaking = engine->time().frameCount;
        talk->EnableTalking();
    };
    talk->StopListening.AddListener(&character, &Character::StopListening);
    talk->StopSpeaking.AddListener(&character, &Character::StopSpeaking);
    engine->Step();
    talk->EnableTalking();
    engine->RunFrames(25);  // calibrated in a quiet room

    for (int cycle = 0; cycle < 12; ++cycle) {
        speechFrom = engine->time().frameCount + 5 + cycle;
        speechTo = speechFrom + 40 + 7 * cycle;
        stoppedSpeaking = 0;
        while (stoppedSpeaking == 0 && engine->time().frameCount < kLate + 25 * 60 * 10) engine->Step();
        ASSERT_NE(stoppedSpeaking, 0) << "cycle " << cycle;
        EXPECT_EQ(stoppedSpeaking - stoppedListening, stoppedListening - startedListening) << "cycle " << cycle;
    }
}

}  // namespace
}  // namespace tuvik
