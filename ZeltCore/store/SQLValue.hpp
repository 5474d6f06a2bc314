#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace zelt {

// One result cell. TEXT and BLOB columns both arrive as text.
struct SQLValue {
    enum class Kind { integer, real, text, null };

    std::variant<std::int64_t, double, std::string, std::monostate> value{std::monostate{}};

    SQLValue() = default;
    SQLValue(std::int64_t v) : value(v) {}
    SQLValue(double v) : value(v) {}
    SQLValue(std::string v) : value(std::move(v)) {}

    Kind kind() const { return static_cast<Kind>(value.index()); }
    bool isNull() const { return kind() == Kind::null; }

    bool operator==(const SQLValue&) const = default;
};

}  // namespace zelt
