#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "ZeltCore/store/Row.hpp"

namespace zeltara::test {

// A row of the measurements view without a database: only the named columns are set.
inline zelt::Row row(std::initializer_list<std::pair<std::string, zelt::SQLValue>> cells) {
    auto index = std::make_shared<zelt::Row::Index>();
    zelt::Row out;
    for (const auto& [column, value] : cells) {
        (*index)[column] = out.values.size();
        out.values.push_back(value);
    }
    out.index = std::move(index);
    return out;
}

inline zelt::SQLValue text(std::string value) { return zelt::SQLValue(std::move(value)); }
inline zelt::SQLValue real(double value) { return zelt::SQLValue(value); }

// A document result.
inline zelt::Row document(std::string date, double value, std::string unit, std::string detail = "Lab report",
                          std::string name = "HbA1c") {
    return row({{"date", text(std::move(date))}, {"name", text(std::move(name))}, {"value", real(value)},
                {"unit", text(std::move(unit))}, {"source", text("document")}, {"detail", text(std::move(detail))},
                {"doc_id", text("doc-" + std::to_string(static_cast<int>(value * 100)))}});
}

}  // namespace zeltara::test
