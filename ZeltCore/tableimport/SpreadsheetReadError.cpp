/*
 * Builds the reader's three kinds of error, each setting the caller's text into a fixed sentence
 * and keeping that text unchanged as the payload.
 */
#include "ZeltCore/tableimport/SpreadsheetReadError.hpp"

namespace zelt::Spreadsheet {

// Reached only through the factories below, which keep kind, payload and message in step.
ReadError::ReadError(Kind kind, std::string payload, const std::string& message)
    : Error(message), kind_(kind), payload_(std::move(payload)) {}

ReadError ReadError::unsupported(std::string_view extension) {
    std::string text(extension);
    return ReadError(Kind::unsupported, text,
                     "Tables in ." + text + " files can't be read. Export the table as .xlsx or CSV.");
}

ReadError ReadError::unreadable(std::string_view detail) {
    std::string text(detail);
    return ReadError(Kind::unreadable, text, "The spreadsheet could not be read (" + text + ").");
}

ReadError ReadError::damaged(std::string_view fileName) {
    std::string name(fileName);
    return ReadError(Kind::damaged, name,
                     "The spreadsheet \u201C" + name + "\u201D could not be read: a part of it is damaged.");
}

}  // namespace zelt::Spreadsheet
