#include "activities/SongData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using SongDataTest = test::EngineTest;

std::string Commands(const SongData& song) {
    std::string text;
    for (const auto& c : song.KeyCommands)
        text += std::to_string(c.timeStamp) + (c.isOn ? " on " : " off ") + std::to_string(c.keyNote) + ";";
    return text;
}

TEST_F(SongDataTest, ReadsTheCommandsInTheirOrder) {
    std::string problem;
    auto song = SongData::FromJson(R"({"KeyCommands": [{"timeStamp": 0, "isOn": true, "keyNote": 0},
        {"keyNote": 7, "isOn": false, "timeStamp": 0}, {"timeStamp": 30.5, "isOn": true, "keyNote": 3}]})",
                                   8, problem);
    ASSERT_TRUE(song) << problem;
    EXPECT_EQ(Commands(*song), "0.000000 on 0;0.000000 off 7;30.500000 on 3;");
}

TEST_F(SongDataTest, RefusesAFileWithTheFirstFaultNamed) {
    const std::pair<const char*, const char*> cases[] = {
        {"KeyCommands", "not valid JSON"},
        {R"([{"timeStamp": 0, "isOn": true, "keyNote": 0}])", "not a JSON object"},
        {R"({})", "KeyCommands is missing"},
        {R"({"KeyCommands": []})", "KeyCommands is not a list of commands"},
        {R"({"KeyCommands": {"timeStamp": 0}})", "KeyCommands is not a list of commands"},
        {R"({"KeyCommands": [{"timeStamp": 0, "isOn": true, "keyNote": 0}], "tempo": 2})",
         R"("tempo" is not a key of a song)"},
        {R"({"KeyCommands": [7]})", "KeyCommands[0] is not an object"},
        {R"({"KeyCommands": [{"timeStamp": 0, "isOn": true, "keyNote": 0, "velocity": 1}]})",
         R"(KeyCommands[0]."velocity" is not a key of a command)"},
        {R"({"KeyCommands": [{"isOn": true, "keyNote": 0}]})", "KeyCommands[0].timeStamp is missing"},
        {R"({"KeyCommands": [{"timeStamp": 0, "keyNote": 0}]})", "KeyCommands[0].isOn is missing"},
        {R"({"KeyCommands": [{"timeStamp": 0, "isOn": true}]})", "KeyCommands[0].keyNote is missing"},
        {R"({"KeyCommands": [{"timeStamp": "0", "isOn": true, "keyNote": 0}]})",
         "KeyCommands[0].timeStamp is not a number"},
        {R"({"KeyCommands": [{"timeStamp": -0.5, "isOn": true, "keyNote": 0}]})",
         "KeyCommands[0].timeStamp -0.5 is not a time from the song's start"},
        {R"({"KeyCommands": [{"timeStamp": 1e400, "isOn": true, "keyNote": 0}]})", "not valid JSON"},
        {R"({"KeyCommands": [{"timeStamp": 10, "isOn": true, "keyNote": 0}, {"timeStamp": 9.5, "isOn": false, "keyNote": 0}]})",
         "KeyCommands[1].timeStamp 9.5 comes before the previous command's 10.0"},
        {R"({"KeyCommands": [{"timeStamp": 0, "isOn": 1, "keyNote": 0}]})", "KeyCommands[0].isOn is not true or false"},
        {R"({"KeyCommands": [{"timeStamp": 0, "isOn": true, "keyNote": 8}]})",
         "KeyCommands[0].keyNote 8 is not a key (0 to 7)"},
        {R"({"KeyCommands": [{"timeStamp": 0, "isOn": true, "keyNote": -1}]})",
         "KeyCommands[0].keyNote -1 is not a key (0 to 7)"},
        {R"({"KeyCommands": [{"timeStamp": 0, "isOn": true, "keyNote": 2.5}]})",
         "KeyCommands[0].keyNote 2.5 is not a key (0 to 7)"},
        {R"({"KeyCommands": [{"timeStamp": 0, "isOn": true, "keyNote": 18446744073709551615}]})",
         "KeyCommands[0].keyNote 18446744073709551615 is not a key (0 to 7)"},
        {R"({"KeyCommands": [{"timeStamp": 0, "isOn": true, "keyNote": 4294967296}]})",
         "KeyCommands[0].keyNote 4294967296 is not a key (0 to 7)"},
    };
    for (const auto& [text, expected] : cases) {
        std::string problem;
        EXPECT_FALSE(SongData::FromJson(text, 8, problem)) << text;
        EXPECT_EQ(problem, expected) << text;
    }
}

TEST_F(SongDataTest, ABadSongOfTheListKeepsItsPlaceEmptySoTheOthersKeepTheirNumbers) {
    const char* good = R"({"KeyCommands": [{"timeStamp": 0, "isOn": true, "keyNote": 1}]})";
    Assets::Register("songs/list", R"({"songs": ["songs/a", "songs/b", "songs/a", 5, "songs/none"]})");
    Assets::Register("songs/a", good);
    Assets::Register("songs/b", R"({"KeyCommands": [{"timeStamp": 0, "isOn": true, "keyNote": 9}]})");
    Log::Capture logs;
    const auto songs = SongData::LoadList("songs/list", 8);
    EXPECT_THAT(logs.texts(), ElementsAre(R"(cannot load song "songs/b": KeyCommands[0].keyNote 9 is not a key (0 to 7))",
                                          R"(cannot load song list "songs/list": songs[3] is not a song's name)",
                                          R"(cannot load song "songs/none": there is no such asset)"));
    ASSERT_EQ(songs.size(), 5u);
    for (std::size_t i = 0; i < songs.size(); ++i) {
        ASSERT_TRUE(songs[i]) << i;
        EXPECT_EQ(songs[i]->KeyCommands.size(), i == 0 || i == 2 ? 1u : 0u) << i;
    }
    EXPECT_EQ(songs[0]->KeyCommands[0].keyNote, 1);
}

TEST_F(SongDataTest, AListThatCannotBeReadGivesNoSongs) {
    const std::pair<std::optional<std::string>, const char*> cases[] = {
        {std::nullopt, R"(cannot load song list "songs/list": there is no such asset)"},
        {"{", R"(cannot load song list "songs/list": not valid JSON)"},
        {R"({"tunes": []})", R"(cannot load song list "songs/list": songs is missing)"},
        {R"({"songs": "songs/a"})", R"(cannot load song list "songs/list": songs is not a list)"},
    };
    for (const auto& [text, expected] : cases) {
        Assets::Register("songs/list", text);
        Log::Capture logs;
        EXPECT_THAT(SongData::LoadList("songs/list", 8), IsEmpty()) << expected;
        EXPECT_THAT(logs.texts(), ElementsAre(expected));
    }
}

TEST_F(SongDataTest, TheAppsSongsAllLoadForTheEightKeys) {
    auto list = Assets::Text("songs/list");
    if (!list || !list.value()) GTEST_SKIP() << "no songs/list asset yet";
    Log::Capture logs;
    const auto songs = SongData::LoadList("songs/list", 8);
    EXPECT_THAT(logs.texts(), IsEmpty());
    EXPECT_EQ(songs.size(), 4u);
    for (const auto& song : songs) EXPECT_FALSE(song->KeyCommands.empty());
}

}  // namespace
}  // namespace tuvik
