/*
 * Builds measurement rows in memory for the tests. The function row fills the fields from pairs of
 * column and value, text and real wrap plain values for it, and document adds the usual columns of
 * a report result on top. The functions are inline so that more than one source file can include
 * the header.
 */
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "ZeltCore/measurements/MeasurementRow.hpp"
#include "ZeltCore/store/Row.hpp"

namespace zeltara::test {

// A row of the measurements view without a database: only the named columns are set, each
// converted as the store converts a cell of that column.
inline zelt::MeasurementRow row(std::initializer_list<std::pair<std::string, zelt::SQLValue>> cells) {
    zelt::MeasurementRow out;
    // A repeated column overwrites its earlier value. An unknown name fails the running test
    // without stopping it, so a misspelled column cannot go unnoticed. The page is read straight
    // from the variant: a cell that is not null must hold a 64-bit integer, or std::get throws.
    for (const auto& [column, value] : cells) {
        if (column == "name") out.name = zelt::textOf(value);
        else if (column == "date") out.date = zelt::textOf(value);
        else if (column == "at") out.at = zelt::textOf(value);
        else if (column == "value") out.value = zelt::numberOf(value);
        else if (column == "value_text") out.valueText = zelt::textOf(value);
        else if (column == "unit") out.unit = zelt::textOf(value);
        else if (column == "source") out.source = zelt::textOf(value);
        else if (column == "flag") out.flag = zelt::textOf(value);
        else if (column == "detail") out.detail = zelt::textOf(value);
        else if (column == "metadata") out.metadata = zelt::textOf(value);
        else if (column == "doc_id") out.docID = zelt::textOf(value);
        else if (column == "page") out.page = value.isNull() ? std::nullopt : std::optional(std::get<std::int64_t>(value.value));
        else if (column == "ref_range") out.refRange = zelt::textOf(value);
        else if (column == "unit_original") out.unitOriginal = zelt::textOf(value);
        else if (column == "value_original") out.valueOriginal = zelt::numberOf(value);
        else if (column == "doc_date") out.docDate = zelt::textOf(value);
        else ADD_FAILURE() << "no such column in the measurements view: " << column;
    }
    return out;
}

inline zelt::SQLValue text(std::string value) { return zelt::SQLValue(std::move(value)); }
inline zelt::SQLValue real(double value) { return zelt::SQLValue(value); }

// A document result.
inline zelt::MeasurementRow document(std::string date, double value, std::string unit,
                                     std::string detail = "Lab report", std::string name = "HbA1c") {
    // The document id is derived from the value alone: 5.5 times 100 gives "doc-550". Rows with
    // the same value thus share an id even when their details differ, so a test that needs
    // distinct ids for them must set docID itself.
    return row({{"date", text(std::move(date))}, {"name", text(std::move(name))}, {"value", real(value)},
                {"unit", text(std::move(unit))}, {"source", text("document")}, {"detail", text(std::move(detail))},
                {"doc_id", text("doc-" + std::to_string(static_cast<int>(value * 100)))}});
}

}  // namespace zeltara::test
