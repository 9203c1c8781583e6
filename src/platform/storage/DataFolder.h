#pragma once
#include <filesystem>
#include <system_error>

namespace tuvik {

// The app's persistent data folder, chosen from the environment on every call:
//   1. $TUVIK_DATA_DIR when set and not empty (taken as is, so it may be relative);
//   2. else $XDG_DATA_HOME/tuvik when that is an absolute path (the XDG base-directory rules say
//      to ignore a relative one);
//   3. else $HOME/.local/share/tuvik, with the home folder of the user's account when $HOME is
//      unset or empty.
// Trailing slashes are dropped, so that folder + "/Name" names a file with one slash.
namespace DataFolder {

// Where the folder is; touches nothing.
std::filesystem::path Locate();

// Locate(), creating the folder and its parents when missing. On failure writes one error line
// (naming the folder and the reason) and still returns the path: file operations in it then fail
// with their own message.
std::filesystem::path Path();

// The same, but the failure goes to `error` instead of the log, for callers that report it in their
// own words.
std::filesystem::path Path(std::error_code& error);

}  // namespace DataFolder
}  // namespace tuvik
