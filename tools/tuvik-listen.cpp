// tuvik-listen: the listen-and-repeat component on a recorded room, headless. See --help.
#include <iostream>

#include "app/ListenLab.h"

int main(int argc, char** argv) {
    return tuvik::ListenLabMain(std::vector<std::string>(argv, argv + argc), {}, std::cout, std::cerr);
}
