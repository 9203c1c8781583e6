#include "platform/storage/Utf8.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace tuvik {
namespace {

using ::testing::HasSubstr;

TEST(Utf8Test, AcceptsWellFormedTextUpToTheLastCodePoint) {
    const std::string cases[] = {
        "",
        "plain ASCII {\"a\":1}",
        std::string("nul \0 inside", 12),
        "\xC2\x80",                   // U+0080, the first two-byte code point
        "\xDF\xBF",                   // U+07FF
        "\xE0\xA0\x80",               // U+0800, the first three-byte one
        "\xED\x9F\xBF",               // U+D7FF, just below the surrogates
        "\xEE\x80\x80",               // U+E000, just above them
        "\xEF\xBF\xBF",               // U+FFFF
        "\xF0\x90\x80\x80",           // U+10000, the first four-byte one
        "\xF4\x8F\xBF\xBF",           // U+10FFFF, the last code point
        "ni\xC3\xB1o \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x90\xB6",  // niño 你好 🐶
    };
    for (const auto& text : cases) {
        auto result = Utf8::Validate(text);
        EXPECT_TRUE(result.ok()) << ::testing::PrintToString(text) << ": " << result.error();
    }
}

struct Rejection {
    std::string bytes;
    std::string says;
};

TEST(Utf8Test, RejectsMalformedTextAndSaysWhere) {
    const Rejection cases[] = {
        {"ab\x80", "index 2: 0x80"},                 // a continuation byte with no lead
        {"\xC0\x80", "index 0: 0xC0"},               // overlong NUL
        {"\xC1\xBF", "index 0: 0xC1"},               // overlong U+007F
        {"\xE0\x9F\xBF", "index 1: 0x9F"},           // overlong U+07FF
        {"\xF0\x8F\xBF\xBF", "index 1: 0x8F"},       // overlong U+FFFF
        {"\xED\xA0\x80", "index 1: 0xA0"},           // U+D800, a surrogate
        {"\xED\xBF\xBF", "index 1: 0xBF"},           // U+DFFF
        {"\xF4\x90\x80\x80", "index 1: 0x90"},       // U+110000, past the last code point
        {"\xF5\x80\x80\x80", "index 0: 0xF5"},
        {"\xFF", "index 0: 0xFF"},
        {"x\xC3(", "index 2: 0x28"},                 // a lead byte followed by ASCII
        {"ok\xE2\x82", "cut off at the end"},        // truncated three-byte sequence
        {"\xF0\x9F\x90", "cut off at the end"},
    };
    for (const auto& c : cases) {
        auto result = Utf8::Validate(c.bytes);
        ASSERT_FALSE(result.ok()) << ::testing::PrintToString(c.bytes);
        EXPECT_THAT(result.error(), HasSubstr(c.says)) << ::testing::PrintToString(c.bytes);
        EXPECT_THAT(result.error(), ::testing::Not(HasSubstr("json.exception")));
    }
}

}  // namespace
}  // namespace tuvik
