#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zelt {

// One positional argument of a statement: absent (NULL), text, integer, double or boolean.
// Converts implicitly so that callers write db.run(sql, {id, 3, std::nullopt}).
class SQLArgument final {
public:
    using Value = std::variant<std::monostate, std::string, std::int64_t, double, bool>;

    SQLArgument() = default;
    SQLArgument(std::nullopt_t) {}
    SQLArgument(const char* text) : value_(text ? Value(std::string(text)) : Value()) {}
    SQLArgument(std::string text) : value_(std::move(text)) {}
    SQLArgument(std::string_view text) : value_(std::string(text)) {}
    SQLArgument(int v) : value_(std::int64_t{v}) {}
    SQLArgument(long v) : value_(std::int64_t{v}) {}
    SQLArgument(long long v) : value_(static_cast<std::int64_t>(v)) {}
    SQLArgument(unsigned v) : value_(std::int64_t{v}) {}
    SQLArgument(double v) : value_(v) {}
    SQLArgument(bool v) : value_(v) {}
    template <typename T>
    SQLArgument(const std::optional<T>& v) : value_(v ? SQLArgument(*v).value_ : Value()) {}

    const Value& value() const { return value_; }

private:
    Value value_;
};

}  // namespace zelt
