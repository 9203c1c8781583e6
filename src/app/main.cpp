// tuvik: the app. `tuvik --headless ...` runs the main scene's home mode with no window. Until the
// window exists, `tuvik` alone is the listen lab on the sample room that the build speaks beside
// this executable, printing the cycle's events and keeping what was heard.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "app/HeadlessApp.h"
#include "app/ListenLab.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    if (std::find(args.begin(), args.end(), "--headless") != args.end())
        return tuvik::HeadlessMain(args, std::cout, std::cerr);

    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto folder = error ? std::filesystem::current_path() : self.parent_path();

    tuvik::ListenLabOptions defaults;
    defaults.microphone = folder / "sample-room.wav";
    defaults.events = "-";
    defaults.heard = folder / "heard.wav";
    return tuvik::ListenLabMain(args, defaults, std::cout, std::cerr);
}
