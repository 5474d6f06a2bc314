#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <variant>

#include <sys/stat.h>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/backup/BackupSQL.hpp"
#include "ZeltCore/backup/BackupSnapshot.hpp"
#include "ZeltCore/library/DatabaseCheck.hpp"
#include "ZeltCore/library/ImagingIndex.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/UnreadableWords.hpp"
#include "ZeltCore/platform/BackupImage.hpp"
#include "ZeltCore/platform/BackupImageError.hpp"
#include "ZeltCore/platform/LockedTemporary.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/SQLiteName.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Error.hpp"
#include "ZeltCore/util/JSONRecord.hpp"
#include "ZeltCore/util/Log.hpp"
#include "ZeltCore/util/NotRegularFileError.hpp"
#include "ZeltCore/util/RegularFile.hpp"

namespace zelt::Backup {

namespace fs = std::filesystem;

namespace {

// One folder or file to store, with its path below the backup's "Medical" folder.
struct Item {
    std::string path;
    fs::path source;
    bool isFolder = false;
};

std::string relativeTo(const fs::path& root, const fs::path& path) {
    const std::string rootText = root.string() + (root.string().ends_with('/') ? "" : "/");
    const std::string text = LibraryPaths::standardized(path).string();
    return text.starts_with(rootText) ? text.substr(rootText.size()) : text;
}

// Why an entry that is neither folder nor regular file is passed over, in words.
std::string passedOver(const fs::directory_entry& entry, const fs::file_status& status) {
    if (fs::is_symlink(status)) {
        std::error_code error;
        if (!fs::exists(entry.path(), error) && !error) return "a link to something that is not there (passed over)";
        return "a symbolic link (links are not backed up)";
    }
    // In the scan's words for the same name.
    return unreadable::notAFile(status.type()) + " (passed over)";
}

// Folders before their contents; links, pipes, sockets and devices are no files of the library
// and are passed over, and named in `leftOut` where `namePassedOver` says so. A folder below
// `root` that cannot be listed, whatever the reason, is left out with all it holds and named;
// one whose listing fails part way keeps what it gave. Only a `root` that cannot be listed
// ends the backup (there would be nothing to back up).
void walk(const fs::path& root, const std::string& prefix, const std::function<bool(const std::string&)>& skip,
          bool namePassedOver, std::vector<Item>& items, std::vector<LeftOut>& leftOut, const std::stop_token& stop) {
    const auto cannotList = [](const fs::path& folder, const std::error_code& error) {
        log::write("Backup: cannot list " + folder.string() + ": " + error.message());
        return BackupError::hdiutil("cannot read " + folder.string());
    };
    // The listings the walk is in, the innermost last.
    std::vector<fs::directory_iterator> open;
    std::error_code error;
    open.emplace_back(root, error);
    if (error) throw cannotList(root, error);
    while (!open.empty()) {
        throwIfCancelled(stop);
        if (open.back() == fs::directory_iterator()) {
            open.pop_back();
            continue;
        }
        const fs::directory_entry entry = *open.back();
        // A failed step ends that listing (the iterator is at its end): the folder is named.
        open.back().increment(error);
        if (error) {
            const fs::path folder = entry.path().parent_path();
            if (folder == root && prefix.empty()) throw cannotList(root, error);
            log::write("Backup: listing " + folder.string() + " failed part way: " + error.message());
            const std::string name = folder == root ? prefix.substr(0, prefix.size() - 1) : prefix + relativeTo(root, folder);
            leftOut.push_back({name, true, LeftOut::reasonFor(error), true});
        }
        const std::string relative = prefix + relativeTo(root, entry.path());
        if (skip(relative)) continue;
        std::error_code typeError;
        const fs::file_status status = entry.symlink_status(typeError);
        if (!typeError && fs::is_directory(status)) {
            fs::directory_iterator listing(entry.path(), error);
            if (error == std::errc::no_such_file_or_directory) continue;  // removed meanwhile
            if (error) {
                log::write("Backup: left out " + relative + "/: " + error.message());
                leftOut.push_back({relative, true, LeftOut::reasonFor(error)});
                continue;
            }
            items.push_back({relative, entry.path(), true});
            open.push_back(std::move(listing));
        } else if (typeError || fs::is_regular_file(status)) {
            // One that cannot even be examined is tried as a file: opening it says why.
            items.push_back({relative, entry.path(), false});
        } else if (namePassedOver) {
            leftOut.push_back({relative, false, passedOver(entry, status)});
        }
    }
}

std::vector<Item> appItems(const InstalledApp& app, std::vector<LeftOut>& leftOut, const std::stop_token& stop) {
    const std::string top(appName);
    std::vector<Item> items{{top, app.root, true}};
    const auto keep = [](const std::string&) { return false; };
    if (app.parts.empty()) {
        walk(app.root, top + "/", keep, false, items, leftOut, stop);
        return items;
    }
    for (const std::string& part : app.parts) {
        const fs::path source = app.root / part;
        for (std::size_t slash = part.find('/'); slash != std::string::npos; slash = part.find('/', slash + 1))
            items.push_back({top + "/" + part.substr(0, slash), app.root / part.substr(0, slash), true});
        const bool folder = fs::is_directory(fs::symlink_status(source));
        items.push_back({top + "/" + part, source, folder});
        if (folder) walk(source, top + "/" + part + "/", keep, false, items, leftOut, stop);
    }
    return items;
}

// A file removed since the listing is no longer the library's and is passed over: another
// save's temporary renamed into place meanwhile, or a file the user deleted. One that is no
// regular file any more (a named pipe in its place) or that became a symbolic link is passed
// over as the listing passes over those, and named; one that cannot be opened or read, whatever
// the reason, is left out and named. Either way the stream holds nothing of it that the
// manifest lists (see BackupImage::Writer::addFile).
std::optional<BackupImage::Written> addUnlessGone(BackupImage::Writer& writer, const Item& item,
                                                  std::vector<LeftOut>& leftOut, const std::stop_token& stop) {
    try {
        return writer.addFile("Medical/" + item.path, RegularFile::open(item.source, RegularFile::Links::refuse), stop);
    } catch (const NotRegularFileError&) {
        log::write("Backup: passed over " + item.path + ", which is no longer a regular file");
        leftOut.push_back({item.path, false, "no longer a file when it was read (passed over)"});
    } catch (const fs::filesystem_error& failure) {
        if (failure.code() == std::errc::no_such_file_or_directory) return std::nullopt;
        // What the writer's open reports for a link it does not follow.
        if (failure.code() == std::errc::too_many_symbolic_link_levels) {
            log::write("Backup: passed over " + item.path + ", which became a symbolic link (links are not backed up)");
            leftOut.push_back({item.path, false, "a symbolic link (links are not backed up)"});
            return std::nullopt;
        }
        log::write("Backup: left out " + item.path + ": " + failure.code().message());
        leftOut.push_back({item.path, false, LeftOut::reasonFor(failure.code())});
    }
    return std::nullopt;
}

// The database's copy: one that cannot be read fails the backup, in words.
BackupImage::Written addDatabase(BackupImage::Writer& writer, const Item& item, const std::stop_token& stop) {
    try {
        return writer.addFile("Medical/" + item.path, item.source, stop);
    } catch (const fs::filesystem_error& failure) {
        log::write("Backup: cannot read the database " + item.source.string() + ": " + failure.code().message());
        throw Error("The library's database could not be read for the backup: " + LeftOut::reasonFor(failure.code()) +
                    ".");
    }
}

// One of the manifest's counts (`what` in words), which only describes the backup. A damaged
// table never comes to be counted: the snapshot reads every table and index whole and its copy
// is checked page by page, so a damaged database is backed up as it is and counts nothing
// (writeAsItIs). The counts read the open database after it, where a read may still fail (the
// file changed or could not be read since, a table it lacks); that count is no 0: it is named
// in `notCounted` (and written as 0, which readers require), and the log says why. It does not
// stop the backup, which holds everything all the same.
void count(Database& db, std::string_view sql, std::int64_t Manifest::*field, const std::string& what,
           Manifest& manifest) {
    try {
        manifest.*field = db.scalar(sql, {});
    } catch (const DatabaseError& failure) {
        const std::string said = "Backup: the " + what + " could not be counted: ";
        log::write(said + failure.inWords());
        log::writeLibraryText(said + failure.what());
        manifest.*field = 0;
        if (!manifest.notCounted) manifest.notCounted.emplace();
        manifest.notCounted->emplace_back(jsonRecord::keyOf(field));
    }
}

// The manifest's description of the index `db` holds: its version and its counts.
Manifest describing(Database& db) {
    Manifest manifest;
    // The index as it was backed up: one that an unattended run read beside a running Zelt,
    // or on a read-only drive, may be older than this program's.
    manifest.schemaVersion = db.scalar("PRAGMA user_version", {});
    count(db, "SELECT COUNT(*) FROM documents WHERE status <> 'missing'", &Manifest::documents, "documents", manifest);
    count(db, "SELECT COUNT(*) FROM pages", &Manifest::pages, "pages", manifest);
    count(db, "SELECT COUNT(*) FROM health_samples", &Manifest::healthSamples, "Apple Health samples", manifest);
    manifest.healthExportDate = healthExportDate(db);
    return manifest;
}

bool isInside(const fs::path& destination, const fs::path& root) {
    const auto below = [](const fs::path& path, const fs::path& folder) {
        return path.string().starts_with(folder.string() + (folder.string().ends_with('/') ? "" : "/"));
    };
    if (below(LibraryPaths::standardized(destination), LibraryPaths::standardized(root))) return true;
    // The same through links, so a linked folder cannot make the backup back itself up.
    std::error_code error;
    const fs::path realDestination = fs::weakly_canonical(destination, error);
    if (error) return false;
    const fs::path realRoot = fs::canonical(root, error);
    return !error && below(realDestination, realRoot);
}

// Checks the destination and removes what killed backups left: partial files beside the
// destination, staging folders (of this library's, of earlier versions beside the destination,
// and the database's copies that backups of libraries this user may not write staged in the
// temporary folder). Returns the destination as the backup writes it.
fs::path prepare(const LibraryPaths& paths, const fs::path& destination) {
    const fs::path target = LibraryPaths::standardized(destination);
    if (isInside(target, paths.root())) throw BackupError::destinationInsideLibrary();
    LockedTemporary::removeStale(target.parent_path(), BackupImage::partialPrefix);
    LockedTemporary::removeStale(paths.dataDir(), BackupImage::partialPrefix);
    std::error_code noTemporary;
    const fs::path temporary = fs::temp_directory_path(noTemporary);
    if (!noTemporary) LockedTemporary::removeStale(temporary, BackupImage::partialPrefix);
    return target;
}

struct Collected {
    std::vector<Item> items;
    std::vector<LeftOut> leftOut;
};

// The library's folders and files, then the program's copy where the library holds none.
Collected collect(const LibraryPaths& paths, const std::vector<std::string>& imagingRoots, const Options& options,
                  const Progress& progress, const std::stop_token& stop) {
    reportProgress(progress, 0, 0, "Collecting files…");
    const fs::path root = paths.root();
    Collected collected;
    const auto skip = [&](const std::string& path) { return excluded(path, options, imagingRoots, root); };
    walk(root, "", skip, true, collected.items, collected.leftOut, stop);

    const bool hasApp = std::any_of(collected.items.begin(), collected.items.end(),
                                    [](const Item& item) { return item.path == appName; });
    if (!hasApp) {
        if (const std::optional<InstalledApp> app = installedApp()) {
            reportProgress(progress, 0, 0, "Adding the Zelt app…");
            const std::vector<Item> more = appItems(*app, collected.leftOut, stop);
            collected.items.insert(collected.items.end(), more.begin(), more.end());
        }
    }
    return collected;
}

// Writes the backup file of what was collected and of `database` (a snapshot, or the damaged
// database file as it is), which must be read whole: a failure to read it, like a failure to
// write the backup, fails the backup. `manifest` comes with what the database says.
Created write(const LibraryPaths& paths, const fs::path& target, const Options& options, Collected collected,
              const fs::path& database, Manifest manifest, bool damagedDatabase,
              std::optional<DatabaseError::Companion> damagedCompanion, const Progress& progress,
              const std::stop_token& stop, const Clock& clock, const BackupImage::ReadBlock& readBlock) {
    std::vector<Item>& items = collected.items;
    std::vector<LeftOut>& leftOut = collected.leftOut;
    const std::string databasePath = paths.relative(paths.databasePath());
    for (std::size_t slash = databasePath.find('/'); slash != std::string::npos; slash = databasePath.find('/', slash + 1))
        items.push_back({databasePath.substr(0, slash), {}, true});
    items.push_back({databasePath, database, false});

    // Each file is read once: its checksum is computed from the very bytes that go into the
    // backup, so no staging copy of the library is needed.
    reportProgress(progress, 0, 0, "Computing checksums…");
    reportProgress(progress, 0, 0,
                   std::string("Writing the backup file") + (options.password ? " (AES-256 encrypted)" : "") + "…");
    try {
        BackupImage::Writer writer(target, options.password, readBlock);
        std::set<std::string> folders;
        writer.addFolder("Medical", 0700, 0);
        for (const Item& item : items) {
            throwIfCancelled(stop);
            if (item.isFolder) {
                if (!folders.insert(item.path).second) continue;
                struct stat info {};
                const bool known = !item.source.empty() && ::stat(item.source.c_str(), &info) == 0;
                writer.addFolder("Medical/" + item.path, known ? info.st_mode : 0700, known ? info.st_mtim.tv_sec : 0);
                continue;
            }
            // The database is the library's and must be there; a file of the library may have gone.
            const std::optional<BackupImage::Written> written =
                item.source == database ? addDatabase(writer, item, stop) : addUnlessGone(writer, item, leftOut, stop);
            if (!written) continue;
            manifest.files.push_back({item.path, written->size, written->sha256});
            manifest.totalBytes += written->size;
        }
        std::stable_sort(manifest.files.begin(), manifest.files.end(),
                         [](const FileEntry& a, const FileEntry& b) { return a.path < b.path; });

        // Whole seconds, as the manifest file holds it, so the returned manifest is the one read back.
        manifest.createdAt = std::chrono::floor<std::chrono::seconds>(clock());
        manifest.format = formatVersion;
        manifest.app = appTitle;
        manifest.encrypted = options.password.has_value();
        manifest.includesImaging = options.includeImaging;
        manifest.includesHealthExport = options.includeHealthExport;
        if (!leftOut.empty()) manifest.leftOut = static_cast<std::int64_t>(leftOut.size());
        if (damagedDatabase) manifest.damagedDatabase = true;

        const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                     manifest.createdAt.time_since_epoch()).count();
        writer.addData(std::string(manifestName), manifest.encoded(), now);
        writer.addData(std::string(readmeName),
                       readme(manifest, leftOut, damagedDatabase ? damagedNote(damagedCompanion) : ""), now);
        // A Stop that came while the last of it was written still ends the backup without a
        // file; once sealing has begun, the file is made whole.
        throwIfCancelled(stop);
        writer.commit();
    } catch (const BackupImageError& failure) {
        throw BackupError::from(failure, target.parent_path().string());
    }
    const bool leftUnfinished = manifest.leftUnfinished.value_or(false);
    return {std::move(manifest), std::move(leftOut), damagedDatabase, damagedCompanion, leftUnfinished};
}

// The file SQLite keeps beside the library's database under its name and `suffix` (the database
// itself for none): the target of the link the database may be reached through, and beside it.
// Held in the backup under the database's own name.
fs::path databaseFileOf(const LibraryPaths& paths, std::string_view suffix) {
    return asSQLiteNamesIt(paths.databasePath()).string() + std::string(suffix);
}

bool companionIsThere(const fs::path& file) {
    std::error_code absent;
    return fs::exists(fs::symlink_status(file, absent));
}

// Whether what is damaged is the journal or write-ahead log beside a database that reads whole,
// as the open's own check tells it; none where the database itself is, or nothing lies beside it.
std::optional<DatabaseError::Companion> damagedCompanionOf(const LibraryPaths& paths) {
    bool companion = false;
    for (const char* suffix : {"-journal", "-wal"})
        companion = companion || companionIsThere(databaseFileOf(paths, suffix));
    if (!companion) return std::nullopt;
    const DatabaseCheck::Result check = DatabaseCheck::of(paths.databasePath(), DatabaseCheck::Depth::schema);
    return check.failure ? check.failure->damagedCompanion() : std::nullopt;
}

// The journal, write-ahead log and shared-memory file of the database, which belong to it and
// go with it as they are, held beside it under its name.
void addCompanions(const LibraryPaths& paths, Collected& collected) {
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const fs::path companion = databaseFileOf(paths, suffix);
        if (companionIsThere(companion))
            collected.items.push_back({paths.relative(paths.databasePath()) + suffix, companion, false});
    }
}

// The damaged database file backed up as it is on disk, with its companions; `companion` is the
// one whose damage it is, where the database alone reads whole.
Created writeAsItIs(const LibraryPaths& paths, const fs::path& target, const Options& options, Collected collected,
                    const std::optional<DatabaseError::Companion>& companion, const Progress& progress,
                    const std::stop_token& stop, const Clock& clock, const BackupImage::ReadBlock& readBlock) {
    log::write("Backup: the library's database is damaged; it is backed up as it is on disk");
    addCompanions(paths, collected);
    // Nothing can be counted in a database that cannot be read.
    return write(paths, target, options, std::move(collected), databaseFileOf(paths, ""), Manifest{}, true, companion,
                 progress, stop, clock, readBlock);
}

// Whether the `failure` of the snapshot is the refusal of a read-only connection that met a
// journal only a writing open plays back (a crash's, on a read-only drive), and Zelt's reading of
// that journal where it lies finds no damage.
bool leftUnfinishedBy(const LibraryPaths& paths, const DatabaseError& failure) {
    if (!failure.leftUnfinished() && !failure.refusedAWrite()) return false;
    if (!companionIsThere(databaseFileOf(paths, "-journal"))) return false;
    const DatabaseError explained = DatabaseCheck::explained(paths.databasePath(), failure);
    return !explained.damaged();
}

// The database a writer left unfinished, with its journal, as they are on disk (which a restore
// plays back), counted from copies played back; the backup of a damaged one where that copy is.
Created writeLeftUnfinished(const LibraryPaths& paths, const fs::path& target, const Options& options,
                            Collected collected, const Progress& progress, const std::stop_token& stop,
                            const Clock& clock, const BackupImage::ReadBlock& readBlock) {
    reportProgress(progress, 0, 0, "Checking the database…");
    const std::variant<Snapshot, DatabaseError> played = playedBackOf(paths, stop);
    if (const DatabaseError* damage = std::get_if<DatabaseError>(&played)) {
        log::write("Backup: the database played back is damaged: " + damage->inWords());
        log::writeLibraryText(std::string("Backup: the database played back is damaged: ") + damage->what());
        return writeAsItIs(paths, target, options, std::move(collected), damage->damagedCompanion(), progress, stop,
                           clock, readBlock);
    }
    Database db(std::get<Snapshot>(played).file, true);
    Manifest manifest = describing(db);
    manifest.leftUnfinished = true;
    log::write("Backup: the library's database was left unfinished; it is backed up with its journal as they are");
    addCompanions(paths, collected);
    return write(paths, target, options, std::move(collected), databaseFileOf(paths, ""), std::move(manifest), false,
                 std::nullopt, progress, stop, clock, readBlock);
}

}  // namespace

Created create(Library& library, const fs::path& destination, const Options& options, const Progress& progress,
               std::stop_token stop, const Clock& clock, const BackupImage::ReadBlock& readBlock) {
    const LibraryPaths& paths = library.paths();
    const fs::path target = prepare(paths, destination);
    Collected collected = collect(paths, library.findImagingRoots(), options, progress, stop);

    reportProgress(progress, 0, 0, "Snapshotting the database…");
    Database& db = library.db();
    // A database whose copy cannot be made, or is damaged, is taken for damaged: the backup
    // still holds everything, the database as it is. One a crash left unfinished is no damage.
    const std::variant<Snapshot, DatabaseError> snapshot = snapshotOf(db, paths, stop);
    if (const DatabaseError* failure = std::get_if<DatabaseError>(&snapshot)) {
        if (leftUnfinishedBy(paths, *failure))
            return writeLeftUnfinished(paths, target, options, std::move(collected), progress, stop, clock, readBlock);
        return writeAsItIs(paths, target, options, std::move(collected), damagedCompanionOf(paths), progress, stop,
                           clock, readBlock);
    }
    Manifest manifest = describing(db);
    return write(paths, target, options, std::move(collected), std::get<Snapshot>(snapshot).file, std::move(manifest),
                 false, std::nullopt, progress, stop, clock, readBlock);
}

Created createWithDamagedDatabase(const LibraryPaths& paths, const fs::path& destination, const Options& options,
                                  const Progress& progress, std::stop_token stop, const Clock& clock,
                                  const BackupImage::ReadBlock& readBlock) {
    const fs::path target = prepare(paths, destination);
    Collected collected = collect(paths, ImagingIndex::findImagingRoots(paths), options, progress, stop);
    return writeAsItIs(paths, target, options, std::move(collected), damagedCompanionOf(paths), progress, stop, clock,
                       readBlock);
}

Created createLeftUnfinished(const LibraryPaths& paths, const fs::path& destination, const Options& options,
                             const Progress& progress, std::stop_token stop, const Clock& clock,
                             const BackupImage::ReadBlock& readBlock) {
    const fs::path target = prepare(paths, destination);
    Collected collected = collect(paths, ImagingIndex::findImagingRoots(paths), options, progress, stop);
    return writeLeftUnfinished(paths, target, options, std::move(collected), progress, stop, clock, readBlock);
}

}  // namespace zelt::Backup
