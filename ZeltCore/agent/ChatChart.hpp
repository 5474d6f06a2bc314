#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/util/Error.hpp"
#include "ZeltCore/util/JSONFields.hpp"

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

        static constexpr auto jsonFields() {
            return std::tuple{
                jsonField("date", &Point::date),
                jsonField("value", &Point::value),
                jsonField("source", &Point::source),
                jsonField("doc_id", &Point::docID),
                jsonField("page", &Point::page),
            };
        }
    };

    // One line or set of bars, oldest point first.
    struct Series {
        std::string label;
        std::string unit;    // may be empty
        std::string origin;  // "document", "apple_health" or "query"
        std::vector<Point> points;

        bool operator==(const Series&) const = default;

        static constexpr auto jsonFields() {
            return std::tuple{
                jsonField("label", &Series::label),
                jsonField("unit", &Series::unit),
                jsonField("origin", &Series::origin),
                jsonField("points", &Series::points),
            };
        }
    };

    std::string title;
    std::string kind;  // "line" or "bar"
    std::vector<Series> series;

    bool operator==(const ChatChart&) const = default;

    // Whether every value can be written: JSON has no form for one that is not finite.
    bool isFinite() const;

    // The conversation file's form (see ChatTranscript).
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("title", &ChatChart::title),
            jsonField("kind", &ChatChart::kind),
            jsonField("series", &ChatChart::series),
        };
    }
};

}  // namespace zelt
