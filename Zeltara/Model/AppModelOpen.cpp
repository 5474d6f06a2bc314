#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <optional>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/health/AppleHealthImporter.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibraryLock.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/library/Rebuilder.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/store/SQLiteName.hpp"
#include "ZeltCore/store/Schema.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Error.hpp"
#include "ZeltCore/util/Log.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Model/Conversation.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Model/UnattendedRun.hpp"
#include "Zeltara/Model/UnreadableLibrary.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zeltara {
namespace {

// What brings an index up to date beside another Zelt: a running Zelt scans only as it opens
// the library and when asked to, and a run that finds the library alone brings the index up
// itself.
constexpr const char* scanInZelt =
    "; scan the folder in Zelt (Ctrl+R) and try again once the scan has finished, or quit Zelt and try again.";

// Why the library cannot be read for an unattended command: nothing indexed yet, or an index
// of an older version, where this run may not bring it up to date (another Zelt has the library
// open) or cannot (the library cannot be written).
std::string notIndexed(const zelt::LibraryPaths& paths, bool alone, bool writable) {
    const char* why = !writable ? ", and cannot while the folder is read-only."
                      : !alone  ? scanInZelt
                                : "; start Zelt on it once.";
    return "Zelt has not indexed the Medical folder " + paths.root().string() + " yet" + why;
}

std::string olderIndex(bool writable) {
    return writable ? "The library was indexed by an older version of Zelt; start Zelt on it once to bring it up "
                      "to date."
                    : "The library was indexed by an older version of Zelt and cannot be brought up to date while "
                      "the folder is read-only.";
}

// An index that lists none of the documents whose records are there, or whose rebuild has not
// finished, which a run beside another Zelt (or on a read-only drive) may not bring up: a
// summary from it would leave out what it lacks.
std::string incompleteIndex(const zelt::LibraryPaths& paths, bool writable) {
    return "Zelt's index of the Medical folder " + paths.root().string() + " is incomplete" +
           (writable ? scanInZelt : " and cannot be rebuilt while the folder is read-only.");
}

bool isIncomplete(zelt::Library& library) {
    if (zelt::Rebuilder::unfinished(library.paths())) return true;
    return library.db().scalar("SELECT EXISTS (SELECT 1 FROM documents)", {}) == 0 && !library.allRecordIDs().empty();
}

// An index that lacks some of the documents whose records are there, or holds older values
// than their records (its database restored or synced from an older copy), which the run may
// not bring up: a summary from it would show the older values as current.
std::string indexBehind(const zelt::LibraryPaths& paths, bool writable) {
    return "Zelt's index of the Medical folder " + paths.root().string() +
           " is older than its record files (it lacks documents or changes made to them)" +
           (writable ? scanInZelt : " and cannot be brought up to date while the folder is read-only.");
}

bool isBehind(zelt::Library& library) { return library.freshness().behind(); }

// Why a run that found the library alone could not open it as Zelt does: it reads nothing then.
std::string notBroughtUp(const zelt::LibraryPaths& paths, const std::string& why) {
    return "Zelt could not bring its index of the Medical folder " + paths.root().string() + " up to date, so " +
           "nothing was read from it. " + why;
}

// What Zelt's open clears before its first scan: what killed backups, restores and health
// imports left behind. `library` is a writing one.
void clearWhatKilledRunsLeft(zelt::Library& library) {
    zelt::Backup::removeLeftovers(library.paths());
    zelt::AppleHealthImporter::removeLeftovers(library);
}

// The library's lock for a run that opens the library for writing only where it finds it
// alone, tried alone. A folder Zelt never opened has no data folder yet, and can be read only
// once it has been opened so: the run makes it, as that open would, to hold the lock in it
// first. None where there is no lock to hold.
std::optional<zelt::LibraryLock> lockOfARun(const zelt::LibraryPaths& paths) {
    std::error_code ignored;
    std::filesystem::create_directories(paths.dataDir(), ignored);
    std::optional<zelt::LibraryLock> lock = zelt::LibraryLock::open(paths);
    if (lock) lock->tryAlone();
    return lock;
}

// The library of an unattended command, to read: another Zelt may have it open, and the record
// locks hold only within one process, so the library's lock decides. With no other Zelt on a
// writable library, a summary's run opens it as Zelt opens it, with a scan (or a rebuild of an
// index that lists none of the documents), before it reads, and a backup's run opens it so
// only where the database file cannot be read as it is (no database yet, one of an older
// version or left unfinished by a crash, a rebuild cut off). Beside another Zelt, or on a
// read-only drive, it is read as it is, and a summary is refused an index that lacks its
// documents or is older than their records. A path that leads nowhere (a mistyped "Zelt_ROOT") is not made an empty library,
// and what keeps the library from being read is told in words (its SQL goes to the log file).
// `needsThisVersion`: the command reads the index's tables (the summary), not only the
// database file (a backup's snapshot). A Stop ends a wait for the lock and a bring-up.
AppModel::SessionRef openToRead(const zelt::LibraryPaths& paths, bool needsThisVersion, const std::stop_token& stop) {
    std::error_code error;
    if (!std::filesystem::is_directory(paths.root(), error))
        throw UnreadableLibrary("The Medical folder " + paths.root().string() + " does not exist.");
    std::optional<zelt::LibraryLock> lock = lockOfARun(paths);
    const bool writable = lock && lock->writable();
    const bool alone = lock && lock->heldAlone();
    // Alone, a summary's open brings the index up to date, or throws why not.
    const bool bringsUp = needsThisVersion && writable && alone;
    using Reads = zelt::LibrarySession::Reads;
    try {
        AppModel::SessionRef session = zelt::LibrarySession::openToRead(
            paths, std::move(lock), stop, needsThisVersion ? Reads::index : Reads::databaseFile,
            clearWhatKilledRunsLeft);
        const std::int64_t version = session->reader().db().scalar("PRAGMA user_version", {});
        if (version == 0) throw UnreadableLibrary(notIndexed(paths, alone, writable));
        if (needsThisVersion && version < zelt::Schema::version) throw UnreadableLibrary(olderIndex(writable));
        if (needsThisVersion && !bringsUp && isIncomplete(session->reader()))
            throw UnreadableLibrary(incompleteIndex(paths, writable));
        if (needsThisVersion && !bringsUp && isBehind(session->reader()))
            throw UnreadableLibrary(indexBehind(paths, writable));
        return session;
    } catch (const zelt::DatabaseError& failure) {
        zelt::log::writeLibraryText(std::string("Could not open the library: ") + failure.what());
        if (failure.interrupted() && stop.stop_requested()) throw zelt::Cancelled();
        // A damaged database is said as it is wherever it is met: its way forward is Zelt's.
        if (bringsUp && !failure.damaged()) throw UnreadableLibrary(notBroughtUp(paths, failure.inWords()));
        if (!std::filesystem::exists(paths.databasePath(), error))
            throw UnreadableLibrary(notIndexed(paths, alone, writable));
        // Nothing can check such a database here: a backup takes its files as they are, as it
        // takes a damaged one's.
        if (failure.leftUnfinished() && !writable) {
            throw UnreadableLibrary(
                "The library's database was left unfinished by a program that stopped while "
                "writing to it, and cannot be repaired while the folder is read-only.",
                true);
        }
        // Zelt keeps no write-ahead log: one beside the database was left by another program, and
        // a read-only folder takes no shared-memory file to read it with. The same as above,
        // unless the log was already found to be damage, which is said as such. It lies where
        // SQLite keeps it: beside a link's target.
        const std::string log = zelt::asSQLiteNamesIt(paths.databasePath()).string() + "-wal";
        if (!writable && !failure.damaged() && std::filesystem::exists(log, error)) {
            throw UnreadableLibrary(
                "The library's database has a write-ahead log beside it, which Zelt does not write, and "
                "cannot be checked while the folder is read-only.",
                true);
        }
        // A damaged one is still backed up as it is; the run learns it from here.
        throw UnreadableLibrary(failure.inWords(), failure.damaged());
    } catch (const UnreadableLibrary&) {
        throw;
    } catch (const std::exception& failure) {
        if (!bringsUp) throw;
        // What the bring-up met in the folder (a record that cannot be written, say): our own
        // errors are worded, the file system's go to the log file.
        zelt::log::writeLibraryText(std::string("Could not index the library: ") + failure.what());
        const auto* ours = dynamic_cast<const zelt::Error*>(&failure);
        throw UnreadableLibrary(notBroughtUp(paths, ours ? ours->what() : "The file system reported an error."));
    }
}

// The library of a picture's run: where it finds the library alone, as the application opens
// it, and kept alone until the run ends, so that a Zelt started meanwhile waits while the run
// writes (leftovers, its scan, whatever its arguments ask); else (another Zelt has it open, or
// there is no lock to tell) as for an unattended command, only to read, with no scan.
AppModel::SessionRef openForPicture(const zelt::LibraryPaths& paths, const std::stop_token& stop) {
    std::optional<zelt::LibraryLock> lock = lockOfARun(paths);
    if (lock && lock->heldAlone()) return zelt::LibrarySession::openAlone(paths, std::move(*lock));
    return zelt::LibrarySession::openToRead(paths, std::move(lock), stop);
}

// The keys whose presence on the command line makes this run's screen choice a request.
constexpr std::array<const char*, 18> launchRequestKeys{
    "section", "doc",      "ask",       "metric",        "study",         "summary",
    "palette", "exportSummary", "voiceDemo", "chat", "perfLog", "testHover", "testSelect", "testExportCSV",
    "snapshot", "showFullDiskAccessSheet", "testRestart", "document"};

}  // namespace

struct AppModel::OpenResult {
    SessionRef session;
    std::optional<std::string> error;
    bool damaged = false;  // the database is damaged or no database
};

void AppModel::applyStartupRequests(const LaunchArguments& arguments) {
    const StandardDefaults& defaults = *env_->defaults;
    bool requested = false;
    for (const char* key : launchRequestKeys) requested = requested || arguments.contains(key);
    launchedWithSection = requested;

    std::optional<SidebarItem> section;
    if (auto text = defaults.string("section")) section = sidebarItem(*text);
    if (!section) {
        if (auto text = defaults.string(keys::lastSection.name)) section = sidebarItem(*text);
    }
    if (section) selection = section;
    if (auto doc = defaults.string("doc")) {
        selectedDocIDs = std::set<std::string>{*doc};
        selection = SidebarItem::documents;
    }
    // One document, named by id or file name, which the Documents screen selects once its list
    // is loaded.
    if (arguments.contains("document")) selection = SidebarItem::documents;
    if (auto metric = arguments.value("metric")) {
        selectedMetric = metric;
        selection = SidebarItem::labs;
    }
    if (auto compare = arguments.value("compare")) compareMetric = compare;
    if (auto study = arguments.value("study")) {
        imagingStudyID = study;
        selection = SidebarItem::imaging;
    }
    if (auto mode = arguments.value("imagingMode")) imagingMode = mode;
    if (arguments.contains("summary")) showVisitSummary = true;
    if (arguments.contains("mailImport")) showMailImport = true;
    if (arguments.contains("dataQuality")) showDataQuality = true;
    if (arguments.contains("palette")) showPalette = true;
    // "appearance" is applied by the application shell, which owns the palette.
    if (arguments.contains("chat") || arguments.contains("voiceDemo")) {
        selection = SidebarItem::ask;
    } else if (auto question = defaults.string("ask"); question && !question->empty()) {
        selection = SidebarItem::ask;
    }
    if (auto file = arguments.value("voiceDemo")) voiceDemoFile_ = file;
}

void AppModel::openLibrary(const LaunchArguments& arguments) {
    const std::uint64_t generation = ++generation_;
    auto locate = env_->locate;
    const bool onlyToRead = unattended::asked(arguments);
    const bool needsThisVersion = arguments.contains("exportSummary");
    const bool picture = arguments.contains("snapshot");
    // An open replaced by another, or cut short by quitting, stops waiting for the library.
    if (openStop_) openStop_->request_stop();
    openStop_ = std::make_shared<std::stop_source>();
    isWaitingForOtherRun = false;
    // The window says so while the open waits for another run to let go of the library.
    const auto waiting = [model = QPointer<AppModel>(this), generation] {
        onMainThread(model, [generation](AppModel& self) {
            if (generation == self.generation_ && self.isOpening()) self.isWaitingForOtherRun = true;
        });
    };
    runInBackground(
        this,
        [locate, onlyToRead, needsThisVersion, picture, waiting, stop = openStop_->get_token()] {
            OpenResult result;
            try {
                const zelt::LibraryPaths paths = locate();
                if (onlyToRead) {
                    result.session = openToRead(paths, needsThisVersion, stop);
                    return result;
                }
                result.session =
                    picture ? openForPicture(paths, stop) : zelt::LibrarySession::open(paths, stop, waiting);
                if (result.session->readOnly()) return result;
                clearWhatKilledRunsLeft(result.session->writer());
            } catch (const zelt::DatabaseError& failure) {
                // The window shows words; SQLite's message and the statement go to the log file.
                zelt::log::writeLibraryText(std::string("Could not open the library: ") + failure.what());
                result.error = failure.inWords();
                result.damaged = failure.damaged();
            } catch (const UnreadableLibrary& failure) {
                result.error = failure.what();
                result.damaged = failure.damagedDatabase();
            } catch (const std::exception& error) {
                result.error = error.what();
            }
            return result;
        },
        [this, generation, arguments](OpenResult result) {
            if (generation != generation_) return;  // a later open replaced this one
            databaseDamaged = result.damaged;
            isWaitingForOtherRun = false;
            if (result.error) {
                loadError = result.error;
                isOpening = false;
                return;
            }
            opened(arguments, std::move(result.session));
        });
}

void AppModel::opened(const LaunchArguments& arguments, SessionRef opened) {
    // The jobs of a library opened before end; the new library's jobs get a Stop of their own.
    if (sessionStop_) sessionStop_->request_stop();
    sessionStop_ = std::make_shared<std::stop_source>();
    session = opened;
    library = opened->writerRef();
    readerLibrary = opened->readerRef();
    reader = &opened->reader().db();
    isOpening = false;
    perf("launch: library open after process start",
         std::chrono::duration<double>(std::chrono::steady_clock::now() - launchedAt_).count());
    reload();
    afterOpen(arguments);
    dbStamp_ = currentDBStamp();

    // Each starts on the next turn of the event loop, as separate tasks.
    QTimer::singleShot(0, this, [this] { startWatchingDatabase(); });
    if (!readsOnly()) QTimer::singleShot(0, this, [this] { scan(); });
    if (perfPath_) QTimer::singleShot(0, this, [this] { perfTour(); });
    const bool skip = arguments.contains("noPrewarm");
    QTimer::singleShot(0, this, [this, skip] { prewarmScreens(skip); });
    checkAccessAtOpen(arguments);
}

bool AppModel::readsOnly() const { return session() && session()->readOnly(); }

std::stop_token AppModel::sessionStopToken() const {
    return sessionStop_ ? sessionStop_->get_token() : std::stop_token();
}

void AppModel::afterOpen(const LaunchArguments& arguments) {
    snapshotIfAsked(arguments);
    Conversation& chat = conversation();
    // The conversations may still be being listed: the newest opens once they are.
    if (arguments.contains("chat")) chat.openNewest();
    if (voiceDemoFile_) QTimer::singleShot(env_->timings.voiceDemo, this, [this] { conversation().startVoice(); });
    // "exportSummary" is started by the shell's sheet table, which knows the summary's writer.
    if (auto question = env_->defaults->string("ask"); question && !question->empty()) chat.send(*question);
}

void AppModel::testRestartIfAsked(const LaunchArguments& arguments) {
    const auto text = arguments.value("testRestart");
    if (!text) return;
    const auto seconds = zelt::numbers::parseDouble(*text);
    if (!seconds) return;
    QTimer::singleShot(std::chrono::milliseconds(static_cast<long long>(*seconds * 1000)), this,
                       [this] { restartApp(); });
}

}  // namespace zeltara
