#include "platform/storage/Record.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/storage/JsonError.h"

namespace tuvik {
namespace {

// Written with float as the number type, so 0.1f comes out as 0.1 rather than as the double
// nearest to the float (0.10000000149011612).
using OutJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                     std::int64_t, std::uint64_t, float>;

class Writer final : public FieldVisitor {
public:
    OutJson object = OutJson::object();
    void operator()(std::string_view name, bool& field) override { object[std::string(name)] = field; }
    void operator()(std::string_view name, int& field) override { object[std::string(name)] = field; }
    void operator()(std::string_view name, float& field) override { object[std::string(name)] = field; }
    void operator()(std::string_view name, std::string& field) override {
        object[std::string(name)] = field;
    }
};

class Reader final : public FieldVisitor {
public:
    explicit Reader(const nlohmann::json& object) : object_(object) {}

    void operator()(std::string_view name, bool& field) override {
        if (const auto* value = Find(name); value && value->is_boolean()) field = value->get<bool>();
    }
    void operator()(std::string_view name, int& field) override {
        const auto* value = Find(name);
        if (!value) return;
        if (value->is_number_unsigned()) {
            auto n = value->get<std::uint64_t>();
            if (n <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) field = static_cast<int>(n);
        } else if (value->is_number_integer()) {
            auto n = value->get<std::int64_t>();
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
                field = static_cast<int>(n);
            }
        }
    }
    void operator()(std::string_view name, float& field) override {
        const auto* value = Find(name);
        if (!value || !value->is_number()) return;
        // Converting a double outside float's range is undefined behaviour, not infinity.
        auto n = value->get<double>();
        if (std::isfinite(n) && std::fabs(n) <= std::numeric_limits<float>::max()) {
            field = static_cast<float>(n);
        }
    }
    void operator()(std::string_view name, std::string& field) override {
        if (const auto* value = Find(name); value && value->is_string()) field = value->get<std::string>();
    }

private:
    const nlohmann::json* Find(std::string_view name) const {
        auto it = object_.find(name);
        return it == object_.end() ? nullptr : &*it;
    }
    const nlohmann::json& object_;
};

}  // namespace

std::string ToJson(const Record& record) {
    Writer writer;
    // Fields() hands out mutable references because reading needs them; the writer only reads.
    const_cast<Record&>(record).Fields(writer);
    return writer.object.dump(-1, ' ', false, OutJson::error_handler_t::replace);
}

Result<void> OverwriteFromJson(Record& record, std::string_view json) {
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception& e) {
        return Error{"not valid JSON: " + std::string(JsonErrorText(e.what()))};
    }
    if (!parsed.is_object()) {
        std::string what = parsed.is_null() ? "null" : parsed.is_array() ? "an array" : std::string("a ") + parsed.type_name();
        return Error{"the JSON is " + what + ", not an object"};
    }
    Reader reader(parsed);
    record.Fields(reader);
    return {};
}

}  // namespace tuvik
