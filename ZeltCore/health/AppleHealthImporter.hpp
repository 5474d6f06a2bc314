#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "ZeltCore/health/AppleHealthError.hpp"
#include "ZeltCore/health/ECG.hpp"
#include "ZeltCore/health/ECGRecordings.hpp"
#include "ZeltCore/health/ImportRecord.hpp"
#include "ZeltCore/health/Result.hpp"
#include "ZeltCore/util/Clock.hpp"
#include "ZeltCore/util/Progress.hpp"

namespace zelt {

class Library;

// Imports the phone's health export ("export.zip") into the library's seven health tables:
// in full, as a delta from 30 days before the last imported export, or not at all when the
// export is not newer. One synchronous call: the export is read on the caller's thread while a
// writer thread of the run (ImportWriter) stores its samples where no reader looks: into a
// shadow table of the library (ImportShadow) that becomes the samples table, written in short
// transactions (for a delta, after a copy of the stored samples), otherwise into a stage beside
// the library (ImportStage). The library's tables change only in the last step, one short
// transaction that puts the shadow in place of the samples table (or copies the staged samples
// in one statement), so that readers and other writers of the library never wait long for an
// import of any kind. Keeps nothing between runs. Use one importer from one thread at a time;
// the progress callback is called on that thread.
class AppleHealthImporter final {
public:
    using Result = health::Result;
    using ECG = health::ECG;
    using ImportRecord = health::ImportRecord;

    // `library` must be a writing one and outlive the importer.
    explicit AppleHealthImporter(Library& library, Clock clock = systemClock());

    // Streams "apple_health_export/export.xml" out of `zip` line by line, its stored readings
    // written aside as they are read, and puts everything in the library once read, in one
    // transaction; a skipped export, a failure or a Stop leaves the library's tables as they
    // were, and a kill leaves them so once the library is opened again and its leftovers are
    // removed (removeLeftovers). Throws AppleHealthError for a zip that is broken or holds no
    // export, std::filesystem::filesystem_error when the zip's facts or the
    // ECG folder fail, DatabaseError when writing fails (rolled back), and Cancelled at Stop
    // (nothing written to the database; ECG files already extracted stay, as after a failure).
    // Progress texts come at most about once a second; while the export is read, a step's
    // `done` counts the records read so far (the total is not known).
    Result run(const std::filesystem::path& zip, bool full, const Progress& progress = {}, std::stop_token stop = {});

    // Removes what imports cut off by a kill or a crash left in the library and beside it: a
    // shadow of the samples table, a replaced samples table set aside, their stages and
    // half-written ECG recordings. Never throws; safe while another import runs. `library` must
    // be a writing one.
    static void removeLeftovers(Library& library);

    // Every "export.zip" at the top of the Medical folder (in any letter case) and directly inside
    // its folders other than "Zelt", in listing order. Never fails.
    std::vector<std::filesystem::path> findExports() const;
    // The found exports whose size and modification time no import has recorded, less those
    // whose stated export date is no newer than the newest imported (a copy of an imported
    // export, which its import would skip). Never fails.
    std::vector<std::filesystem::path> pendingExports();
    // The newest import recorded (by export date, then by id), or nothing; also nothing when
    // the history cannot be read.
    std::optional<ImportRecord> lastImport();

    static health::ECGSamples ecgSamples(const std::filesystem::path& file) { return health::ecgSamples(file); }

private:
    Library& library_;
    Clock clock_;
};

}  // namespace zelt
