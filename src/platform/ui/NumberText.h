#pragma once
#include <string>
#include <string_view>

namespace tuvik::NumberText {

// A number shown in a text: `format` with its placeholder 0 filled by the number, by {fmt}'s rules
// ("{0}", "Score: {0}", "{0:.1f}", "{0:>4}"; "{{" and "}}" are braces), read at run time since the
// formats are scene data. An empty format is the plain number. A format that cannot show the number
// (a brace left open, a placeholder but 0, a kind the number has not, a result longer than
// kMaxLength) shows the plain number instead, with one error line for each such format; nothing
// throws.
inline constexpr std::size_t kMaxLength = 1024;

// The float as it is: the plain form is the shortest that reads back as the same float (0.1f is "0.1").
std::string Float(std::string_view format, float value);
// ⌊value⌋, the largest whole number not above it (−0.5 is −1), whatever its size: the plain form
// is its decimal digits. Not a number is "nan", and the infinities "inf" and "-inf".
std::string Whole(std::string_view format, double value);

}  // namespace tuvik::NumberText
