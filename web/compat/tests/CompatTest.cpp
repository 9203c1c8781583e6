// The compat headers against the standard's results, for the browser's build (run with node by
// scripts/web-test.sh): the shortest float and double text of to_chars, the reading of from_chars
// with its errors, bit_cast and atomic_ref.
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>

namespace {

// Expect raises this count and main turns it into the exit status, so a failed check never stops
// the ones after it.
int failures = 0;

void Expect(bool ok, const std::string& what) {
    if (ok) return;
    std::printf("FAILED: %s\n", what.c_str());
    ++failures;
}

template <class T>
std::string Text(T value) {
    // The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters, so
    // 64 leaves ample room.
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating null, so the string has to be built from the range up to end.
    return error == std::errc{} ? std::string(text, end) : "error";
}

template <class T>
void ExpectText(T value, const std::string& expected) {
    const std::string got = Text(value);
    Expect(got == expected, "to_chars gave \"" + got + "\", not \"" + expected + "\"");
}

struct Read {
    const char* text;
    // Rows with an error expect 0, the value main sets before each read, because from_chars leaves
    // its target alone when it fails.
    double value;
    std::errc error;
    int used;  // characters taken
};

}  // namespace

int main() {
    // Shortest digits, fixed or scientific by length, fixed on a tie.
    ExpectText(0.1, "0.1");
    ExpectText(100.0, "100");
    ExpectText(1e6, "1e+06");
    ExpectText(123456789.0, "123456789");
    ExpectText(1e21, "1e+21");
    ExpectText(1e-5, "1e-05");
    // Scientific wins here with 5 characters against 6 for "0.0001"; 0.001 below ties at 5 and so
    // stays fixed.
    ExpectText(0.0001, "1e-04");
    ExpectText(0.001, "0.001");
    // Fixed takes 20 characters against 22 for 1.2345678901234567e+19, and its digits are those of
    // the stored double, not of the literal.
    ExpectText(12345678901234567890.0, "12345678901234567168");  // a whole number in full
    ExpectText(5e-324, "5e-324");
    ExpectText(std::numeric_limits<double>::max(), "1.7976931348623157e+308");
    ExpectText(-2.5, "-2.5");
    ExpectText(-0.0, "-0");
    ExpectText(0.0, "0");
    ExpectText(std::numeric_limits<double>::infinity(), "inf");
    ExpectText(100.12f, "100.12");
    ExpectText(0.04f, "0.04");
    ExpectText(16777216.0f, "16777216");
    ExpectText(3.4028235e38f, "3.4028235e+38");
    // "0.125" needs 5 characters.
    char small[3];
    Expect(std::to_chars(small, small + sizeof small, 0.125).ec == std::errc::value_too_large, "no room is an error");

    const Read reads[] = {
        {"2.5", 2.5, {}, 3},
        {"-0.04 s", -0.04, {}, 5},
        {"1e3x", 1000, {}, 3},
        {"1e", 1, {}, 1},        // an exponent with no digits is not part of it
        {".5", 0.5, {}, 2},
        {"5.", 5, {}, 2},
        {"inf", std::numeric_limits<double>::infinity(), {}, 3},
        {"+1", 0, std::errc::invalid_argument, 0},  // no "+"
        {" 1", 0, std::errc::invalid_argument, 0},  // no spaces
        {"-", 0, std::errc::invalid_argument, 0},
        {"x", 0, std::errc::invalid_argument, 0},
        {"1e999", 0, std::errc::result_out_of_range, 5},
    };
    for (const Read& read : reads) {
        const std::string text = read.text;
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        Expect(error == read.error, "from_chars(\"" + text + "\"): another error");
        // An invalid pattern takes nothing, while an out-of-range one is still consumed whole,
        // hence 5 for "1e999".
        Expect(end - text.data() == read.used, "from_chars(\"" + text + "\"): took " + std::to_string(end - text.data()));
        Expect(value == read.value, "from_chars(\"" + text + "\"): read " + Text(value));
    }
    float f = 0;
    const std::string f32 = "100.12";
    // The result goes unchecked because f starts at 0, so a failed read shows up in the
    // comparison.
    std::from_chars(f32.data(), f32.data() + f32.size(), f);
    Expect(f == 100.12f, "from_chars into a float");

    // Exponent bits 127 shifted left by 23 give 0x3f800000; the sign bit with exponent 128 gives
    // 0xc0000000.
    Expect(std::bit_cast<std::uint32_t>(1.0f) == 0x3f800000u, "bit_cast of 1.0f");
    Expect(std::bit_cast<float>(0xc0000000u) == -2.0f, "bit_cast to -2.0f");
    float shared = 1.5f;
    // The atomic_ref is a temporary that ends with this statement, since shared may not be read
    // directly while one refers to it.
    std::atomic_ref(shared).store(2.5f, std::memory_order_relaxed);
    Expect(shared == 2.5f && std::atomic_ref(shared).load() == 2.5f, "atomic_ref stores and loads");

    std::printf("%s\n", failures == 0 ? "compat: all passed" : "compat: failures");
    return failures == 0 ? 0 : 1;
}
