#include "SoundManager/ClipStore.h"
#include "SoundManager/SoundTableStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <thread>
#include <vector>

#include "localisation/Translation.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "support/Files.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace tuvik::SoundManager {
namespace {
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class SoundStoresTest : public ::testing::Test {
protected:
    void SetUp() override { ProcessState::ResetAll(); }
    void TearDown() override { ProcessState::ResetAll(); }

    // A WAV file under the assets folder (or another), named as clip `name` would be.
    void WriteWav(const std::string& name, int rate, int channels, const std::vector<float>& samples) {
        WriteWavIn(folder, name, rate, channels, samples);
    }
    void WriteWavIn(const test::TempDir& in, const std::string& name, int rate, int channels,
                    const std::vector<float>& samples) {
        const auto file = in / (name + ".wav");
        std::filesystem::create_directories(file.parent_path());
        WavWriter writer(file, rate, channels, WavWriter::Encoding::Pcm16);
        writer.Write(samples);
        writer.Finish();
    }
    // A mono 16-bit file one sample over the cap, sparse so that it takes no room on the disk.
    void WriteTooLong(const std::string& name) {
        const auto le = [](std::uint32_t value, int bytes) {
            std::string out;
            for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
            return out;
        };
        const auto dataBytes = static_cast<std::uint32_t>((ClipStore::kMaxSamples + 1) * 2);
        const std::string header = "RIFF" + le(36 + dataBytes, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
                                   le(44100, 4) + le(88200, 4) + le(2, 2) + le(16, 2) + "data" + le(dataBytes, 4);
        const auto file = folder / (name + ".wav");
        test::WriteBytes(file, header);
        std::filesystem::resize_file(file, header.size() + dataBytes);
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const LogLine& line : log.lines())
            if (line.level == LogLevel::Error) errors.push_back(line.text);
        return errors;
    }

    test::TempDir folder;
    test::ScopedEnv env{"TUVIK_ASSETS_DIR", folder.path().string()};
    test::TempDir generated;
    test::ScopedEnv generatedEnv{"TUVIK_GENERATED_ASSETS_DIR", generated.path().string()};
    Log::Capture log;
};

TEST_F(SoundStoresTest, AClipIsReadFromItsWavFileOnceAndNamedAfterTheAsset) {
    WriteWav("clips/step", 22050, 2, {0.5f, -0.5f, 0.25f, -0.25f, 0, 1});
    auto clip = ClipStore::Get("clips/step");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "clips/step");
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->channels(), 2);
    ASSERT_EQ(clip->samples(), 3);
    EXPECT_TRUE(clip->sixteenBit()) << "a 16-bit file is kept in 16 bits";
    EXPECT_THAT(clip->data(), ElementsAre(0.5f, -0.5f, 0.25f, -0.25f, 0, 32767 / 32768.0f));
    {
        WavWriter writer(folder / "clips/fine.wav", 44100, 1, WavWriter::Encoding::Float32);
        writer.Write(std::vector<float>{0.3f, -0.7f});
        writer.Finish();
    }
    auto fine = ClipStore::Get("clips/fine");
    ASSERT_TRUE(fine);
    EXPECT_FALSE(fine->sixteenBit()) << "a float file keeps its floats";
    EXPECT_THAT(fine->data(), ElementsAre(0.3f, -0.7f));

    std::filesystem::remove(folder / "clips/step.wav");
    EXPECT_EQ(ClipStore::Get("clips/step"), clip) << "shared while it is held";
    fine.reset();
    WriteWav("clips/fine", 44100, 1, {0.5f});
    ASSERT_TRUE(ClipStore::Get("clips/fine"));
    EXPECT_THAT(ClipStore::Get("clips/fine")->data(), ElementsAre(0.5f)) << "let go, it is read anew";
    ProcessState::ResetAll();
    EXPECT_FALSE(ClipStore::Get("clips/step")) << "a reset forgets it";
}

TEST_F(SoundStoresTest, AClipThatCannotBeHadIsOneErrorLineAndNone) {
    WriteWav("six", 44100, 6, std::vector<float>(12, 0.1f));
    WriteWav("empty", 44100, 1, {});
    test::WriteBytes(folder / "junk.wav", "not a wav file at all");
    WriteTooLong("long");
    struct Case {
        const char* name;
        const char* error;
    };
    for (const Case& c : {Case{"missing", "cannot load clip \"missing\": cannot open "},
                          Case{"junk", "junk.wav: not a WAV file (no RIFF header)"},
                          Case{"six", "six.wav: it has 6 channels; a clip is mono or stereo"},
                          Case{"empty", "empty.wav: it holds no samples"},
                          Case{"long", "long.wav: it holds more than 33554432 samples"},
                          Case{"../outside", "asset name \"../outside\" refused: a \"..\" part would leave the assets folder"},
                          Case{"/abs", "refused: it is an absolute path"}, Case{"a//b", "refused: it has an empty or"},
                          Case{"", "asset name \"\" refused: it is empty"}}) {
        log.Clear();
        EXPECT_FALSE(ClipStore::Get(c.name)) << c.name;
        EXPECT_FALSE(ClipStore::Get(c.name)) << c.name;
        EXPECT_THAT(Errors(), ElementsAre(HasSubstr(c.error))) << "once, however often it is asked for";
    }
}

TEST_F(SoundStoresTest, ThreadsWarmingTheStoreTogetherShareOneClipPerNameAndOneErrorLine) {
    std::vector<std::string> names;
    for (int i = 0; i < 16; ++i) {
        names.push_back("clips/c" + std::to_string(i));
        WriteWav(names.back(), 22050, 1, std::vector<float>(4096, 0.1f));
    }
    names.push_back("clips/missing");
    constexpr int kThreads = 8;
    std::vector<std::vector<std::shared_ptr<AudioClip>>> seen(kThreads);
    std::latch together(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            together.arrive_and_wait();
            for (const std::string& name : names) seen[t].push_back(ClipStore::Get(name));
        });
    for (auto& thread : threads) thread.join();
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]) << "each clip is read once, by whoever asks first";
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(seen[0][i]) << names[i];
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("cannot load clip \"clips/missing\"")));
}

TEST_F(SoundStoresTest, AClipTheAssetsFolderLacksIsReadFromTheGeneratedFolder) {
    WriteWavIn(generated, "clips/made", 22050, 1, {0.25f, 0.5f});
    WriteWavIn(generated, "clips/both", 22050, 1, {0.75f});
    WriteWav("clips/both", 22050, 1, {-0.5f});
    auto made = ClipStore::Get("clips/made");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->samples(), 2);
    auto both = ClipStore::Get("clips/both");
    ASSERT_TRUE(both);
    EXPECT_NEAR(both->data()[0], -0.5f, 1e-4) << "the assets folder comes first";
    EXPECT_FALSE(ClipStore::Get("clips/neither"));
    EXPECT_THAT(Errors(), ElementsAre(AllOf(HasSubstr((folder / "clips/neither.wav").string()),
                                            HasSubstr((generated / "clips/neither.wav").string()))));
}

TEST_F(SoundStoresTest, ARegisteredClipWinsOverTheFolder) {
    WriteWav("clips/step", 44100, 1, {0.5f});
    auto own = std::make_shared<AudioClip>("mine", 10, 1, 100);
    ClipStore::Register("clips/step", own);
    EXPECT_EQ(ClipStore::Get("clips/step"), own);
    ClipStore::Register("clips/step", nullptr);
    EXPECT_FALSE(ClipStore::Get("clips/step"));
    EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(SoundStoresTest, TablesAreReadOnceWithTheirClipsFromTheClipStore) {
    auto drum = std::make_shared<AudioClip>("clips/drum", 10, 1, 100);
    ClipStore::Register("clips/drum", drum);
    Assets::Register("sounds/band", R"({"sounds": [{"audio": "clips/drum"}, {"audio": "clips/none"}]})");
    auto table = SoundTableStore::Sounds("sounds/band");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->getAudioClip(0), drum);
    EXPECT_FALSE(table->getAudioClip(1)) << "a missing clip leaves its slot silent";
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("cannot load clip \"clips/none\"")));
    Assets::Register("sounds/band", std::nullopt);
    EXPECT_EQ(SoundTableStore::Sounds("sounds/band"), table);

    Assets::Register("voices/hi", R"({"useLanguage": "en", "voicesCollection": [
        {"languageId": "en", "narrations": [{"stringId": "hi", "voice": "clips/drum"}]}]})");
    auto voices = SoundTableStore::Voices("voices/hi");
    ASSERT_TRUE(voices);
    EXPECT_EQ(voices->getAudioClip("hi"), drum);
}

TEST_F(SoundStoresTest, LangInAClipNameIsTheAppsLanguageWithATableForEachLanguage) {
    Assets::Register("languages", R"({"OriginalText": {"languageId": "en", "translations": []}, "Languages": [
        {"languageId": "en", "translations": []}, {"languageId": "fr", "translations": []}]})");
    const auto clip = [](const std::string& name) {
        auto made = std::make_shared<AudioClip>(name, 10, 1, 100);
        ClipStore::Register(name, made);
        return made;
    };
    const auto yesEn = clip("clips/en/yes"), yesFr = clip("clips/fr/yes"), twiceFr = clip("clips/fr/fr"),
               bell = clip("clips/bell");
    Assets::Register("sounds/yes", R"({"sounds": [{"audio": "clips/{lang}/yes"}, {"audio": "clips/bell"},
        {"audio": "clips/{lang}/no"}, {"audio": "clips/{lang}/{lang}"}]})");
    Assets::Register("sounds/bell", R"({"sounds": [{"audio": "clips/bell"}]})");
    auto& translation = Translation::GetInstance();

    translation.SetSelectedLanguage(Translation::LNG_EN);
    const auto english = SoundTableStore::Sounds("sounds/yes");
    const auto bells = SoundTableStore::Sounds("sounds/bell");
    ASSERT_TRUE(english);
    EXPECT_EQ(english->getAudioClip(0), yesEn);
    EXPECT_EQ(english->getAudioClip(1), bell);
    EXPECT_FALSE(english->getAudioClip(2));

    translation.SetSelectedLanguage(Translation::LNG_FR);
    const auto french = SoundTableStore::Sounds("sounds/yes");
    ASSERT_TRUE(french);
    EXPECT_EQ(french->getAudioClip(0), yesFr);
    EXPECT_EQ(french->getAudioClip(1), bell);
    EXPECT_FALSE(french->getAudioClip(2));
    EXPECT_EQ(french->getAudioClip(3), twiceFr) << "every {lang} is replaced";
    EXPECT_EQ(SoundTableStore::Sounds("sounds/bell"), bells) << "a table without {lang} is one for every language";

    translation.SetSelectedLanguage(Translation::LNG_EN);
    EXPECT_EQ(SoundTableStore::Sounds("sounds/yes"), english) << "each language's table is kept";
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("cannot load clip \"clips/en/no\""),
                                      HasSubstr("cannot load clip \"clips/en/en\""),
                                      HasSubstr("cannot load clip \"clips/fr/no\"")))
        << "a clip a language lacks is one error line for that language";
}

TEST_F(SoundStoresTest, ATableThatCannotBeHadIsOneErrorLineAndNone) {
    Assets::Register("sounds/broken", "{");
    Assets::Register("voices/bad", R"({"voicesCollection": 3})");
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(SoundTableStore::Sounds("sounds/absent"));
        EXPECT_FALSE(SoundTableStore::Sounds("sounds/broken"));
        EXPECT_FALSE(SoundTableStore::Voices("voices/bad"));
        EXPECT_FALSE(SoundTableStore::Voices("../up"));
    }
    EXPECT_THAT(Errors(), ElementsAre("cannot load sound table \"sounds/absent\": there is no such asset",
                                      "cannot load sound table \"sounds/broken\": not valid JSON",
                                      "cannot load voice table \"voices/bad\": voicesCollection is not a list",
                                      HasSubstr("cannot load voice table \"../up\": asset name \"../up\" refused")));
}

}  // namespace
}  // namespace tuvik::SoundManager
