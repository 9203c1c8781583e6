#pragma once
#include <string>
#include <string_view>

#include "platform/storage/Result.h"

namespace tuvik {

// Base64 of RFC 4648, standard alphabet, with padding.
namespace Base64 {

// One line, no line breaks, padded to a multiple of 4 characters.
std::string Encode(std::string_view bytes);

// Strict decoding, so that every byte string has exactly one accepted text (besides white space):
// - space, tab, CR and LF are skipped wherever they are (a file touched by an editor still loads);
// - any other character outside the alphabet is an error, and so is '=' anywhere but as the one
//   or two last characters of the text;
// - the text without white space must have a length that is a multiple of 4 (a truncated text is
//   an error, not a shorter result);
// - the bits that padding leaves over in the last character must be zero (RFC 4648 section 3.5
//   allows rejecting them; accepting them would make "QQ==" and "QR==" the same bytes).
// Offsets in the error messages count characters of `text`, white space included.
Result<std::string> Decode(std::string_view text);

}  // namespace Base64
}  // namespace tuvik
