/*
 * Exercises saving, loading and deleting the saved-game file in a temporary data folder, with a
 * fresh process state around each test. A record is attached through SGamePackageSave::GetInstance
 * or directly through pkgInstance; save writes its fields as Base64 of JSON, and load writes the
 * file's values back into that same object. Each test then compares the file's bytes, the record,
 * the captured log and the raises of loadFinish. The record has to be attached before a save or
 * load can use it, and most tests do that first.
 */
#include "startup/SSaveLoad.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Scene.h"
#include "platform/storage/Base64.h"
#include "startup/SGamePackageSave.h"
#include "support/Files.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Written by hand from the file format (coreutils base64), not by the code under test.
const std::string kDefaultFile = "eyJtX0lzTWljcm9waG9uZVNob3ciOmZhbHNlfQ==";  // {"m_IsMicrophoneShow":false}
const std::string kShownFile = "eyJtX0lzTWljcm9waG9uZVNob3ciOnRydWV9";        // {"m_IsMicrophoneShow":true}

// Notes each raise of loadFinish and what the record held at that moment.
class LoadRecorder : public Component {
public:
    // One entry for each raise, so the size counts raises. An entry of false can mean either a
    // false flag or no current record.
    std::vector<bool> seen;
    void OnLoadFinish() {
        seen.push_back(SGamePackageSave::current && SGamePackageSave::current->m_IsMicrophoneShow);
    }
};

// Members are built in the order declared, before SetUp runs: the environment override needs the
// temporary folder's path, and the scene needs the engine.
class SSaveLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first because it also drops the listeners of loadFinish; done after
        // AddListener it would remove the recorder.
        ProcessState::ResetAll();
        recorder = &scene.CreateObject("o").AddComponent<LoadRecorder>();
        SSaveLoad::loadFinish.AddListener(recorder, &LoadRecorder::OnLoadFinish);
    }
    // Runs before the fixture's members are destroyed, so the listener is dropped while the
    // recorder it points to still exists.
    void TearDown() override { ProcessState::ResetAll(); }

    // The first call in a test creates and attaches the record; later calls reuse the same object
    // and only set its flag.
    static SGamePackageSave& RecordWith(bool shown) {
        auto& record = SGamePackageSave::GetInstance();
        record.m_IsMicrophoneShow = shown;
        return record;
    }

    test::TempDir temp;
    test::ScopedEnv dataFolder{"TUVIK_DATA_DIR", temp.path().string()};
    const fs::path file = temp.path() / "SaveGame.dat";
    Engine engine;
    Scene& scene = engine.CreateScene("t");
    LoadRecorder* recorder = nullptr;
    Log::Capture log;
};

TEST_F(SSaveLoadTest, TheFileIsTheDataFolderFollowedByTheFileName) {
    // The name begins with a slash, so joining it to the folder with the path operator / would
    // discard the folder; it has to be appended as text.
    EXPECT_EQ(SSaveLoad::m_FileName, "/SaveGame.dat");
    EXPECT_EQ(SSaveLoad::FilePath(), file);
}

TEST_F(SSaveLoadTest, FirstLaunchLoadsNothingAndRaisesLoadFinishOnce) {
    auto& record = SGamePackageSave::GetInstance();
    SSaveLoad::load(true);
    EXPECT_THAT(recorder->seen, ElementsAre(false));
    EXPECT_FALSE(record.m_IsMicrophoneShow);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(temp.Entries().empty());  // loading creates no file
}

// The first load finds no file and stays silent; the second finds one but has no record to fill.
// Both still raise the event.
TEST_F(SSaveLoadTest, LoadFinishIsRaisedEvenWithNoRecordAttached) {
    SSaveLoad::load(true);
    test::WriteBytes(file, kShownFile);
    SSaveLoad::load(true);
    EXPECT_EQ(recorder->seen.size(), 2u);
    ASSERT_EQ(log.lines().size(), 1u);  // only for the file it could not load
    EXPECT_THAT(log.lines()[0].text, HasSubstr(file.string() + " was not read: no saved-game record is attached"));
}

TEST_F(SSaveLoadTest, SaveWritesTheBase64OfTheCompactJsonAndLoadGivesItBack) {
    auto& record = RecordWith(false);
    SSaveLoad::save();
    // Comparing with the handwritten text catches an error that encoding and decoding with the
    // same code would cancel out.
    EXPECT_EQ(test::ReadBytes(file), kDefaultFile);
    EXPECT_EQ(Base64::Decode(test::ReadBytes(file)).value(), R"({"m_IsMicrophoneShow":false})");

    record.m_IsMicrophoneShow = true;
    SSaveLoad::save();  // replaces the earlier file whole
    EXPECT_EQ(test::ReadBytes(file), kShownFile);
    EXPECT_THAT(temp.Entries(), ElementsAre("SaveGame.dat"));

    // Memory now disagrees with the file, which holds true, so a load that did nothing would be
    // noticed.
    record.m_IsMicrophoneShow = false;
    SSaveLoad::load(true);
    EXPECT_TRUE(record.m_IsMicrophoneShow);      // overwritten in place: holders see it
    EXPECT_EQ(&SGamePackageSave::GetInstance(), &record);
    EXPECT_THAT(recorder->seen, ElementsAre(true));  // raised after the record was loaded
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SSaveLoadTest, SaveCreatesAMissingDataFolder) {
    // Two levels are missing, so creating only the last folder would not be enough.
    const fs::path deeper = temp.path() / "new/deeper";
    test::ScopedEnv elsewhere("TUVIK_DATA_DIR", deeper.string());
    RecordWith(true);
    SSaveLoad::save();
    EXPECT_EQ(test::ReadBytes(deeper / "SaveGame.dat"), kShownFile);
    EXPECT_TRUE(log.lines().empty());
}

struct LoadCase {
    std::string name;
    bool before;
    std::string fileText;
    bool after;
};

// A key missing from the file, or holding a value of the wrong type, leaves the field as it was: 0
// is not taken for false. None of these cases counts as an error.
TEST_F(SSaveLoadTest, LoadAppliesTheKeysTheFileHolds) {
    // Where the file should change the flag, it starts at the opposite value. The size case pads
    // 36 characters with 1048540 spaces to exactly 1048576 bytes, which is still accepted, and the
    // spaces are skipped.
    const LoadCase cases[] = {
        {"the shown flag", false, kShownFile, true},
        {"the default record", true, kDefaultFile, false},
        {"a key naming no field beside it", false,
         Base64::Encode(R"({"m_IsMicrophoneShow":true,"m_Volume":3})"), true},
        {"an empty object", true, Base64::Encode("{}"), true},
        {"an empty object", false, Base64::Encode("{}"), false},
        {"a value of the wrong type", true, Base64::Encode(R"({"m_IsMicrophoneShow":0})"), true},
        {"line breaks and a final newline, as an editor leaves them", false,
         "eyJtX0lzTWljcm9waG9u\r\nZVNob3ciOnRydWV9\n", true},
        {"exactly the size limit", false,
         kShownFile + std::string(SSaveLoad::kMaxFileBytes - kShownFile.size(), ' '), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->seen.clear();
        auto& record = RecordWith(c.before);
        test::WriteBytes(file, c.fileText);
        SSaveLoad::load(true);
        EXPECT_EQ(record.m_IsMicrophoneShow, c.after);
        EXPECT_EQ(recorder->seen.size(), 1u);
        // The log is not cleared between cases, so it has to stay empty through the whole loop.
        EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.texts());
    }
}

// Covers a missing, a good and a bad file. The good one still updates the record; the argument
// controls only the event.
TEST_F(SSaveLoadTest, LoadWithoutCallbackNeverRaisesLoadFinish) {
    RecordWith(false);
    SSaveLoad::load(false);  // no file
    test::WriteBytes(file, kShownFile);
    SSaveLoad::load(false);
    EXPECT_TRUE(SGamePackageSave::current->m_IsMicrophoneShow);
    test::WriteBytes(file, "not base64!");
    SSaveLoad::load(false);
    EXPECT_TRUE(recorder->seen.empty());
}

struct BadFile {
    std::string name;
    std::optional<std::string> bytes;  // nullopt: a folder where the file should be
    std::string says;
};

// Each would set the flag to false if any part of it were applied; the record starts true.
TEST_F(SSaveLoadTest, ABadFileIsReportedOnceAndChangesNothing) {
    // Four extra characters keep the length a multiple of four, so the text is valid Base64 and
    // only its size is wrong.
    const std::string tooBig(SSaveLoad::kMaxFileBytes + 4, 'A');
    // The positions can be checked by hand: eight good characters precede the '!'; the
    // 40-character default file less 3 leaves 37; and 27 bytes up to false, a comma and a quote
    // put 0xC0 at index 29.
    const BadFile cases[] = {
        {"empty", "", "is empty"},
        {"not Base64", "eyJtX0lz!WljcmFsc2V9", "is not valid Base64: '!' at offset 8"},
        {"truncated Base64", kDefaultFile.substr(0, kDefaultFile.size() - 3), "is not valid Base64: length 37"},
        {"not UTF-8", Base64::Encode("{\"m_IsMicrophoneShow\":false,\"\xC0\xAF\":1}"),
         "does not hold UTF-8 text: invalid UTF-8 byte at index 29: 0xC0"},
        {"a surrogate", Base64::Encode("{\"m_IsMicrophoneShow\":false,\"\xED\xA0\x80\":1}"),
         "does not hold UTF-8 text"},
        {"truncated JSON", Base64::Encode(R"({"m_IsMicrophoneShow":false)"),
         "does not hold a saved game: not valid JSON"},
        {"empty JSON", Base64::Encode(" \n"), "does not hold a saved game: not valid JSON"},
        {"a JSON array", Base64::Encode(R"([{"m_IsMicrophoneShow":false}])"),
         "does not hold a saved game: the JSON is an array, not an object"},
        {"a JSON boolean", Base64::Encode("false"), "the JSON is a boolean, not an object"},
        {"over the size limit", tooBig, "1048580 bytes, over the limit of 1048576"},
        {"a folder", std::nullopt, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The path may hold a file or a folder from the case before, and remove_all clears either.
        fs::remove_all(file);
        // An empty string still writes a file of zero bytes; only nullopt makes the folder.
        if (c.bytes) test::WriteBytes(file, *c.bytes);
        else fs::create_directory(file);
        auto& record = RecordWith(true);
        recorder->seen.clear();
        log.Clear();

        SSaveLoad::load(true);

        EXPECT_TRUE(record.m_IsMicrophoneShow);
        // The event is raised after a failed load too, so whoever waits for it is not left
        // waiting.
        EXPECT_EQ(recorder->seen.size(), 1u);
        ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.texts());
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_THAT(log.lines()[0].text, HasSubstr(file.string()));
        EXPECT_THAT(log.lines()[0].text, HasSubstr(c.says));
        if (c.bytes) EXPECT_EQ(test::ReadBytes(file), *c.bytes);  // left in place, as it was
        else EXPECT_TRUE(fs::is_directory(file));
    }
}

TEST_F(SSaveLoadTest, SaveWithNoRecordLogsAndTouchesNothing) {
    // Nothing has called GetInstance since the reset in SetUp, so no record is attached.
    SSaveLoad::save();
    EXPECT_TRUE(temp.Entries().empty());
    test::WriteBytes(file, kShownFile);
    SSaveLoad::save();
    EXPECT_EQ(test::ReadBytes(file), kShownFile);
    EXPECT_EQ(log.Count("Save obj Failed"), 2);
    // Together with the count above, this shows that each save logged that one line and nothing
    // else.
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(SSaveLoadTest, SaveIntoAFolderThatCannotBeCreatedLogsOneLineNamingTheFile) {
    test::WriteBytes(temp.path() / "plain", "x");
    const fs::path folder = temp.path() / "plain/data";  // under a regular file: fails even as root
    test::ScopedEnv elsewhere("TUVIK_DATA_DIR", folder.string());
    RecordWith(true);
    SSaveLoad::save();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_THAT(log.lines()[0].text, HasSubstr((folder / "SaveGame.dat").string()));
    EXPECT_THAT(log.lines()[0].text, HasSubstr("Not a directory"));
}

TEST_F(SSaveLoadTest, ASaveThatRunsOutOfSpaceKeepsTheEarlierFile) {
    test::WriteBytes(file, kShownFile);
    RecordWith(false);
    {
        // The new text is 40 bytes against a limit of 8. The limit ends with this block, before
        // the checks run.
        test::ScopedFileSizeLimit fullDisk(8);  // the write fails part-way
        SSaveLoad::save();
    }

    EXPECT_EQ(test::ReadBytes(file), kShownFile);
    // No partly written file is left beside the old one.
    EXPECT_THAT(temp.Entries(), ElementsAre("SaveGame.dat"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_THAT(log.lines()[0].text, HasSubstr(file.string()));
    EXPECT_THAT(log.lines()[0].text, HasSubstr("File too large"));
}

TEST_F(SSaveLoadTest, ResetSaveWithNoFileChangesNothing) {
    RecordWith(true);
    SSaveLoad::resetSave();
    // Without a file to delete the record stays attached, unlike after a successful delete, and
    // the next save works as usual.
    EXPECT_FALSE(SSaveLoad::pkgInstance.expired());
    SSaveLoad::save();
    EXPECT_EQ(test::ReadBytes(file), kShownFile);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SSaveLoadTest, ResetSaveDeletesTheFileAndDetachesTheRecordForGood) {
    auto& record = RecordWith(true);
    SSaveLoad::save();
    SSaveLoad::resetSave();
    EXPECT_FALSE(fs::exists(file));
    // The record itself is still alive, held by SGamePackageSave, so pkgInstance is empty because
    // resetSave cleared it.
    EXPECT_TRUE(SSaveLoad::pkgInstance.expired());

    EXPECT_EQ(&SGamePackageSave::GetInstance(), &record);  // the record lives on, not re-attached
    SSaveLoad::save();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_THAT(log.texts(), ElementsAre("Save obj Failed"));
}

TEST_F(SSaveLoadTest, AResetSaveThatCannotDeleteKeepsTheRecordAttached) {
    RecordWith(true);
    // A folder at the file's path makes the delete fail.
    fs::create_directory(file);
    SSaveLoad::resetSave();
    // Detaching depends on the delete having worked; after a failure the record can still be
    // saved.
    EXPECT_FALSE(SSaveLoad::pkgInstance.expired());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0].text, HasSubstr("cannot delete " + file.string() + ": Is a directory"));
}

TEST_F(SSaveLoadTest, TheModuleSerialisesWhateverRecordIsAttached) {
    struct Other : Record {
        int level = 4;
        bool sound = true;
        // The order of the visits is the order of the keys in the saved JSON.
        void Fields(FieldVisitor& v) override {
            v("level", level);
            v("sound", sound);
        }
    };
    // pkgInstance does not own the record, so this pointer has to keep it alive for the whole
    // test.
    auto other = std::make_shared<Other>();
    SSaveLoad::pkgInstance = other;
    SSaveLoad::save();
    EXPECT_EQ(Base64::Decode(test::ReadBytes(file)).value(), R"({"level":4,"sound":true})");

    // Level goes from 4 to 9, the key that Other does not have is ignored, and sound, absent from
    // the file, keeps its value.
    test::WriteBytes(file, Base64::Encode(R"({"level":9,"m_IsMicrophoneShow":true})"));
    SSaveLoad::load(false);
    EXPECT_EQ(other->level, 9);
    EXPECT_TRUE(other->sound);
}

TEST_F(SSaveLoadTest, ResettingTheProcessStateForgetsTheRecordAndTheListeners) {
    auto& first = SGamePackageSave::GetInstance();
    first.m_IsMicrophoneShow = true;
    // The reference first must not be used after this point, as the reset lets go of the record.
    ProcessState::ResetAll();
    EXPECT_EQ(SGamePackageSave::current, nullptr);
    EXPECT_TRUE(SSaveLoad::pkgInstance.expired());
    // SetUp had added the recorder, so there was a listener to forget.
    EXPECT_FALSE(SSaveLoad::loadFinish.HasListeners());

    auto& fresh = SGamePackageSave::GetInstance();
    EXPECT_FALSE(fresh.m_IsMicrophoneShow);
    // After a full reset GetInstance attaches its new record, whereas after resetSave it returns
    // the old one unattached.
    EXPECT_EQ(SSaveLoad::pkgInstance.lock().get(), &fresh);
}

}  // namespace
}  // namespace tuvik
