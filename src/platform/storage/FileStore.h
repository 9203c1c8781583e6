#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/storage/Result.h"

namespace tuvik {

// Whole-file access to small files. Every error message names the file and the reason.
namespace FileStore {

bool Exists(const std::filesystem::path& file);

// The whole file. Anything but a regular file (a folder, a pipe that would block) is refused, and so
// is a file over `maxBytes`, which is then not read at all.
Result<std::string> Read(const std::filesystem::path& file, std::uint64_t maxBytes);

// Creates or replaces the file whole (AtomicFile): a crash or a full disk leaves the earlier file as
// it was, never half of the new one. The folder must exist.
Result<void> Write(const std::filesystem::path& file, std::string_view text);

// Deletes a file (never a folder). Removing a file that is not there is not an error.
Result<void> Remove(const std::filesystem::path& file);

}  // namespace FileStore
}  // namespace tuvik
