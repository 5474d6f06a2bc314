/*
 * Decides whether a log holds measurements and puts its contents into one paragraph. Both the
 * decision and the list of empty columns rest on isMeasurementRole, which the inspection also uses
 * to choose the cells it reads, so a change there affects all three.
 */
#include "ZeltCore/tableimport/TableImportLog.hpp"

#include <algorithm>
#include <map>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zelt::TableImport {
namespace {

std::string countText(std::size_t value) { return numbers::integer(static_cast<std::int64_t>(value)); }

// Without measurementsOnly, columns of no known role are listed too, and only blank headers are
// left out.
std::string headersOf(const std::vector<Column>& columns, bool measurementsOnly) {
    std::vector<std::string> headers;
    for (const Column& column : columns) {
        if (measurementsOnly ? isMeasurementRole(column.role) : !column.header.empty()) headers.push_back(column.header);
    }
    return text::join(headers, ", ");
}

}  // namespace

// Defined by exclusion, so a new role counts as a measurement unless it is added here.
bool isMeasurementRole(const std::string& role) {
    return !role.empty() && role != "date" && role != "time" && role != "note";
}

bool Log::isMeasurementLog() const {
    const auto hasRole = [&](auto test) {
        return std::any_of(columns.begin(), columns.end(), [&](const Column& column) { return test(column.role); });
    };
    return hasRole([](const std::string& role) { return role == "date"; }) && hasRole(isMeasurementRole);
}

std::string Log::summary() const {
    if (!isMeasurementLog()) return "No table with a date column and measurement columns was found.";
    std::string text = "Table \u201C" + table + "\u201D with the columns " + headersOf(columns, false);
    text += "; " + text::counted(datedRows, "dated row");
    if (firstDate && lastDate) {
        // A log covering a single day shows that day once instead of a range.
        text += *firstDate == *lastDate ? " (" + *firstDate + ")" : " (" + *firstDate + " \u2013 " + *lastDate + ")";
    }
    if (!readings.empty()) {
        std::map<std::string, std::size_t> byName;
        for (const Reading& reading : readings) ++byName[reading.name];
        std::vector<std::string> items;
        for (const auto& [name, n] : byName) items.push_back(countText(n) + " \u00D7 " + name);
        // Sorted as text with the count in front, so "12 × Weight" comes before "3 × Glucose".
        std::sort(items.begin(), items.end());
        text += ". Readings: " + text::join(items, ", ") + ".";
    } else if (datedRows > 0) {
        // Names the columns that were looked at, so the user sees where values are expected.
        text += ". No values have been entered under " + headersOf(columns, true) +
                " \u2014 there is nothing to import yet.";
    } else {
        text += ", and no readings.";
    }
    if (!skipped.empty()) {
        // Keeps the paragraph short: of seven skipped cells five are quoted, followed by "and 2
        // more".
        const std::size_t shown = std::min<std::size_t>(skipped.size(), 5);
        text += " Not understood: " +
                text::join(std::vector<std::string>(skipped.begin(), skipped.begin() + static_cast<std::ptrdiff_t>(shown)),
                           "; ");
        if (skipped.size() > 5) text += " and " + countText(skipped.size() - 5) + " more";
        text += ".";
    }
    return text;
}

}  // namespace zelt::TableImport
