#pragma once

// Inspecting a hand-kept spreadsheet of home measurements and storing its readings in the
// library. Synchronous; callers run these in background tasks. Nothing is shared between calls.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "ZeltCore/tableimport/SpreadsheetLimits.hpp"
#include "ZeltCore/tableimport/TableImportLog.hpp"
#include "ZeltCore/util/Clock.hpp"
#include "ZeltCore/util/Progress.hpp"

namespace zelt {
class Library;
}

namespace zelt::TableImport {

// The counts of one stored import.
struct Outcome {
    Log log;
    std::int64_t added = 0;         // readings inserted
    std::int64_t alreadyThere = 0;  // readings left out because an equal one was stored

    bool operator==(const Outcome&) const = default;
};

// Reads the file's tables and finds the measurement log in them: the table with the most
// readings among those with a date header in their first six rows. Throws the reader's
// errors; a file without any table throws Spreadsheet::ReadError ("the file has no tables").
Log inspect(const std::filesystem::path& file, const std::optional<std::string>& relativePath = std::nullopt,
            const Spreadsheet::Limits& limits = {});

// Inspects the file again and, in one immediate transaction, replaces what it contributed
// before with its readings and records the import. A reading equal to one already stored is
// left out (counted as already there) but kept aside in manual_duplicates; readings kept
// aside for other files that nothing stored matches any more, because this file let them go,
// are stored for those files. Errors of inspecting are thrown before the database is touched; a DatabaseError
// rolls everything of this call back, and so does a Stop (Cancelled). Reports how many of
// the log's readings are handled, without text.
Outcome run(Library& library, const std::filesystem::path& file, const Clock& clock = systemClock(),
            const Progress& progress = {}, std::stop_token stop = {});

// Whether the import is offered for a document: a spreadsheet ("numbers", "xlsx") or delimited
// text ("csv", "tsv"), by its extension in any case. Delimited text is also read as a document
// when processed; the user chooses.
bool canInspect(std::string_view path);

}  // namespace zelt::TableImport
