/*
 * Checks how assets are found by name, read and parsed, using files written to a temporary folder
 * that an environment variable makes the assets folder. Lookups have three outcomes that must stay
 * apart: present, absent, which is no error, and an error whose message is compared in full or in
 * part. Text and Read hand errors back to the caller, while Json logs one line and returns
 * nothing. In-memory registrations are process-wide state, so the fixture resets that state around
 * each test. The last two tests use no fixture and check how the folders themselves are chosen.
 */
#include "platform/assets/Assets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "support/Files.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// An assets folder of its own (inside a temp folder, so that there is something outside it to
// reach for), with the process state reset around every test.
class AssetsTest : public ::testing::Test {
protected:
    // Runs after the members below are initialized, so `folder` already has its value.
    AssetsTest() { fs::create_directories(folder); }
    // Resetting before as well as after keeps a registration made elsewhere in the process from
    // standing in for a test's files.
    void SetUp() override { ProcessState::ResetAll(); }
    void TearDown() override { ProcessState::ResetAll(); }

    // `file` is relative to the assets folder and includes the extension, unlike the names given
    // to Assets. Missing parent folders are created.
    void Put(const std::string& file, const std::string& text) {
        fs::create_directories((folder / file).parent_path());
        test::WriteBytes(folder / file, text);
    }
    // The path as error messages quote it: the asset name "folder" becomes <assets
    // folder>/folder.json.
    std::string FileOf(const std::string& name) const { return (folder / (name + ".json")).string(); }

    // The order matters: `folder` is built from `temp`, and `env` from `folder`. They are
    // destroyed in reverse, so the variable's guard goes before the folder it points to.
    test::TempDir temp;
    fs::path folder = temp / "assets";
    test::ScopedEnv env{"TUVIK_ASSETS_DIR", folder.string()};
    Log::Capture log;
};

TEST_F(AssetsTest, TextTellsAbsentEmptyAndPresentApart) {
    Put("languages.json", "{\"Languages\":[]}");
    Put("blank.json", "");
    Put("controllers/home.json", "home");
    // A plain file, so that "solid/x" below asks for something inside a thing that is not a
    // folder. That too counts as absent, not as an error.
    Put("solid", "a file where a folder could be");

    auto present = Assets::Text("languages");
    ASSERT_TRUE(present.ok()) << present.error();
    EXPECT_EQ(present.value(), "{\"Languages\":[]}");
    EXPECT_EQ(Assets::Text("controllers/home").value(), "home");

    auto blank = Assets::Text("blank");
    ASSERT_TRUE(blank.ok()) << blank.error();
    // The result holds an optional: ok() says that nothing went wrong, has_value() that the asset
    // exists. An empty file is present, with empty text.
    ASSERT_TRUE(blank.value().has_value());
    EXPECT_EQ(*blank.value(), "");

    // "a..b" belongs here because its dots are inside a name part. Only a part that is exactly
    // ".." is refused.
    for (const char* absent : {"missing", "controllers/missing", "nowhere/home", "solid/x", "a..b"}) {
        auto result = Assets::Text(absent);
        ASSERT_TRUE(result.ok()) << absent << ": " << result.error();
        EXPECT_FALSE(result.value().has_value()) << absent;
    }
    EXPECT_THAT(log.lines(), IsEmpty());  // Text leaves the wording to its caller
}

TEST_F(AssetsTest, SomethingThereThatCannotBeReadIsAnErrorNamingTheFile) {
    fs::create_directories(folder / "folder.json");
    // The link exists but its target does not. This is reported as an error, unlike a name with
    // nothing at all behind it.
    fs::create_symlink(folder / "gone.json", folder / "dangling.json");
    Put("huge.json", "");
    // One byte over the limit: 16777216 + 1 gives the 16777217 in the message.
    fs::resize_file(folder / "huge.json", Assets::kMaxBytes + 1);  // sparse: no disk used

    EXPECT_EQ(Assets::Text("folder").error(), "cannot read " + FileOf("folder") + ": not a regular file");
    EXPECT_EQ(Assets::Text("dangling").error(), "cannot read " + FileOf("dangling") + ": No such file or directory");
    EXPECT_EQ(Assets::Text("huge").error(), "cannot read " + FileOf("huge") + ": 16777217 bytes, over the limit of 16777216");

    // Json says the same, once, and goes on without the asset.
    EXPECT_FALSE(Assets::Json("folder").has_value());
    EXPECT_THAT(log.texts(), ElementsAre("cannot read " + FileOf("folder") + ": not a regular file"));
}

TEST_F(AssetsTest, JsonKeepsKeysInFileOrder) {
    Put("controllers/home.json", R"({"zebra": 1, "apple": [true, null], "mango": {"b": "x", "a": 2.5}})");
    auto home = Assets::Json("controllers/home");
    ASSERT_TRUE(home.has_value());
    // Sorted keys would give apple, mango, zebra, and "a" before "b" in the inner object. Code
    // that walks an asset can rely on the order in the file; dump() drops just the spacing.
    EXPECT_EQ(home->dump(), R"({"zebra":1,"apple":[true,null],"mango":{"b":"x","a":2.5}})");
    EXPECT_THAT(log.lines(), IsEmpty());
}

// Json has two ways to say "no data" here: a file that is empty or all white space gives a JSON
// null, a missing one gives an empty optional. Neither is logged.
TEST_F(AssetsTest, JsonOfAnAssetWithNoValueInItIsNullAndOfAnAbsentOneNothing) {
    Put("blank.json", "");
    Put("spaces.json", " \n\t\r\n");
    for (const char* name : {"blank", "spaces"}) {
        auto value = Assets::Json(name);
        ASSERT_TRUE(value.has_value()) << name;
        EXPECT_TRUE(value->is_null()) << name;
    }
    EXPECT_FALSE(Assets::Json("missing").has_value());
    EXPECT_THAT(log.lines(), IsEmpty());  // absence is for the caller to report in its own words
}

TEST_F(AssetsTest, BrokenJsonGivesOneErrorLineNamingTheFileAndTheProblem) {
    // Each problem is only a part of the expected line. The first row includes the position as
    // well, to show that line and column are reported.
    const struct {
        std::string text;
        std::string problem;
    } cases[] = {
        {"{", "line 1, column 2: syntax error while parsing object key - unexpected end of input"},
        {"{\"a\": 1} trailing", "syntax error while parsing value - invalid literal"},
        {"[1, 2,]", "syntax error while parsing value - unexpected ']'"},
        {"\"\xff\"", "ill-formed UTF-8 byte"},
        {"{\"a\": 1, // a comment\n}", "syntax error"},
    };
    for (const auto& c : cases) {
        // The same file is overwritten for each case, and each time the new text's problem is
        // expected, so a result kept from an earlier read would fail here.
        Put("broken.json", c.text);
        // Drops the previous case's line, so that the count of one below is for this case alone.
        log.Clear();
        EXPECT_FALSE(Assets::Json("broken").has_value()) << c.text;
        ASSERT_EQ(log.lines().size(), 1u) << c.text;
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_THAT(log.lines()[0].text, StartsWith("cannot load " + FileOf("broken") + ": not valid JSON: parse error at "));
        EXPECT_THAT(log.lines()[0].text, HasSubstr(c.problem)) << c.text;
    }
}

TEST_F(AssetsTest, JsonNestedDeeperThanTheBoundIsRefused) {
    // Puts a 0 inside `depth` levels of nesting: nested(2, "[", "]") gives "[[0]]".
    auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        text += "0";
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    // Exactly at the bound of 128 levels, which is still accepted; the next file has 129 and is
    // refused.
    Put("deepest.json", nested(Assets::kMaxJsonDepth, "[", "]"));
    Put("arrays.json", nested(Assets::kMaxJsonDepth + 1, "[", "]"));
    Put("objects.json", nested(Assets::kMaxJsonDepth, "{\"k\":", "}"));  // 128 objects and the value
    // One object around 128 arrays makes 129 levels, so objects and arrays count towards the same
    // bound.
    Put("mixed.json", "{\"k\":" + nested(Assets::kMaxJsonDepth, "[", "]") + "}");

    EXPECT_TRUE(Assets::Json("deepest").has_value());
    EXPECT_TRUE(Assets::Json("objects").has_value());
    EXPECT_THAT(log.lines(), IsEmpty());
    EXPECT_FALSE(Assets::Json("arrays").has_value());
    EXPECT_FALSE(Assets::Json("mixed").has_value());
    EXPECT_THAT(log.texts(), ElementsAre("cannot load " + FileOf("arrays") + ": nested deeper than 128 levels",
                                         "cannot load " + FileOf("mixed") + ": nested deeper than 128 levels"));
}

TEST_F(AssetsTest, NamesThatCouldLeaveTheFolderAreRefused) {
    // What each of them would reach if it were taken as a path.
    test::WriteBytes(temp / "secret.json", "{\"pin\": 1234}");
    // A real file for the names that contain "languages": if the NUL cut the name short, or "./"
    // were dropped, the lookup would succeed and the test would fail.
    Put("languages.json", "{}");

    // Each name is paired with the full message. Control characters appear escaped in it, such as
    // \x0a for a newline, so the message stays on one line. The name with the NUL is built with
    // its length, 23 characters (9 + 1 + 13), because a plain C string would end at the NUL.
    const struct {
        std::string name;
        std::string message;
    } cases[] = {
        {"../secret", R"(asset name "../secret" refused: a ".." part would leave the assets folder)"},
        {"controllers/../../secret", R"(asset name "controllers/../../secret" refused: a ".." part would leave the assets folder)"},
        {"..", R"(asset name ".." refused: a ".." part would leave the assets folder)"},
        {(temp / "secret").string(), "asset name \"" + (temp / "secret").string() + "\" refused: it is an absolute path"},
        {std::string("languages\0/../../secret", 23), R"(asset name "languages\x00/../../secret" refused: it holds a control character)"},
        {"lang\nuages", R"(asset name "lang\x0auages" refused: it holds a control character)"},
        {"./languages", R"(asset name "./languages" refused: it has an empty or "." part)"},
        {"controllers//home", R"(asset name "controllers//home" refused: it has an empty or "." part)"},
        {"controllers/", R"(asset name "controllers/" refused: it has an empty or "." part)"},
        {"", R"(asset name "" refused: it is empty)"},
    };
    for (const auto& c : cases) {
        auto text = Assets::Text(c.name);
        ASSERT_FALSE(text.ok()) << c.message;
        EXPECT_EQ(text.error(), c.message);

        log.Clear();
        // The same refusal in three forms: Text returns the message, Json logs it and returns
        // nothing, and Register throws. A name that cannot be read cannot be registered either.
        EXPECT_FALSE(Assets::Json(c.name).has_value()) << c.message;
        EXPECT_THAT(log.texts(), ElementsAre(c.message));

        EXPECT_THROW(Assets::Register(c.name, "{}"), std::invalid_argument) << c.message;
    }
}

TEST_F(AssetsTest, RegistrationsStandInForFilesUntilTheProcessStateIsReset) {
    Put("languages.json", "[\"on disk\"]");
    Put("hidden.json", "[\"on disk\"]");

    Assets::Register("languages", "[\"in memory\"]");
    // Registering nullopt makes an asset absent although its file is on disk, whereas the empty
    // string on the next line makes one that is present and empty.
    Assets::Register("hidden", std::nullopt);
    Assets::Register("blank", "");
    Assets::Register("controllers/broken", "{");

    EXPECT_EQ(Assets::Json("languages")->dump(), "[\"in memory\"]");
    EXPECT_FALSE(Assets::Text("hidden").value().has_value());
    EXPECT_EQ(Assets::Text("blank").value(), std::optional<std::string>(""));
    EXPECT_FALSE(Assets::Json("controllers/broken").has_value());
    // The message names the asset and says it was registered in memory, since there is no file to
    // point to.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0].text,
                StartsWith(R"(cannot load asset "controllers/broken" (registered in memory): not valid JSON: )"));

    Assets::Register("languages", "[\"again\"]");  // a later registration replaces an earlier one
    EXPECT_EQ(Assets::Text("languages").value(), "[\"again\"]");

    EXPECT_THAT(ProcessState::Entries(), Contains("Assets"));
    // After the reset the files show through again: "hidden" is back, and "blank", which had no
    // file, is absent.
    ProcessState::ResetAll();
    EXPECT_EQ(Assets::Text("languages").value(), "[\"on disk\"]");
    EXPECT_EQ(Assets::Text("hidden").value(), "[\"on disk\"]");
    EXPECT_FALSE(Assets::Text("blank").value().has_value());
}

TEST_F(AssetsTest, BinaryAssetsComeFromTheAssetsFolderElseTheGeneratedOneElseARegistration) {
    const fs::path generated = temp / "generated";
    test::ScopedEnv generatedEnv{"TUVIK_GENERATED_ASSETS_DIR", generated.string()};
    // Seven bytes including a NUL, a control byte and 0xff. The length is passed explicitly,
    // because without it the string would stop after "glTF".
    const std::string binary("glTF\0\x01\xff", 7);
    Put("models/own.glb", binary);
    fs::create_directories(generated / "models");
    // The same name exists in both folders, and the assets folder must win.
    test::WriteBytes(generated / "models/own.glb", "shadowed by the assets folder");
    test::WriteBytes(generated / "models/made.glb", "made by the build");
    // Same name with another extension; a lookup for ".glb" must not pick it up.
    test::WriteBytes(generated / "models/made.json", "not the extension asked for");
    // A folder where the file should be: Read reports an error naming its path instead of treating
    // the asset as absent.
    fs::create_directories(folder / "models/folder.glb");
    Assets::Register("models/memory", binary);

    auto own = Assets::Read("models/own", ".glb");
    ASSERT_TRUE(own.ok() && own.value()) << (own.ok() ? "absent" : own.error());
    EXPECT_EQ(own.value()->data, binary) << "bytes as they are, NULs included";
    EXPECT_EQ(own.value()->source, (folder / "models/own.glb").string());
    // Locate answers with the path instead of the contents, here in the generated folder because
    // the assets folder has no such file.
    EXPECT_EQ(Assets::Locate("models/made", ".glb").value(), generated / "models/made.glb");
    EXPECT_EQ(Assets::Read("models/made", ".glb").value()->data, "made by the build");
    EXPECT_EQ(Assets::Read("models/memory", ".glb").value()->data, binary);
    EXPECT_THAT(Assets::Read("models/memory", ".glb").value()->source, HasSubstr("registered in memory"));

    EXPECT_FALSE(Assets::Read("models/none", ".glb").value().has_value());
    EXPECT_FALSE(Assets::Locate("models/none", ".glb").value().has_value());
    auto folderThere = Assets::Read("models/folder", ".glb");
    ASSERT_FALSE(folderThere.ok());
    EXPECT_THAT(folderThere.error(), HasSubstr((folder / "models/folder.glb").string()));
    // Names are checked for binary assets too, with the same wording, and Locate refuses an
    // absolute name in the same way.
    auto refused = Assets::Read("../models/own", ".glb");
    ASSERT_FALSE(refused.ok());
    EXPECT_THAT(refused.error(), StartsWith("asset name \"../models/own\" refused"));
    EXPECT_FALSE(Assets::Locate("/abs", ".glb").ok());
    EXPECT_THAT(log.lines(), IsEmpty()) << "Read never logs";
}

TEST_F(AssetsTest, JsonTheAssetsFolderLacksComesFromTheGeneratedOne) {
    const fs::path generated = temp / "generated";
    test::ScopedEnv generatedEnv{"TUVIK_GENERATED_ASSETS_DIR", generated.string()};
    Put("sprites/own.json", "{\"from\": \"assets\"}");
    fs::create_directories(generated / "sprites");
    // Differs from the copy in the assets folder, so the value of "from" tells which file was
    // read.
    test::WriteBytes(generated / "sprites/own.json", "{\"from\": \"generated\"}");
    test::WriteBytes(generated / "sprites/made.json", "{\"from\": \"generated\"}");
    test::WriteBytes(generated / "sprites/broken.json", "{");

    EXPECT_EQ((*Assets::Json("sprites/own"))["from"], "assets");
    EXPECT_EQ((*Assets::Json("sprites/made"))["from"], "generated");
    EXPECT_EQ(Assets::Text("sprites/made").value(), "{\"from\": \"generated\"}");
    EXPECT_FALSE(Assets::Json("sprites/none").has_value());
    EXPECT_THAT(log.lines(), IsEmpty());
    // The parse error must name the generated file, since that is the one to look at; there is no
    // broken.json in the assets folder.
    EXPECT_FALSE(Assets::Json("sprites/broken").has_value());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0].text, HasSubstr((generated / "sprites/broken.json").string()));
}

TEST(AssetsFolderTest, GeneratedAssetsAreInTheBuildsFolderUnlessTheEnvironmentSaysOtherwise) {
    // An unset variable and one set to the empty string are treated alike: both give the default
    // folder.
    for (std::optional<std::string> unset : {std::optional<std::string>(), std::optional<std::string>("")}) {
        test::ScopedEnv env{"TUVIK_GENERATED_ASSETS_DIR", unset};
        EXPECT_TRUE(Assets::GeneratedFolder().is_absolute());
        EXPECT_EQ(Assets::GeneratedFolder().filename(), "generated-assets");
    }
    // A value from the environment is used as it stands. This relative path is not made absolute,
    // although the default is.
    test::ScopedEnv env{"TUVIK_GENERATED_ASSETS_DIR", "elsewhere/made"};
    EXPECT_EQ(Assets::GeneratedFolder(), fs::path("elsewhere/made"));
}

TEST(AssetsFolderTest, IsTheProjectsAssetsFolderUnlessTheEnvironmentSaysOtherwise) {
    for (std::optional<std::string> unset : {std::optional<std::string>(), std::optional<std::string>("")}) {
        test::ScopedEnv env{"TUVIK_ASSETS_DIR", unset};
        EXPECT_TRUE(Assets::Folder().is_absolute());
        // Checks for a file expected in the project's own assets folder, so a default pointing to
        // some other folder fails. It needs the real assets folder to be present where the test
        // runs.
        EXPECT_TRUE(fs::is_regular_file(Assets::Folder() / "README.md")) << Assets::Folder();
    }
    test::ScopedEnv env{"TUVIK_ASSETS_DIR", "elsewhere/assets"};
    EXPECT_EQ(Assets::Folder(), fs::path("elsewhere/assets"));
}

}  // namespace
}  // namespace tuvik
