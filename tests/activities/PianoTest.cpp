#include "activities/Piano.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "activities/Canciones.h"
#include "activities/Keyboard.h"
#include "activities/SongData.h"
#include "platform/audio/AudioSystem.h"
#include "platform/ui/Controls.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::shared_ptr<const SongData> Song(std::vector<NoteCommand> commands) {
    auto song = std::make_shared<SongData>();
    song->KeyCommands = std::move(commands);
    return song;
}

// The keyboard's first three keys as a piano. Songs are started between frames, so a song started
// after frame n has its first step at once, with frame n's time, and fires "n: ..." when its first
// command is due at 0.
class PianoTest : public test::KeyboardTest {
protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        piano = &scene.CreateObject("Piano").AddComponent<Piano>();
        for (int i = 0; i < 3; ++i) piano->pianoKeys.push_back(Ref<PianoKey>(keys[static_cast<std::size_t>(i)]));
        piano->CommandFired.AddListener(log, &test::KeyboardLog::OnCommand);
    }
    Piano* piano = nullptr;
};

TEST_F(PianoTest, CommandsDueTogetherFireOnConsecutiveFramesAndDelayTheOnesAfterThem) {
    // 3/120 s is due at the first step, but waits its turn behind the three at 0.
    piano->songs = {Song({{0, true, 0}, {0, true, 1}, {0, true, 2}, {3, false, 0}, {600, false, 1}})};
    piano->PlaySong(0);
    Steps(4);
    EXPECT_THAT(log->commands, ElementsAre("1: 0.0 key 0 on", "2: 0.1 key 1 on", "3: 0.2 key 2 on", "4: 0.3 key 0 off"));
    EXPECT_THAT(log->sounds, ElementsAre("A A/piano", "B B/piano", "C C/piano"));
    EXPECT_THAT(log->character, ElementsAre("1: launchPlay reset", "1: launchPlay set", "2: launchPlay set",
                                            "3: launchPlay set"))
        << "a pending gesture is dropped as the song starts, and each note asks for one";
    EXPECT_EQ(Shown()[0], "keys/A") << "an off command puts the key back to rest";
    EXPECT_EQ(Shown()[1], "keys/B-pressed");
}

TEST_F(PianoTest, ACommandFiresOnlyOnceTheSongsTimeHasPassedItsStamp) {
    engine.SetTimeScale(0);  // time stands still: the song's time stays at 0, which is not past 0
    engine.Step();
    piano->songs = {Song({{0, true, 0}})};
    piano->PlaySong(0);
    Steps(3);
    EXPECT_THAT(log->commands, IsEmpty());
    engine.SetTimeScale(1);
    Steps(1);
    EXPECT_THAT(log->commands, ElementsAre("6: 0.0 key 0 on"));
}

TEST_F(PianoTest, ASongStartsAgainFromItsFirstCommandJustAfterItsLast) {
    // 246/120 = 2.05 s: the 52nd step (2.08 s, frame 52) passes it, and the next step starts over.
    piano->songs = {Song({{0, true, 0}, {246, false, 0}})};
    piano->PlaySong(0);
    Steps(50);
    EXPECT_THAT(log->commands, ElementsAre("1: 0.0 key 0 on"));
    Steps(2);
    EXPECT_THAT(log->commands, ElementsAre("1: 0.0 key 0 on", "52: 0.1 key 0 off", "53: 0.0 key 0 on"));
    Steps(52);
    EXPECT_EQ(log->commands.back(), "105: 0.0 key 0 on");
}

TEST_F(PianoTest, ANewSongPutsEveryKeyToRestAndStartsFromTimeZero) {
    piano->songs = {Song({{0, true, 0}, {600, false, 0}}), Song({{0, true, 1}, {12, true, 2}})};
    piano->PlaySong(0);
    Steps(10);
    ASSERT_EQ(Shown()[0], "keys/A-pressed");
    piano->PlaySong(1);
    EXPECT_EQ(Shown()[0], "keys/A");
    EXPECT_EQ(Shown()[1], "keys/B-pressed");
    Steps(200);
    // 12/120 = 0.1 s after the start: passed at the third step.
    ASSERT_GE(log->commands.size(), 4u);
    EXPECT_THAT(std::vector(log->commands.begin(), log->commands.begin() + 4),
                ElementsAre("1: 0.0 key 0 on", "11: 1.0 key 1 on", "13: 1.1 key 2 on", "14: 1.0 key 1 on"));
    EXPECT_EQ(std::count_if(log->commands.begin(), log->commands.end(),
                            [](const std::string& c) { return c.find(": 0.") != std::string::npos; }),
              1)
        << "song 0 is over";

    log->commands.clear();
    piano->PlaySong(-1);
    Steps(20);
    EXPECT_THAT(log->commands, IsEmpty()) << "-1 only stops";
    EXPECT_EQ(Shown(), AtRest());
}

TEST_F(PianoTest, AKeyTouchedInTheFrameTheSongPlaysItStartsTheNoteOnceAndStillReactsInFull) {
    std::vector<std::string> starts;
    AudioSystem::Of(engine).SetPlayObserver([&](const AudioSource& s) {
        starts.push_back(std::to_string(engine.time().frameCount) + ": " + s.gameObject().name());
    });
    // 12/120 = 0.1 s: passed at the song's third step, frame 3, after the taps of that frame's input.
    piano->songs = {Song({{12, true, 0}, {600, false, 0}})};
    piano->PlaySong(0);
    engine.Step();
    input().Tap("A");
    input().Tap("B");
    engine.Step();
    EXPECT_THAT(starts, ElementsAre("3: A", "3: B")) << "no second start of A's note in the touch's frame";
    EXPECT_THAT(log->sounds, ElementsAre("A A/piano", "B B/piano", "A A/piano"));
    EXPECT_THAT(log->commands, ElementsAre("3: 0.0 key 0 on"));
    EXPECT_THAT(log->character, ElementsAre("1: launchPlay reset", "3: launchPlay set", "3: launchPlay set",
                                            "3: launchPlay set"));
    EXPECT_EQ(Shown()[0], "keys/A-pressed");

    input().Tap("A");
    engine.Step();
    EXPECT_THAT(starts, ElementsAre("3: A", "3: B", "4: A")) << "a touch in a later frame starts the note again";
}

TEST_F(PianoTest, ASongItCannotPlayEndsTheRoutineAndNothingElse) {
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<const SongData>> songs;
        int index;
        std::vector<std::string> fired;
    };
    const std::vector<Case> cases = {
        {"an index past the songs", {Song({{0, true, 0}})}, 1, {}},
        {"no song in the slot", {nullptr}, 0, {}},
        {"a song without commands", {Song({})}, 0, {}},
        {"a key the keyboard lacks", {Song({{0, true, 1}, {0, true, 3}, {0, false, 1}})}, 0, {"key 1 on"}},
    };
    for (const Case& c : cases) {
        log->commands.clear();
        log->sounds.clear();
        piano->songs = c.songs;
        piano->PlaySong(c.index);
        Steps(10);
        std::vector<std::string> fired;
        for (const auto& command : log->commands) fired.push_back(command.substr(command.find("key")));
        EXPECT_EQ(fired, c.fired) << c.what;
        EXPECT_EQ(log->sounds.size(), c.fired.size()) << c.what;
    }
    // The player is still usable.
    log->commands.clear();
    piano->songs = {Song({{0, true, 2}})};
    piano->TestPlay();
    EXPECT_EQ(log->commands.size(), 1u);
}

// The songs panel drives the song player, as the scene binds them: each toggle's change to
// ToggleChange, the panel's choice to PlaySong.
TEST_F(PianoTest, TheSongsPanelsTogglesStartAndStopTheSongs) {
    piano->songs = {Song({{0, true, 0}, {120, false, 0}}), Song({{0, true, 1}, {120, false, 1}})};
    auto& panel = Element("Songs", {0, 300}, {720, 100});
    auto& group = panel.AddComponent<ToggleGroup>();
    group.allowSwitchOff = true;
    auto& canciones = panel.AddComponent<Canciones>();
    for (int i = 0; i < 2; ++i) {
        auto& object = Element("Song" + std::to_string(i), {100.0f * static_cast<float>(i), 300}, {100, 100});
        auto& toggle = object.AddComponent<Toggle>();
        toggle.SetGroup(&group);
        toggle.onValueChanged.AddListener(&canciones, &Canciones::ToggleChange);
        canciones.toggleList.push_back(Ref<Toggle>(toggle));
    }
    canciones.onSongSelected.AddListener(piano, &Piano::PlaySong);

    input().Tap("Song1");
    engine.Step();
    input().Tap("Song0");  // the group switches song 1 off: that reports nothing
    engine.Step();
    group.SetAllTogglesOff();  // a mode change
    Steps(30);
    EXPECT_THAT(log->commands, ElementsAre("2: 1.0 key 1 on", "3: 0.0 key 0 on"));
    EXPECT_EQ(Shown(), AtRest());
}

}  // namespace
}  // namespace tuvik
