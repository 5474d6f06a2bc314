#include "ZeltCore/store/WriteAheadLog.hpp"

#include <cstdint>

#include "ZeltCore/store/DatabaseFileHeader.hpp"
#include "ZeltCore/store/FileBytes.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zelt {

namespace fs = std::filesystem;

std::optional<std::string> WriteAheadLog::damage(const fs::path& database) {
    const std::optional<FileBytes> log = FileBytes::tryOpen(fs::path(database.string() + "-wal"));
    if (!log || log->size() == 0) return std::nullopt;
    const std::optional<FileBytes> databaseFile = FileBytes::tryOpen(database);
    if (!databaseFile) return std::nullopt;
    const std::optional<DatabaseFileHeader> header = DatabaseFileHeader::of(*databaseFile);
    if (header && header->readVersion != 2)
        return std::string("the database is kept with a rollback journal, so no write-ahead log beside it is its own");
    // The header SQLite reads a log by: its mark (two, by the byte order of its checksums), the
    // format's version and the page size.
    const std::string logHeader = log->at(0, 32);
    if (logHeader.size() < 32) return std::nullopt;
    const std::uint32_t mark = FileBytes::numberIn(logHeader, 0);
    if ((mark & 0xFFFFFFFEU) != 0x377f0682U || FileBytes::numberIn(logHeader, 4) != 3007000U) return std::nullopt;
    const std::uint32_t pageSize = FileBytes::numberIn(logHeader, 8);
    // SQLite reads such a log with the database before it reads the database's header, and
    // writes it into the file: beside a header that cannot be read, nothing tells that the log is
    // the database's own. (A log SQLite does not read leaves that database to SQLite's refusal.)
    if (!header) {
        if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return std::nullopt;
        return std::string(
            "the database's header cannot be read, so nothing tells that the write-ahead log beside it is its own");
    }
    if (pageSize == header->pageSize) return std::nullopt;
    return "its pages are " + numbers::integer(pageSize) + " bytes long, the database's " +
           numbers::integer(header->pageSize);
}

}  // namespace zelt
