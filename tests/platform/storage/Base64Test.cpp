/*
 * Checks Base64 in both directions against known pairs, then with every byte value, and then
 * decoding alone with white space and with malformed text. Decode returns a result holding either
 * the bytes or an error message, so each test asks ok() before it reads the value. The rejection
 * table pins both what is refused and the wording that locates the problem.
 */
#include "platform/storage/Base64.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace tuvik {
namespace {

using ::testing::HasSubstr;

// Both sides are std::string so that they can hold zero bytes, given an explicit length. In the
// table, FB EF BE splits into four groups of 111110, which is 62 or '+', the alphabet's last entry
// but one.
struct Vector {
    std::string bytes;
    std::string text;
};

// RFC 4648 section 10, plus bytes that exercise every bit of the alphabet's ends.
const Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {std::string("\x00\x00\x00", 3), "AAAA"},
    {"\xFF\xFF\xFF", "////"},
    {"\xFB\xEF\xBE", "++++"},
    {"{\"m_IsMicrophoneShow\":false}", "eyJtX0lzTWljcm9waG9uZVNob3ciOmZhbHNlfQ=="},
};

TEST(Base64Test, EncodesAndDecodesTheReferenceVectors) {
    for (const auto& v : kVectors) {
        EXPECT_EQ(Base64::Encode(v.bytes), v.text);
        auto decoded = Base64::Decode(v.text);
        ASSERT_TRUE(decoded.ok()) << v.text << ": " << decoded.error();
        EXPECT_EQ(decoded.value(), v.bytes) << v.text;
    }
}

TEST(Base64Test, EveryByteValueSurvivesARoundTripAtEveryLengthModuloThree) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (std::size_t cut = 0; cut < 3; ++cut) {
        // Dropping 0, 1 or 2 bytes gives lengths 256, 255 and 254, with remainders 1, 0 and 2
        // modulo three. That covers two padding characters, none and one.
        std::string bytes = all.substr(cut);
        auto decoded = Base64::Decode(Base64::Encode(bytes));
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(decoded.value(), bytes);
    }
}

TEST(Base64Test, WhiteSpaceIsSkippedAnywhere) {
    const Vector cases[] = {
        {"foobar", " Zm9v\nYmFy"},
        {"foobar", "Zm9vYmFy\r\n"},
        {"foobar", "\tZ m 9 v Y m F y "},
        {"foob", "Zm9vYg=\n="},
        {"", " \r\n\t"},
    };
    for (const auto& c : cases) {
        // Only decoding is compared, since the white space cannot come back from Encode.
        auto decoded = Base64::Decode(c.text);
        ASSERT_TRUE(decoded.ok()) << c.text << ": " << decoded.error();
        EXPECT_EQ(decoded.value(), c.bytes) << c.text;
    }
}

struct Rejection {
    std::string text;
    std::string says;
};

TEST(Base64Test, RejectsWhatIsNotExactlyBase64AndSaysWhy) {
    // In "Zh==" the 'h' is 33, or 100001: its top two bits complete the byte 'f' and the remaining
    // 0001 is not zero. 'g' is 100000 and leaves only zeros. Accepting both would give one value
    // two spellings.
    const Rejection cases[] = {
        {"Zm9v!mFy", "'!' at offset 4 is not a Base64 character"},
        {"Zm9v\vYmFy", "byte 0x0B at offset 4"},         // vertical tab is not skipped
        {"Zm9v\xC3\xA9mFy", "byte 0xC3 at offset 4"},     // non-ASCII
        {std::string("Zm\0v", 4), "byte 0x00 at offset 2"},
        {"Zm9-", "'-' at offset 3"},                      // URL-safe alphabet is not this one
        {"Zm9vYmF", "length 7"},                          // truncated
        {"Zm9vY", "not a multiple of 4"},
        {"Zg=", "length 3"},
        {"Zg==Zm8=", "'=' padding in the middle"},
        {"Zg=a", "'=' padding in the middle"},
        {"=Zg=", "'=' padding in the middle"},
        {"Z===", "more than two '='"},
        {"====", "more than two '='"},
        {"Zh==", "non-zero bits after the last byte, at offset 1"},  // "Zg==" is the one form of "f"
        {"Zm9=", "non-zero bits after the last byte, at offset 2"},  // "Zm8=" is the one form of "fo"
    };
    for (const auto& c : cases) {
        auto decoded = Base64::Decode(c.text);
        ASSERT_FALSE(decoded.ok()) << c.text;
        EXPECT_THAT(decoded.error(), HasSubstr(c.says)) << c.text;
    }
}

}  // namespace
}  // namespace tuvik
