#pragma once
#include <string>
#include <string_view>

#include "platform/storage/Result.h"

namespace tuvik {

// Sees a record's fields one by one, by name, in declaration order.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void operator()(std::string_view name, bool& field) = 0;
    virtual void operator()(std::string_view name, int& field) = 0;
    virtual void operator()(std::string_view name, float& field) = 0;
    virtual void operator()(std::string_view name, std::string& field) = 0;
};

// A plain record that can be written as JSON and overwritten from it. It names its serialised
// fields once, in declaration order:
//   struct X : Record {
//       bool a = false;
//       int b = 0;
//       void Fields(FieldVisitor& v) override { v("a", a); v("b", b); }
//   };
class Record {
public:
    virtual ~Record() = default;
    virtual void Fields(FieldVisitor& visitor) = 0;

protected:
    Record() = default;
    Record(const Record&) = default;
    Record& operator=(const Record&) = default;
};

// Compact JSON, one key per field in declaration order, no spaces: {"a":false,"b":0}.
// Floats are written in their shortest exact form; NaN and infinities, which JSON cannot hold,
// as null. Bytes of a string field that are not UTF-8 are written as U+FFFD, so the output is
// always valid JSON.
std::string ToJson(const Record& record);

// Applies a JSON object to the record in place: a key naming a field sets it, fields without a key
// keep their values, keys naming no field are ignored, and so is a value of the wrong type for its
// field (an int field takes integers within int's range only, a float field any number within
// float's range). Invalid JSON, or JSON that is not an object, leaves the record untouched and
// comes back as an error saying which.
Result<void> OverwriteFromJson(Record& record, std::string_view json);

}  // namespace tuvik
