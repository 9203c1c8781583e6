/*
 * Checks that a Record can be turned into JSON and that JSON can be laid over an existing Record.
 * Sample names its fields once in Fields, and both ToJson and OverwriteFromJson work through that
 * list. Overwriting is tolerant about single keys, where a bad value leaves that field alone, but
 * strict about the document: if it does not parse or is not an object, no field changes.
 */
#include "platform/storage/Record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tuvik {
namespace {

using ::testing::HasSubstr;

// Field order deliberately not alphabetical: the output must follow declaration order.
struct Sample : Record {
    // These defaults are distinctive, so the tests can tell a field that was left alone from one
    // that was set.
    bool zeta = false;
    int count = 7;
    float ratio = 0.5f;
    std::string name = "tuvik";
    bool alpha = true;
    void Fields(FieldVisitor& v) override {
        // The visitor gets each key with a reference to its field, so the same list serves for
        // writing and reading. A field left out here would be neither saved nor loaded, and the
        // order of these calls is the order of the output.
        v("zeta", zeta);
        v("count", count);
        v("ratio", ratio);
        v("name", name);
        v("alpha", alpha);
    }
};

TEST(RecordTest, WritesCompactJsonInDeclarationOrder) {
    Sample s;
    EXPECT_EQ(ToJson(s), R"({"zeta":false,"count":7,"ratio":0.5,"name":"tuvik","alpha":true})");

    // The smallest int is spelled this way because 2147483648 on its own does not fit in an int.
    s.count = -2147483647 - 1;
    s.ratio = 0.1f;  // shortest form of the float, not of the double next to it
    s.name = "say \"hi\"\n ni\xC3\xB1o";
    EXPECT_EQ(ToJson(s),
              "{\"zeta\":false,\"count\":-2147483648,\"ratio\":0.1,"
              "\"name\":\"say \\\"hi\\\"\\n ni\xC3\xB1o\",\"alpha\":true}");
}

TEST(RecordTest, WritesValidJsonEvenFromValuesJsonCannotHold) {
    Sample s;
    // JSON has no infinity, and the byte FF never occurs in UTF-8. Both are replaced, by null and
    // by U+FFFD, so that the result still parses below.
    s.ratio = std::numeric_limits<float>::infinity();
    s.name = "bad \xFF byte";
    std::string json = ToJson(s);
    EXPECT_THAT(json, HasSubstr("\"ratio\":null"));
    EXPECT_THAT(json, HasSubstr("\"name\":\"bad \xEF\xBF\xBD byte\""));  // U+FFFD

    Sample back;
    ASSERT_TRUE(OverwriteFromJson(back, json).ok());
    EXPECT_EQ(back.ratio, 0.5f);  // null is no number: the field keeps its value
}

TEST(RecordTest, RoundTripsEveryFieldType) {
    Sample s;
    // Every value here differs from its default, so a field lost on the way would show up in the
    // fresh Sample.
    s.zeta = true;
    s.count = 2147483647;
    s.ratio = -1.25e-7f;
    s.name = "\xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x90\xB6";
    s.alpha = false;
    Sample back;
    ASSERT_TRUE(OverwriteFromJson(back, ToJson(s)).ok());
    EXPECT_EQ(back.zeta, true);
    EXPECT_EQ(back.count, 2147483647);
    // Exact equality is right even for a float: the shortest form written out reads back as the
    // same value.
    EXPECT_EQ(back.ratio, -1.25e-7f);
    EXPECT_EQ(back.name, s.name);
    EXPECT_EQ(back.alpha, false);
}

TEST(RecordTest, KnownKeysSetFieldsAbsentKeysKeepThemUnknownKeysAreIgnored) {
    Sample s;
    s.count = 3;
    // The "zeta" inside "other" is false and must not count; only keys at the top level are
    // matched.
    ASSERT_TRUE(OverwriteFromJson(s, R"({"other":{"zeta":false},"zeta":true,"name":"x","more":[1]})").ok());
    EXPECT_EQ(s.zeta, true);
    EXPECT_EQ(s.name, "x");
    EXPECT_EQ(s.count, 3);  // absent: kept, not reset to the default 7
    EXPECT_EQ(s.ratio, 0.5f);
    EXPECT_EQ(s.alpha, true);

    ASSERT_TRUE(OverwriteFromJson(s, " { } ").ok());
    EXPECT_EQ(ToJson(s), R"({"zeta":true,"count":3,"ratio":0.5,"name":"x","alpha":true})");
}

struct TypedCase {
    std::string json;
    std::string after;  // ToJson of a default Sample once the json is applied
};

TEST(RecordTest, AValueOfTheWrongTypeIsIgnoredForItsKeyOnly) {
    const std::string defaults = R"({"zeta":false,"count":7,"ratio":0.5,"name":"tuvik","alpha":true})";
    // Out-of-range numbers are refused, not converted: 18446744073709551615 is all ones in 64 bits
    // and would turn into -1 if simply cast to int. A whole number is fine for the float, so 2 is
    // taken and written back as 2.0.
    const TypedCase cases[] = {
        {R"({"zeta":1,"count":8})", R"({"zeta":false,"count":8,"ratio":0.5,"name":"tuvik","alpha":true})"},
        {R"({"zeta":"true","alpha":null})", defaults},
        {R"({"count":true})", defaults},
        {R"({"count":1.5})", defaults},
        {R"({"count":"9"})", defaults},
        {R"({"count":2147483648})", defaults},            // past int's range
        {R"({"count":-2147483649})", defaults},
        {R"({"count":18446744073709551615})", defaults},
        {R"({"count":-3})", R"({"zeta":false,"count":-3,"ratio":0.5,"name":"tuvik","alpha":true})"},
        {R"({"ratio":2})", R"({"zeta":false,"count":7,"ratio":2.0,"name":"tuvik","alpha":true})"},
        {R"({"ratio":1e39})", defaults},                  // past float's range
        {R"({"ratio":-1e300})", defaults},
        {R"({"ratio":"0.25"})", defaults},
        {R"({"name":5,"zeta":true})", R"({"zeta":true,"count":7,"ratio":0.5,"name":"tuvik","alpha":true})"},
        {R"({"name":["a"]})", defaults},
        {R"({"name":{}})", defaults},
    };
    for (const auto& c : cases) {
        Sample s;
        // A value of the wrong type is not an error for the call, which still succeeds and applies
        // the other keys.
        ASSERT_TRUE(OverwriteFromJson(s, c.json).ok()) << c.json;
        EXPECT_EQ(ToJson(s), c.after) << c.json;
    }
}

TEST(RecordTest, InvalidJsonOrJsonThatIsNotAnObjectLeavesTheRecordUntouched) {
    // The cut-off and trailing-text cases start with a valid "zeta":true. Setting fields while
    // still parsing would leave zeta changed, so the whole text has to be accepted first.
    const std::pair<std::string, std::string> cases[] = {
        {"", "not valid JSON"},
        {R"({"zeta":true,"count":)", "not valid JSON"},
        {R"({"zeta":true} trailing)", "not valid JSON"},
        {R"({"zeta":tru})", "not valid JSON"},
        {R"({"ratio":1e400})", "not valid JSON"},  // the parser refuses the overflow outright
        {"[{\"zeta\":true}]", "the JSON is an array, not an object"},
        {"true", "the JSON is a boolean, not an object"},
        {"\"zeta\"", "the JSON is a string, not an object"},
        {"null", "the JSON is null, not an object"},
        {"12", "the JSON is a number, not an object"},
    };
    for (const auto& [json, says] : cases) {
        Sample s;
        auto result = OverwriteFromJson(s, json);
        ASSERT_FALSE(result.ok()) << json;
        EXPECT_THAT(result.error(), HasSubstr(says)) << json;
        // The parser's own exception prefix must not leak into the message the caller sees.
        EXPECT_THAT(result.error(), ::testing::Not(HasSubstr("json.exception"))) << json;
        EXPECT_EQ(ToJson(s), ToJson(Sample{})) << json;
    }
}

}  // namespace
}  // namespace tuvik
