#include <QTimer>

#include <filesystem>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/health/AppleHealthImporter.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/store/Schema.hpp"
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

// The library of an unattended command, only to read: another Zelt may be running on it, and
// the record locks hold only within one process, so this run scans and writes nothing. It works
// on the records that are there: a path that leads nowhere (a mistyped "Zelt_ROOT") is not made
// an empty library, and a database that cannot be read is told in words (its SQL goes to the
// log).
AppModel::SessionRef openToRead(const zelt::LibraryPaths& paths) {
    std::error_code error;
    if (!std::filesystem::is_directory(paths.root(), error))
        throw UnreadableLibrary("The Medical folder " + paths.root().string() + " does not exist.");
    if (!std::filesystem::exists(paths.databasePath(), error)) {
        throw UnreadableLibrary("Zelt has not indexed the Medical folder " + paths.root().string() +
                                " yet; start Zelt on it once.");
    }
    try {
        AppModel::SessionRef session = zelt::LibrarySession::openReadOnly(paths);
        if (session->reader().db().scalar("PRAGMA user_version", {}) < zelt::Schema::version) {
            throw UnreadableLibrary("The library was indexed by an older version of Zelt; start Zelt on it once to "
                                    "bring it up to date.");
        }
        return session;
    } catch (const zelt::DatabaseError& failure) {
        zelt::log::write(std::string("Could not open the library: ") + failure.what());
        throw UnreadableLibrary(failure.inWords());
    }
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
    runInBackground(
        this,
        [locate, onlyToRead] {
            OpenResult result;
            try {
                const zelt::LibraryPaths paths = locate();
                if (onlyToRead) {
                    result.session = openToRead(paths);
                    return result;
                }
                result.session = zelt::LibrarySession::open(paths);
                // What killed backups, restores and health imports left behind goes before the
                // first scan.
                zelt::Backup::removeLeftovers(result.session->paths());
                zelt::AppleHealthImporter::removeLeftovers(result.session->writer());
            } catch (const zelt::DatabaseError& failure) {
                // The window shows words; SQLite's message and the statement go to the log.
                zelt::log::write(std::string("Could not open the library: ") + failure.what());
                result.error = failure.inWords();
            } catch (const std::exception& error) {
                result.error = error.what();
            }
            return result;
        },
        [this, generation, arguments](OpenResult result) {
            if (generation != generation_) return;  // a later open replaced this one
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
