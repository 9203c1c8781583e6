// The repeat as a listener hears it: the listen lab's 16-bit WAV of a room with one loud or one
// steady burst in it, repeated at pitch 1.4.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/ListenLab.h"
#include "platform/audio/WavFile.h"
#include "support/Rooms.h"
#include "support/Spectrum.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {

constexpr int kRate = 44100;

class RepeatQuality : public ::testing::Test {
protected:
    // Silence, `burst` (at 44.1 kHz), silence; returns the left channel of what the lab played.
    std::vector<float> Heard(const std::vector<float>& burst) {
        std::vector<float> room(static_cast<std::size_t>(1.5 * kRate), 0.0f);
        room.insert(room.end(), burst.begin(), burst.end());
        room.resize(room.size() + 6 * kRate, 0.0f);
        test::WriteWav(dir.path() / "room.wav", room, kRate);
        std::ostringstream out, errors;
        const int code = ListenLabMain({"tuvik-listen", "--mic", (dir.path() / "room.wav").string(), "--out",
                                        (dir.path() / "heard.wav").string()},
                                       {}, out, errors);
        EXPECT_EQ(code, 0) << errors.str();
        auto reader = WavReader::Open(dir.path() / "heard.wav");
        std::vector<float> frame(2), left;
        while (reader.Read(frame) == 1) left.push_back(frame[0]);
        return left;
    }

    test::TempDir dir;
};

TEST_F(RepeatQuality, AFullScaleSquareComesBackWithoutAClippedSample) {
    std::vector<float> square(static_cast<std::size_t>(1.5 * kRate));
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 74) % 2 ? -1.0f : 1.0f;  // 298 Hz
    const std::vector<float> heard = Heard(square);
    // A 16-bit sample is clipped at ±32767 (and -32768).
    const auto clipped =
        std::count_if(heard.begin(), heard.end(), [](float s) { return std::abs(s) >= 32767.0f / 32768.0f; });
    EXPECT_EQ(clipped, 0) << "of " << heard.size();
    EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 0.95f) << "the repeat is heard, loud";
}

TEST_F(RepeatQuality, A3kHzToneComesBack90DbClean) {
    const std::vector<float> heard = Heard(test::Tone(3000, 1.5, 0.7f, kRate));
    const auto first = std::find_if(heard.begin(), heard.end(), [](float s) { return std::abs(s) >= 0.1f; });
    const auto last = std::find_if(heard.rbegin(), heard.rend(), [](float s) { return std::abs(s) >= 0.1f; });
    ASSERT_NE(first, heard.end()) << "a repeat is heard";
    const auto from = static_cast<std::size_t>(first - heard.begin()), to = heard.size() - static_cast<std::size_t>(last - heard.rbegin());
    EXPECT_NEAR(static_cast<double>(to - from) / kRate, 1.5 / 1.4, 0.01);
    // Its steady middle half second: the tone at 4.2 kHz and nothing else within 90 dB of it.
    const std::span<const float> middle(heard.data() + (from + to) / 2 - kRate / 4, kRate / 2);
    const double db = test::ToneToRestDb(middle, kRate, 4200);
    RecordProperty("toneToRestDb", std::to_string(db));
    EXPECT_NEAR(test::DominantFrequency(middle, kRate), 4200, 1);
    EXPECT_GE(db, 90);
}

}  // namespace
}  // namespace tuvik
