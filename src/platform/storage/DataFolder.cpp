#include "platform/storage/DataFolder.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "platform/core/Log.h"

namespace tuvik::DataFolder {
namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFolder() {
    if (auto home = Env("HOME"); !home.empty()) return home;
    // No $HOME (a service, a stripped environment): the account's own entry still says.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir) {
        return found->pw_dir;
    }
    return ".";  // nowhere better: the folder the app was started in
}

fs::path WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

fs::path Locate() {
    if (auto own = Env("TUVIK_DATA_DIR"); !own.empty()) return WithoutTrailingSlashes(own);
    if (auto xdg = Env("XDG_DATA_HOME"); !xdg.empty() && fs::path(xdg).is_absolute()) {
        return WithoutTrailingSlashes(xdg) / "tuvik";
    }
    return WithoutTrailingSlashes(HomeFolder()) / ".local" / "share" / "tuvik";
}

fs::path Path(std::error_code& error) {
    fs::path folder = Locate();
    error.clear();
    fs::create_directories(folder, error);
    return folder;
}

fs::path Path() {
    std::error_code error;
    fs::path folder = Path(error);
    if (error) Log::Error("cannot create the data folder " + folder.string() + ": " + error.message());
    return folder;
}

}  // namespace tuvik::DataFolder
