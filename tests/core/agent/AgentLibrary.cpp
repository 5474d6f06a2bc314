/*
 * Fills a real test library with documents and readings, and tells a test when another connection
 * is reading its database. Documents pass through the record fixture and are then adjusted by an
 * UPDATE, which needs the row that indexing made. Health and log rows skip that path and are
 * inserted directly, with fixed values for columns the caller does not choose. The lock probe
 * opens its own connection, because a connection's own locks would not refuse it.
 */
#include "tests/core/agent/AgentLibrary.hpp"

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "tests/support/Patience.hpp"

namespace zelt::test {

bool waitForAReader(const std::filesystem::path& path) {
    // No reader allows an exclusive lock, and without a busy time-out it is refused at once.
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a wrong path is an error, not a new empty database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it has to be closed.
        sqlite3_close(db);
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + patience;
    bool read = false;
    while (!read && std::chrono::steady_clock::now() < end) {
        // SQLITE_BUSY means that another connection holds a lock; success means that none did and
        // that this probe now holds the database itself.
        read = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_BUSY;
        if (!read) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // leaves the lock free for the reader to take
        }
    }
    sqlite3_close(db);
    return read;
}

ExtractedObservation reading(const std::string& name, const std::string& date, double value, const std::string& unit) {
    ExtractedObservation observation;
    observation.date = date;
    observation.page = 1;
    observation.category = "lab";
    observation.name = name;
    observation.valueNum = value;
    observation.unit = unit;
    return observation;
}

void AgentLibrary::add(const AgentDocument& document) {
    // Indexed as processed, so that its pages and search rows exist whatever status it gets then.
    RecordFile record = makeRecord(document.id, document.path);
    Extraction extraction = makeExtraction(document.title);
    extraction.observations = document.observations;
    fixture_.add(record, extraction, document.pages);
    std::optional<std::int64_t> pageCount;
    // A document without pages gets a null page_count instead of 0.
    if (!document.pages.empty()) pageCount = static_cast<std::int64_t>(document.pages.size());
    // Runs after the indexing, so these values replace what the record gave; an unset date or
    // aboutOther is passed on as unset.
    db().run("UPDATE documents SET doc_date = ?, about_other = ?, status = ?, page_count = ? WHERE id = ?",
             {document.date, document.aboutOther, document.status, pageCount, document.id});
}

void AgentLibrary::healthType(const std::string& type, const std::string& name, const std::string& measurement,
                              const std::string& unit, std::int64_t samples, const std::string& first,
                              const std::string& last) {
    db().run("INSERT INTO health_types (type, name, kind, measurement, unit, sample_count, first_date, last_date) "
             "VALUES (?, ?, 'discrete', ?, ?, ?, ?, ?)",
             {type, name, measurement, unit, samples, first, last});
}

void AgentLibrary::healthSample(const std::string& type, const std::string& startAt, double value,
                                const std::string& unit) {
    // The counter gives each sample of this library its own key, starting at 1.
    db().run("INSERT INTO health_samples (key, type, source, start_at, value_num, unit) VALUES (?, ?, 'Watch', ?, ?, ?)",
             {nextKey_++, type, startAt, value, unit});
}

void AgentLibrary::loggedReading(const std::string& name, const std::string& date, double value,
                                 const std::string& unit) {
    db().run("INSERT INTO manual_measurements (date, name, value, unit, source_file) VALUES (?, ?, ?, ?, 'log.csv')",
             {date, name, value, unit});
}

}  // namespace zelt::test
