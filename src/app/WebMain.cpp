// tuvik on a web page: the page's address holds the flags (?start=main&seed=3).
#include <emscripten.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/QueryArguments.h"
#include "app/WebApp.h"

int main() {
    std::vector<std::string> args{"tuvik"};
    for (std::string& arg : tuvik::QueryArguments(emscripten_run_script_string("location.search"))) args.push_back(arg);
    const int code = tuvik::WebMain(args, std::cout, std::cerr);
    // The page hears of an app that could not start through its exit; a started one runs on.
    if (code != 0) emscripten_force_exit(code);
    return 0;
}
