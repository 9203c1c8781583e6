#include "platform/storage/Base64.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace tuvik::Base64 {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::int8_t kNotInAlphabet = -1;

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table) entry = kNotInAlphabet;
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}
constexpr auto kDecodeTable = MakeDecodeTable();

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A stray character may be anything, including a control byte or half of a UTF-8 sequence, so
// the message shows printable ASCII as itself and everything else as its code.
std::string Describe(char c) {
    auto byte = static_cast<unsigned char>(c);
    char text[16];
    if (byte >= 0x21 && byte < 0x7F) {
        std::snprintf(text, sizeof text, "'%c'", c);
    } else {
        std::snprintf(text, sizeof text, "byte 0x%02X", byte);
    }
    return text;
}

}  // namespace

std::string Encode(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t group = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        text += kAlphabet[group >> 18 & 63];
        text += kAlphabet[group >> 12 & 63];
        text += kAlphabet[group >> 6 & 63];
        text += kAlphabet[group & 63];
    }
    std::size_t left = bytes.size() - i;
    if (left == 1) {
        std::uint32_t group = at(i) << 16;
        text += kAlphabet[group >> 18 & 63];
        text += kAlphabet[group >> 12 & 63];
        text += "==";
    } else if (left == 2) {
        std::uint32_t group = at(i) << 16 | at(i + 1) << 8;
        text += kAlphabet[group >> 18 & 63];
        text += kAlphabet[group >> 12 & 63];
        text += kAlphabet[group >> 6 & 63];
        text += '=';
    }
    return text;
}

Result<std::string> Decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;     // the sextets of the quantum being read
    std::size_t inGroup = 0;     // how many of them
    std::size_t symbols = 0;     // characters other than white space
    std::size_t padding = 0;     // '=' seen so far
    std::size_t lastOffset = 0;  // offset of the last data character, for the pad-bits message

    for (std::size_t offset = 0; offset < text.size(); ++offset) {
        char c = text[offset];
        if (IsWhiteSpace(c)) continue;
        ++symbols;
        if (c == '=') {
            ++padding;
            continue;
        }
        std::int8_t value = kDecodeTable[static_cast<unsigned char>(c)];
        if (value == kNotInAlphabet) {
            return Error{Describe(c) + " at offset " + std::to_string(offset) + " is not a Base64 character"};
        }
        if (padding > 0) {
            return Error{"'=' padding in the middle of the text, before offset " +
                         std::to_string(offset)};
        }
        group = group << 6 | static_cast<std::uint32_t>(value);
        lastOffset = offset;
        if (++inGroup == 4) {
            bytes += static_cast<char>(group >> 16 & 0xFF);
            bytes += static_cast<char>(group >> 8 & 0xFF);
            bytes += static_cast<char>(group & 0xFF);
            group = 0;
            inGroup = 0;
        }
    }

    if (symbols % 4 != 0) {
        return Error{"length " + std::to_string(symbols) +
                     " (without white space) is not a multiple of 4: the text is truncated"};
    }
    // With the length a multiple of 4, the data characters left over are 4 - padding.
    if (padding > 2) return Error{"more than two '=' of padding"};
    if (padding == 2) {  // 2 sextets = 1 byte + 4 spare bits
        if ((group & 0xF) != 0) {
            return Error{"non-zero bits after the last byte, at offset " + std::to_string(lastOffset)};
        }
        bytes += static_cast<char>(group >> 4 & 0xFF);
    } else if (padding == 1) {  // 3 sextets = 2 bytes + 2 spare bits
        if ((group & 0x3) != 0) {
            return Error{"non-zero bits after the last byte, at offset " + std::to_string(lastOffset)};
        }
        bytes += static_cast<char>(group >> 10 & 0xFF);
        bytes += static_cast<char>(group >> 2 & 0xFF);
    }
    return bytes;
}

}  // namespace tuvik::Base64
