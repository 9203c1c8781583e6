#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tuvik::test {

// The whole file, byte for byte; "" if it cannot be opened.
inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace tuvik::test
