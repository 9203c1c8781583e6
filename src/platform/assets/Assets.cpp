#include "platform/assets/Assets.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/storage/JsonError.h"
#include "platform/storage/Utf8.h"

#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/storage/FileStore.h"

#ifndef TUVIK_ASSETS_SOURCE_DIR
#error "the build defines TUVIK_ASSETS_SOURCE_DIR as the absolute path of the project's assets folder"
#endif
#ifndef TUVIK_GENERATED_ASSETS_BUILD_DIR
#error "the build defines TUVIK_GENERATED_ASSETS_BUILD_DIR as the absolute path of its generated-assets folder"
#endif

namespace tuvik::Assets {
namespace {

namespace fs = std::filesystem;
using ordered_json = nlohmann::ordered_json;

// Under a lock, since a scene's preparation reads assets on its worker.
struct Registrations {
    std::mutex mutex;
    std::map<std::string, std::optional<std::string>, std::less<>> texts;
};

// A key holding nullopt is registered as absent and hides any file of that name; a key that is not
// in the map lets the folders be searched.
Registrations& Registered() {
    static Registrations registered;
    return registered;
}

ProcessStateReset resetRegistrations{"Assets", ResetStage::Records, [] {
                                         std::lock_guard lock(Registered().mutex);
                                         Registered().texts.clear();
                                     }};

// The name between quotes, with control characters written as \xNN so that the line stays one line.
std::string Quoted(std::string_view name) {
    std::string out = "\"";  // appended to, as GCC 12 warns falsely of an overlap in "\"" + text
    out += Utf8::EscapeControls(name);
    out += '"';
    return out;
}

// Why the name cannot be an asset's, or nullopt when it can.
std::optional<std::string> Refusal(std::string_view name) {
    if (name.empty()) return "it is empty";
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return "it holds a control character";
    }
    if (name.front() == '/') return "it is an absolute path";
    // The <= lets the loop see the empty part after a trailing slash: for "a/" (size 2) the part
    // "a" ends at 1, start becomes 2, and the empty part found there is refused. For "a" start
    // becomes 2, past the size of 1, and the loop ends.
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t end = std::min(name.find('/', start), name.size());
        std::string_view part = name.substr(start, end - start);
        if (part == "..") return "a \"..\" part would leave the assets folder";
        if (part.empty() || part == ".") return "it has an empty or \".\" part";
        start = end + 1;
    }
    return std::nullopt;
}

std::string RefusedMessage(std::string_view name, const std::string& reason) {
    return "asset name " + Quoted(name) + " refused: " + reason;
}

bool NothingAt(const fs::path& file) {
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling one counts as something there. So does a
    // path whose status fails for a reason other than not being found, which leaves the read to
    // report the problem.
    return fs::symlink_status(file, ignored).type() == fs::file_type::not_found;
}

struct Found {
    std::string where;  // the file, or the name of an in-memory registration, for messages
    std::optional<std::string> text;
};

// The registration, else the file Locate finds: in the assets folder, else in the generated one.
Result<Found> Find(std::string_view name, std::string_view extension) {
    if (auto reason = Refusal(name)) return Error{RefusedMessage(name, *reason)};
    {
        auto& registered = Registered();
        std::lock_guard lock(registered.mutex);
        if (auto it = registered.texts.find(name); it != registered.texts.end())
            return Found{"asset " + Quoted(name) + " (registered in memory)", it->second};
    }
    const auto located = Locate(name, extension);
    const std::optional<fs::path> file = located ? located.value() : std::nullopt;  // refused above already
    if (!file) return Found{"", std::nullopt};
    // Only "nothing there" is absence; anything else that is there but cannot be read (a folder, a
    // dangling link, a file without read permission) is an error that FileStore words.
    auto text = FileStore::Read(*file, kMaxBytes);
    if (!text) return Error{text.error()};
    return Found{file->string(), std::move(text).value()};
}

// Thrown from the parse callback to abandon the parse; returning false there would only discard
// the value and go on.
struct TooDeep {};

}  // namespace

Result<void> CheckName(std::string_view name) {
    if (auto reason = Refusal(name)) return Error{RefusedMessage(name, *reason)};
    return {};
}

fs::path Folder() {
    if (const char* own = std::getenv("TUVIK_ASSETS_DIR"); own && *own) return own;
    return TUVIK_ASSETS_SOURCE_DIR;
}

fs::path GeneratedFolder() {
    if (const char* own = std::getenv("TUVIK_GENERATED_ASSETS_DIR"); own && *own) return own;
    return TUVIK_GENERATED_ASSETS_BUILD_DIR;
}

Result<std::optional<fs::path>> Locate(std::string_view name, std::string_view extension) {
    if (auto reason = Refusal(name)) return Error{RefusedMessage(name, *reason)};
    // Appended as text, so a dot in the name stays: "a.b" with ".json" gives "a.b.json".
    const std::string file = std::string(name).append(extension);
    // The first folder with anything at the path wins, so an unreadable entry in the assets folder
    // still hides a generated file.
    for (const fs::path& folder : {Folder(), GeneratedFolder()})
        if (!NothingAt(folder / file)) return std::optional<fs::path>(folder / file);
    return std::optional<fs::path>();
}

Result<std::optional<Bytes>> Read(std::string_view name, std::string_view extension) {
    auto found = Find(name, extension);
    if (!found) return Error{found.error()};
    auto& [where, data] = found.value();
    if (!data) return std::optional<Bytes>();
    return std::optional<Bytes>(Bytes{std::move(where), std::move(*data)});
}

Result<std::optional<std::string>> Text(std::string_view name) {
    auto found = Find(name, ".json");
    if (!found) return Error{found.error()};
    return std::move(found.value().text);
}

std::optional<ordered_json> Json(std::string_view name) {
    auto found = Find(name, ".json");
    if (!found) {
        Log::Error(found.error());
        return std::nullopt;
    }
    const auto& [where, text] = found.value();
    if (!text) return std::nullopt;
    // The parser would reject blank text as a syntax error; the null value tells the caller that
    // the asset is there but empty.
    if (text->find_first_not_of(" \t\n\r") == std::string::npos) return ordered_json();

    // The callback sees each object and array open at the depth of its container (0 at the top).
    auto bounded = [](int depth, nlohmann::json::parse_event_t event, ordered_json&) {
        using Event = nlohmann::json::parse_event_t;
        // Depths count from 0, so 128 nested containers arrive at 0 to 127 and pass; one more
        // arrives at 128 and is refused.
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxJsonDepth) {
            throw TooDeep{};
        }
        return true;
    };
    try {
        return ordered_json::parse(*text, bounded);
    } catch (const TooDeep&) {
        Log::Error("cannot load " + where + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    } catch (const nlohmann::json::exception& e) {
        Log::Error("cannot load " + where + ": not valid JSON: " + std::string(JsonErrorText(e.what())));
    }
    return std::nullopt;
}

void Register(std::string_view name, std::optional<std::string> text) {
    if (auto reason = Refusal(name)) throw std::invalid_argument(RefusedMessage(name, *reason));
    std::lock_guard lock(Registered().mutex);
    Registered().texts.insert_or_assign(std::string(name), std::move(text));
}

}  // namespace tuvik::Assets
