#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/storage/Result.h"

namespace tuvik {

// The app's data assets (controllers, the translation table, sound and voice tables, clips, models,
// sprite atlases), read by name from the assets folder. A name is a path under the folder without its
// extension, parts separated by '/': "languages" is <folder>/languages.json, "controllers/home" is
// <folder>/controllers/home.json. What the assets folder does not have is looked for next in the
// generated folder, where the assets the build makes are. Names come from data, so one that could
// reach outside the folder (absolute, a ".." or "." part, an empty part, a control character such as
// NUL) is refused.
//
// Nothing is cached: every call reads the file again. Any thread may read (a scene's preparation
// does, on its worker); the folders' environment variables must not change meanwhile.
namespace Assets {

// Assets are small; anything bigger is refused before it is read.
inline constexpr std::uint64_t kMaxBytes = std::uint64_t{16} << 20;

// Deeper JSON than this is refused, so that code walking a parsed asset recursively has a bound.
inline constexpr int kMaxJsonDepth = 128;

// $TUVIK_ASSETS_DIR when set and not empty, else the project's assets/ folder, whose absolute path
// the build compiles in. Read from the environment on every call.
std::filesystem::path Folder();

// Where the assets the build makes (sounds, models) are: $TUVIK_GENERATED_ASSETS_DIR when set and not
// empty, else the build's generated-assets folder, whose path the build compiles in. The build must
// not write into the source tree, so its assets live apart from the checked-in ones. Read on every
// call.
std::filesystem::path GeneratedFolder();

// The file of an asset with its extension (a clip's .wav, a model's .glb): "clips/laugh" with ".wav" is
// <folder>/clips/laugh.wav, or, when the assets folder has nothing there, the same path under the
// generated folder; nullopt when neither has anything there. A refused name is the error.
// Registrations are not files, so Locate does not see them.
Result<std::optional<std::filesystem::path>> Locate(std::string_view name, std::string_view extension);

struct Bytes {
    std::string source;  // the file read, or the registration, for messages
    std::string data;
};

// The asset's bytes, as registered or from the file Locate finds: nullopt when it is absent, empty
// data when the file is. Something there that cannot be read (see Text) is an error naming the file
// and the reason. Never logs.
Result<std::optional<Bytes>> Read(std::string_view name, std::string_view extension);

// The asset's text: nullopt when there is no such asset, "" when it is there but empty. The error
// (a refused name, or a file that exists but cannot be read) names the asset and the reason. Never
// logs: the caller says what it does without the asset.
Result<std::optional<std::string>> Text(std::string_view name);

// The asset parsed as JSON, objects keeping their keys in file order. nullopt when there is no
// such asset (nothing is logged), or when it cannot be had: a refused name, an unreadable file or
// text that is not JSON gives one error line naming the file and the problem. An asset that holds
// no JSON value at all (empty, or nothing but white space) gives a null value.
std::optional<nlohmann::ordered_json> Json(std::string_view name);

// Whether `name` may name an asset: the error is the one Text gives for a refused name
// ("asset name \"../x\" refused: ..."). For stores of other kinds of asset in the same folder.
Result<void> CheckName(std::string_view name);

// For tests and tools: from now on `name` reads as `text` (nullopt: as absent), whatever the
// folders hold, through Text, Json and Read (of any extension) alike; text may hold any bytes.
// Process state, cleared by ProcessState::ResetAll(). A name that Text would refuse throws
// std::invalid_argument.
void Register(std::string_view name, std::optional<std::string> text);

}  // namespace Assets
}  // namespace tuvik
