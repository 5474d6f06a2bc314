#pragma once

// Builds one JSON object of a record file: an absent optional field is left out (the system
// never writes null) and dates are written in the ISO form the readers accept.

#include <optional>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "ZeltCore/util/Clock.hpp"
#include "ZeltCore/util/ISO.hpp"

namespace zelt {

class JSONObjectWriter final {
public:
    template <class Value>
    JSONObjectWriter& set(std::string_view key, const Value& value) {
        object_[std::string(key)] = value;
        return *this;
    }
    template <class Value>
    JSONObjectWriter& set(std::string_view key, const std::optional<Value>& value) {
        if (value) set(key, *value);
        return *this;
    }
    JSONObjectWriter& set(std::string_view key, Instant date) { return set(key, ISO::dateTime(date)); }
    JSONObjectWriter& set(std::string_view key, const std::optional<Instant>& date) {
        if (date) set(key, *date);
        return *this;
    }

    nlohmann::json take() { return std::move(object_); }

private:
    nlohmann::json object_ = nlohmann::json::object();
};

}  // namespace zelt
