#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tuvik {

// The flags a page's address gives the app, as the command line would: "?start=main&seed=3" is
// `--start main --seed 3`, and a name with no value ("?no-microphone") is the flag alone. Names and
// values are percent-decoded ("+" is a space); an empty pair is skipped; a bad escape is kept as
// written, so that the command line's parse refuses it with the text the page had. A leading "?" is
// optional; a fragment ("#...") is no part of it.
std::vector<std::string> QueryArguments(std::string_view query);

}  // namespace tuvik
