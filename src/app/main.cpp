// tuvik: the app. Until its scenes exist it is the listen lab on the sample room that the build
// speaks beside this executable, printing the cycle's events and keeping what was heard.
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/ListenLab.h"

int main(int argc, char** argv) {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto folder = error ? std::filesystem::current_path() : self.parent_path();

    tuvik::ListenLabOptions defaults;
    defaults.microphone = folder / "sample-room.wav";
    defaults.events = "-";
    defaults.heard = folder / "heard.wav";
    return tuvik::ListenLabMain(std::vector<std::string>(argv, argv + argc), defaults, std::cout, std::cerr);
}
