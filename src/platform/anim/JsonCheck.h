#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tuvik::JsonCheck {

// The checks the animation loaders share. Validation is deep and stops at the first fault: a check
// that fails throws LoadError, which the loader catches and turns into its one error. `where` names
// the place ("layer \"Base\", state 2"); empty at the top.
using Json = nlohmann::ordered_json;

struct LoadError {
    std::string message;
};
[[noreturn]] void Fail(const std::string& where, const std::string& what);

std::string Quote(std::string_view s);
std::string TypeName(const Json& j);
// A scalar as written; a container by its kind (writing a deeply nested one out would recurse).
std::string Shown(const Json& j);
// `where`, then the key: "layer 1, \"name\"".
std::string Field(const std::string& where, std::string_view key);

// An object with only the keys allowed (so a misspelt key is an error, not a silent default).
const Json& Object(const Json& j, const std::string& where, std::initializer_list<std::string_view> keys);
const Json* Find(const Json& object, std::string_view key);
const Json& Require(const Json& object, std::string_view key, const std::string& where);
const Json& Array(const Json& j, const std::string& where);

std::string String(const Json& j, const std::string& where);
std::string Name(const Json& j, const std::string& where);  // a string that is not empty
bool Bool(const Json& j, const std::string& where);
bool IsInt(const Json& j);
int Int(const Json& j, const std::string& where);
// Any JSON number within float's range, as written (a double); a float beyond it would be undefined.
double Number(const Json& j, const std::string& where);
float Float(const Json& j, const std::string& where);
double NonNegative(const Json& j, const std::string& where);

}  // namespace tuvik::JsonCheck
