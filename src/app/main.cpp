// tuvik: the app in a window; `tuvik --headless ...` runs the same scene with no window. Where there
// is no display, the window's place is taken by a headless demo that writes beside this executable.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "app/DesktopApp.h"
#include "app/HeadlessApp.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    if (std::find(args.begin(), args.end(), "--headless") != args.end())
        return tuvik::HeadlessMain(args, std::cout, std::cerr);

    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto folder = error ? std::filesystem::current_path() : self.parent_path();
    return tuvik::DesktopMain(args, folder, std::cout, std::cerr);
}
