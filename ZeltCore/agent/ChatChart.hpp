#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ZeltCore/util/Error.hpp"

namespace zelt {

// A conversation that cannot be written: JSON has no form for a value that is not finite.
class ChatEncodeError final : public Error {
public:
    ChatEncodeError() : Error("A chart value is not a finite number; the conversation cannot be saved.") {}
};

// A chart that the assistant asked for, drawn under its answer. Plain data: the Ask screen
// turns it into a drawing. Every value is finite (the chart tool leaves out anything else).
struct ChatChart {
    // One reading.
    struct Point {
        std::string date;  // ISO date, possibly partial; for a query series whatever the query gave
        double value = 0;
        std::optional<std::string> source;  // document title, Apple Health source or log file
        std::optional<std::string> docID;   // doc_id
        std::optional<std::int64_t> page;

        bool operator==(const Point&) const = default;
    };

    // One line or set of bars, oldest point first.
    struct Series {
        std::string label;
        std::string unit;    // may be empty
        std::string origin;  // "document", "apple_health" or "query"
        std::vector<Point> points;

        bool operator==(const Series&) const = default;
    };

    std::string title;
    std::string kind;  // "line" or "bar"
    std::vector<Series> series;

    bool operator==(const ChatChart&) const = default;

    // The conversation file's form. Throws ChatEncodeError for a value that is not finite.
    nlohmann::json toJSON() const;
    // Throws JSONDecodeError for a missing required key or a value of the wrong kind.
    static ChatChart fromJSON(const nlohmann::json& value);
};

}  // namespace zelt
