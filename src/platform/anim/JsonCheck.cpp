#include "platform/anim/JsonCheck.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tuvik::JsonCheck {

void Fail(const std::string& where, const std::string& what) {
    throw LoadError{where.empty() ? what : where + ": " + what};
}

// Appended rather than "\"" + std::string(s), which g++ 12 warns about wrongly (-Wrestrict).
std::string Quote(std::string_view s) {
    std::string quoted(1, '"');
    quoted.append(s);
    quoted += '"';
    return quoted;
}

std::string TypeName(const Json& j) {
    if (j.is_null()) return "null";
    if (j.is_array()) return "an array";
    if (j.is_object()) return "an object";
    return std::string("a ") + j.type_name();
}

std::string Shown(const Json& j) { return j.is_primitive() ? j.dump() : TypeName(j); }

std::string Field(const std::string& where, std::string_view key) {
    return (where.empty() ? "" : where + ", ") + Quote(key);
}

const Json& Object(const Json& j, const std::string& where, std::initializer_list<std::string_view> keys) {
    if (!j.is_object()) Fail(where, "must be an object, not " + TypeName(j));
    for (const auto& [key, value] : j.items()) {
        bool known = false;
        for (auto k : keys) known = known || k == key;
        if (!known) {
            std::string list;
            for (auto k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
            Fail(where, "unknown key " + Quote(key) + " (known: " + list + ")");
        }
    }
    return j;
}

const Json* Find(const Json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json& Require(const Json& object, std::string_view key, const std::string& where) {
    if (const Json* value = Find(object, key)) return *value;
    Fail(where, "missing " + Quote(key));
}

const Json& Array(const Json& j, const std::string& where) {
    if (!j.is_array()) Fail(where, "must be an array, not " + TypeName(j));
    return j;
}

std::string String(const Json& j, const std::string& where) {
    if (!j.is_string()) Fail(where, "must be a string, not " + TypeName(j));
    return j.get<std::string>();
}

std::string Name(const Json& j, const std::string& where) {
    std::string name = String(j, where);
    if (name.empty()) Fail(where, "must not be empty");
    return name;
}

bool Bool(const Json& j, const std::string& where) {
    if (!j.is_boolean()) Fail(where, "must be true or false, not " + TypeName(j));
    return j.get<bool>();
}

bool IsInt(const Json& j) {
    if (j.is_number_unsigned()) return j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    if (j.is_number_integer()) {
        auto n = j.get<std::int64_t>();
        return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
    }
    return false;
}

int Int(const Json& j, const std::string& where) {
    if (!IsInt(j)) Fail(where, "must be an integer within int's range, not " + Shown(j));
    return j.get<int>();
}

double Number(const Json& j, const std::string& where) {
    if (!j.is_number() || !(std::fabs(j.get<double>()) <= std::numeric_limits<float>::max()))
        Fail(where, "must be a number within float's range, not " + Shown(j));
    return j.get<double>();
}

float Float(const Json& j, const std::string& where) { return static_cast<float>(Number(j, where)); }

double NonNegative(const Json& j, const std::string& where) {
    double n = Number(j, where);
    if (n < 0) Fail(where, "must not be negative");
    return n;
}

}  // namespace tuvik::JsonCheck
