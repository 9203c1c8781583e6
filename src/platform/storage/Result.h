#pragma once
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tuvik {

// What went wrong, in words fit for the log.
struct Error {
    std::string message;
};

// The value of an operation that can fail, or the error saying why. The storage layer reports
// every failure this way: bad files are ordinary input there, not exceptional.
// (std::expected would do this, but it arrives with C++23.)
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Asking a failed result for its value (or a good one for its error) throws
    // std::bad_variant_access.
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const std::string& error() const { return std::get<1>(state_).message; }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_.value().message; }  // std::bad_optional_access when ok

private:
    std::optional<Error> error_;
};

}  // namespace tuvik
