#pragma once
// Runs the whole app headless, as `tuvik --headless` does, and reads back its events.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/HeadlessApp.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace tuvik::test {

class HeadlessRun : public ::testing::Test {
protected:
    using Json = nlohmann::json;

    // Runs `tuvik --headless` with the script and these flags; the events, one JSON object a line.
    // Unless the flags say where to start, the run starts at the main scene.
    std::vector<Json> Run(const std::string& script, std::vector<std::string> flags) {
        if (std::find(flags.begin(), flags.end(), "--start") == flags.end()) flags.insert(flags.end(), {"--start", "main"});
        WriteBytes(dir / "script.txt", script);
        std::vector<std::string> args{"tuvik", "--headless", "--script", (dir / "script.txt").string(), "--events",
                                      (dir / "events.jsonl").string(), "--data-dir", (dir / "data").string()};
        args.insert(args.end(), flags.begin(), flags.end());
        std::ostringstream out, errors;
        code = HeadlessMain(args, out, errors);
        error = errors.str();
        std::vector<Json> events;
        if (code != 0) return events;
        std::istringstream lines(ReadBytes(dir / "events.jsonl"));
        for (std::string line; std::getline(lines, line);) events.push_back(Json::parse(line));
        return events;
    }
    static std::vector<Json> Of(const std::vector<Json>& events, const std::string& kind) {
        std::vector<Json> found;
        for (const auto& e : events)
            if (e["event"] == kind) found.push_back(e);
        return found;
    }
    // The times at which a state of that layer was entered.
    static std::vector<double> Entered(const std::vector<Json>& events, int layer, const std::string& prefix) {
        std::vector<double> times;
        for (const auto& e : Of(events, "state"))
            if (e["layer"] == layer && e["name"].get<std::string>().starts_with(prefix)) times.push_back(e["time"]);
        return times;
    }

    // The clip a sound event started at that time, or "none".
    static std::string SoundAt(const std::vector<Json>& events, double time) {
        for (const auto& e : Of(events, "sound"))
            if (std::abs(e["time"].get<double>() - time) < 1e-9) return e["clip"].get<std::string>();
        return "none";
    }

    TempDir dir;
    int code = -1;
    std::string error;
};

}  // namespace tuvik::test
