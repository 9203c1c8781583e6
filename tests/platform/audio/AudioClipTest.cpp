#include "platform/audio/AudioClip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tuvik {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Each;

// A stereo clip of 4 frames whose samples name their frame and channel: frame f is (f, f + 0.5).
AudioClip NumberedStereoClip() {
    AudioClip clip("numbered", 4, 2, 8000);
    const std::vector<float> samples = {0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f};
    EXPECT_TRUE(clip.SetData(samples, 0));
    return clip;
}

TEST(AudioClipTest, IsSilentAndDescribesItself) {
    AudioClip clip("beep", 22050, 2, 44100);
    EXPECT_EQ(clip.name(), "beep");
    EXPECT_EQ(clip.samples(), 22050);
    EXPECT_EQ(clip.channels(), 2);
    EXPECT_EQ(clip.frequency(), 44100);
    EXPECT_FLOAT_EQ(clip.length(), 0.5f);
    EXPECT_EQ(clip.data().size(), 44100u);
    EXPECT_THAT(clip.data(), Each(0.0f));
}

TEST(AudioClipTest, RejectsImpossibleShapes) {
    struct Shape { int frames, channels, frequency; };
    for (Shape shape : {Shape{0, 1, 44100}, Shape{-5, 1, 44100}, Shape{10, 0, 44100}, Shape{10, 3, 44100},
                        Shape{10, 1, 0}, Shape{10, 2, -8000}}) {
        EXPECT_THROW(AudioClip("bad", shape.frames, shape.channels, shape.frequency), std::invalid_argument)
            << shape.frames << " frames, " << shape.channels << " channels, " << shape.frequency << " Hz";
    }
}

TEST(AudioClipTest, GetDataWrapsPastTheEnd) {
    const AudioClip clip = NumberedStereoClip();
    std::vector<float> out(6);
    ASSERT_TRUE(clip.GetData(out, 3));
    EXPECT_THAT(out, ElementsAre(3, 3.5f, 0, 0.5f, 1, 1.5f));

    std::vector<float> longerThanClip(20);  // wraps more than once
    ASSERT_TRUE(clip.GetData(longerThanClip, 2));
    EXPECT_THAT(longerThanClip, ElementsAre(2, 2.5f, 3, 3.5f, 0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 0, 0.5f, 1, 1.5f,
                                            2, 2.5f, 3, 3.5f));
}

TEST(AudioClipTest, SetDataWrapsPastTheEnd) {
    AudioClip clip = NumberedStereoClip();
    const std::vector<float> in = {7, 7.5f, 8, 8.5f, 9, 9.5f};
    ASSERT_TRUE(clip.SetData(in, 2));
    EXPECT_THAT(clip.data(), ElementsAre(9, 9.5f, 1, 1.5f, 7, 7.5f, 8, 8.5f));

    AudioClip mono("mono", 3, 1, 8000);
    const std::vector<float> longer = {1, 2, 3, 4};  // the last write wins where it laps itself
    ASSERT_TRUE(mono.SetData(longer, 1));
    EXPECT_THAT(mono.data(), ElementsAre(3, 4, 2));
}

TEST(AudioClipTest, ASixteenBitClipReadsAsFloatsWrapsAndRoundsWhatIsWritten) {
    AudioClip clip("pcm", 2, 8000, std::vector<std::int16_t>{0, 16384, -32768, 32767, 8192, -8192});
    EXPECT_TRUE(clip.sixteenBit());
    EXPECT_EQ(clip.samples(), 3);
    std::vector<float> out(8);
    ASSERT_TRUE(clip.GetData(out, 1));
    EXPECT_THAT(out, ElementsAre(-1, 32767 / 32768.0f, 0.25f, -0.25f, 0, 0.5f, -1, 32767 / 32768.0f));
    const std::vector<float> in = {0.5f + 0.4f / 32768, 2, -3, 0.25f - 0.6f / 32768};
    ASSERT_TRUE(clip.SetData(in, 2));
    EXPECT_THAT(clip.data(), ElementsAre(-1, 0.25f - 1 / 32768.0f, -1, 32767 / 32768.0f, 0.5f, 32767 / 32768.0f));

    AudioClip floats("float", 1, 8000, std::vector<float>{0.3f, 9});
    EXPECT_FALSE(floats.sixteenBit());
    EXPECT_THAT(floats.data(), ElementsAre(0.3f, 9));
    EXPECT_THROW(AudioClip("partial", 2, 8000, std::vector<std::int16_t>{1, 2, 3}), std::invalid_argument);
    EXPECT_THROW(AudioClip("none", 1, 8000, std::vector<float>{}), std::invalid_argument);
}

TEST(AudioClipTest, RefusesBadOffsetsAndPartialFramesWithoutTouchingAnything) {
    AudioClip clip = NumberedStereoClip();
    const std::vector<float> before = clip.data();
    struct Case { int offset; std::size_t count; };
    for (Case c : {Case{-1, 2}, Case{4, 2}, Case{100, 2}, Case{0, 3}, Case{1, 1}}) {
        std::vector<float> out(c.count, -9);
        EXPECT_FALSE(clip.GetData(out, c.offset)) << "offset " << c.offset << ", " << c.count << " samples";
        EXPECT_THAT(out, Each(-9.0f));
        EXPECT_FALSE(clip.SetData(out, c.offset)) << "offset " << c.offset << ", " << c.count << " samples";
        EXPECT_THAT(clip.data(), ElementsAreArray(before));
    }
}

}  // namespace
}  // namespace tuvik
