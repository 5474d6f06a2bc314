#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "ZeltCore/library/UnlistedFolder.hpp"
#include "ZeltCore/processing/PipelineOptions.hpp"
#include "ZeltCore/store/Settings.hpp"
#include "Zeltara/Background/NewestJob.hpp"
#include "Zeltara/Model/AppClock.hpp"
#include "Zeltara/Model/Attempt.hpp"
#include "Zeltara/Model/DataSnapshot.hpp"
#include "Zeltara/Model/DocRow.hpp"
#include "Zeltara/Model/DocSheet.hpp"
#include "Zeltara/Model/Field.hpp"
#include "Zeltara/Model/LaunchArguments.hpp"
#include "Zeltara/Model/LogFile.hpp"
#include "Zeltara/Model/ScreenFacts.hpp"
#include "Zeltara/Model/SidebarItem.hpp"

namespace zelt {
struct OpenAIClientOptions;
class Database;
class Library;
class LibraryPaths;
class LibrarySession;
struct UserEdits;
}  // namespace zelt

namespace zeltara {

struct AppModelEnvironment;
class BackupController;
class Conversation;
class HealthImports;
struct ProcessingRun;
class StandardDefaults;
class WindowHost;

// The one state object of the application: it opens the library, keeps the document list and
// the shared data snapshot, runs scans, processing and imports, and carries navigation, the
// welcome and access flows, quitting and the automation hooks. Lives on the main thread; every
// field and operation is used there only. The open library is a zelt::LibrarySession held by
// std::shared_ptr (`session`); background work gets its own copy of that pointer (or of
// `library`/`readerLibrary`, which share the session's ownership), never a plain reference,
// so opening another folder cannot pull a library from under a running job. Results come
// back by a queued call. The screens read through the session's pool of read-only libraries
// (ScreenLoad) and change the library through `changeLibrary`, which runs on the writer in the
// background: the main thread never waits for the writer's lock.
class AppModel final : public QObject {
    Q_OBJECT
public:
    enum class DiskAccessNotice { waiting, restartNeeded, granted };
    using LibraryRef = std::shared_ptr<zelt::Library>;
    using SessionRef = std::shared_ptr<zelt::LibrarySession>;

    // `environment` is AppModelEnvironment.hpp's; only main and tests make one.
    explicit AppModel(AppModelEnvironment environment, QObject* parent = nullptr);
    ~AppModel() override;

    // The model last created, or none once it is gone.
    static AppModel* current();

    // ---- Open library ----
    // Owns the open library; the three fields after it are views into it. `library` and
    // `readerLibrary` share the session's ownership; `reader` is valid while the session lives.
    Field<SessionRef> session;
    Field<LibraryRef> library;
    Field<std::optional<std::string>> loadError;
    // The last open failed on a database that is damaged or no database at all: the error page
    // offers the way forward (setAsideDamagedDatabase).
    Field<bool> databaseDamaged{false};
    // Of a damaged database (databaseDamaged), whether it was moved or deleted under Zelt rather
    // than damaged in place, as `loadError` says: the way forward is the same, the words are not.
    bool databaseMovedAway() const;
    Field<zelt::Settings> settings;
    // Reads them again on the thread pool; `settings` changes when the keyring has answered.
    // The screens keep using what `settings` holds meanwhile.
    void refreshSettings();
    Field<bool> isOpening{true};
    // While the open waits for another Zelt run that holds the library alone to finish with it.
    Field<bool> isWaitingForOtherRun{false};
    Field<zelt::Database*> reader{nullptr};
    Field<LibraryRef> readerLibrary;
    // The read-only library when there is one, else the writing one; none while no library is open.
    LibraryRef readingLibrary() const { return readerLibrary() ? readerLibrary() : library(); }
    // The one backup controller, for the life of the model; it keeps `backupBusy` as its own
    // `busy` and stops when `backupCancelRequested` is set.
    BackupController& backup() const { return *backup_; }
    // Set by the backup controller while one of its operations runs; a quit then waits for it.
    Field<bool> backupBusy{false};
    // Set by a quit that the user confirmed during a backup; the backup window cancels and
    // clears `backupBusy` once it has cleaned up.
    Field<bool> backupCancelRequested{false};

    // ---- Data snapshot and reload ----
    Field<std::vector<zelt::ImagingStudy>> studies;
    Field<std::vector<Analyte>> analytes;
    Field<std::vector<ChartAnnotation>> chartEvents;
    Field<std::optional<std::string>> healthDataThrough;
    Field<std::vector<DocRow>> documents;
    Field<std::map<std::string, zelt::MailImport::Envelope>> emails;
    Field<std::map<std::string, std::string>> attachmentOf;
    Field<std::optional<DocRow>> tableImportDoc;
    Field<bool> tableImportOffered{false};
    Field<std::int64_t> revision{0};
    Field<std::vector<zelt::Clinical::Medication>> medications;
    Field<std::vector<zelt::Clinical::Condition>> conditions;

    // ---- Scans, processing and Apple Health imports ----
    Field<std::vector<std::filesystem::path>> pendingHealthExports;
    Field<bool> isImportingHealth{false};
    Field<std::optional<std::string>> healthImportStatus;
    // What the last import of this run did, as the Activity screen says it: its summary line, or
    // why it imported nothing ("This export (…) was already imported.").
    Field<std::optional<std::string>> healthImportResult;
    Field<std::optional<std::filesystem::path>> healthExportToImport;
    Field<bool> isScanning{false};
    // The folders the last scan of the open library could not list. The documents whose files
    // they hold carry the folder (DocRow::unlistedFolder) and are neither counted nor offered
    // as waiting; the Inbox says why.
    Field<std::vector<zelt::UnlistedFolder>> unlistedFolders;
    Field<bool> isProcessing{false};
    // Why the last processing run stopped early: the model service refused the API key or its
    // quota is used up. Cleared when the next run starts.
    Field<std::optional<std::string>> serviceRefusal;

    // ---- Full Disk Access and welcome ----
    Field<bool> hasFullDiskAccess{true};
    Field<std::optional<DiskAccessNotice>> diskAccessNotice;
    Field<bool> forceDiskAccessSheet{false};
    Field<bool> showFullDiskAccessPrompt{false};
    Field<bool> showWelcome{false};
    Field<int> welcomeStartStep{0};

    // ---- Settings window ----
    // Asks the main window to present the settings window (Ctrl+,).
    Field<bool> showSettings{false};
    // An index rebuild asked for by the settings window runs on the writer.
    Field<bool> isRebuilding{false};

    // ---- Activity and timing logs ----
    Field<std::optional<std::string>> activity;
    Field<std::vector<std::string>> log;
    Field<std::vector<std::string>> perfLines;

    // ---- Navigation and screen requests ----
    Field<std::optional<SidebarItem>> selection{SidebarItem::dashboard};
    Field<bool> launchedWithSection{false};
    Field<std::optional<std::string>> selectedMetric;
    Field<std::optional<std::string>> compareMetric;
    Field<std::optional<std::string>> imagingStudyID;
    Field<std::optional<std::string>> imagingMode;
    Field<bool> imagingCompact{false};
    Field<std::optional<std::string>> pendingECGDate;
    Field<bool> showVisitSummary{false};
    Field<bool> showPalette{false};
    Field<std::optional<std::filesystem::path>> quickLookURL;
    Field<std::optional<std::string>> searchRequest;
    Field<std::int64_t> focusSearchTick{0};
    Field<std::optional<std::string>> alertMessage;
    Field<bool> showBackupSheet{false};
    Field<bool> showMailImport{false};
    Field<bool> showDataQuality{false};
    Field<std::string> backupTab{"backup"};
    Field<std::optional<std::int64_t>> requestedPage;
    // Counts the calls of `open`: the Documents screen gives its list the keyboard focus on each,
    // or the document's password field where the open came from an Unlock (`openedToUnlock`).
    Field<std::int64_t> openTick{0};
    Field<bool> openedToUnlock{false};
    Field<std::set<SidebarItem>> mounted;
    Field<std::vector<std::string>> trendNames;
    // Asks the quit confirmation shown while a backup or restore runs.
    Field<bool> showQuitDuringBackup{false};
    // The names of the sheets and windows the main window can present ("dataQuality",
    // "mailImport", "settings", ...), set by its sheet table; a control that would ask for
    // one that is not there is disabled.
    Field<std::set<std::string>> availableSheets;
    // Told by the shell's screen table once the main window exists.
    ScreenFacts screens;

    // ---- Documents ----
    Field<std::set<std::string>> selectedDocIDs;
    Field<std::string> documentScope{"active"};
    Field<std::optional<DocSheet>> docSheet;
    Field<std::vector<std::string>> trashTargets;
    Field<bool> showTrashConfirm{false};
    Field<std::optional<std::string>> documentThread;

    static const std::set<zelt::IndexStatus>& attentionStatuses();
    // A document in an attention status, unless it is a spreadsheet already imported as a
    // measurement log or its file lies in a folder the last scan could not list: the Inbox's
    // queue and the "attention" scope.
    static bool needsAttention(const DocRow& row);
    // A document that a run of what waits takes (new, failed, cut off), unless it is a table
    // already imported as a measurement log or its file lies in a folder the last scan could
    // not list: the counts of what waits to be processed.
    static bool waitsToBeProcessed(const DocRow& row);
    // Whether the Documents screen's `scope` ("active", "attention", "ignored", "duplicates";
    // "all" and any other text hold everything) shows this document.
    static bool inScope(const std::string& scope, const DocRow& row);

    // ---- Opening (AppModelOpen.cpp) ----
    // A run of an unattended command opens the library only to read (LibrarySession::
    // openToRead): another Zelt may be writing it.
    void openLibrary(const LaunchArguments& arguments);
    // The open library was opened only to read: no scan, processing run, import, change or
    // rebuild runs on it.
    bool readsOnly() const;

    // ---- A damaged database (AppModelDamagedDatabase.cpp) ----
    // After an open that failed on a damaged database: keeps it beside where it was under another
    // name (zelt::DamagedDatabase), in the background, then opens the folder again as a first
    // open does: a new database, the index rebuilt from the record files, a scan. `done` hears
    // on the main thread why the database stays where it is, in words, or none once the new open
    // has begun, unless `context` is gone by then. Does nothing while the database is not known
    // to be damaged.
    // When the database opens by then (another run made it anew, or it was mended), it is
    // opened instead, and nothing is set aside.
    using SetAsideDone = std::function<void(const std::optional<std::string>& failure)>;
    void setAsideDamagedDatabase(const QObject* context, SetAsideDone done);
    // A read or write of the open library failed with `failure` (a DatabaseError's description):
    // when it says the database is damaged or no database, or that its file was moved, deleted or
    // replaced under Zelt, the library is closed (the jobs on it
    // are stopped) and the error page offers the rebuild, as after an open that found it so; true
    // then. A passing failure (busy, locked, a full disk) changes nothing: false.
    bool closeIfDamaged(const std::string& failure);
    // The open library's paths; without one, those of the folder the next open looks in.
    zelt::LibraryPaths libraryPaths() const;

    // ---- Reload and watcher (AppModelReload.cpp) ----
    void reload();
    std::optional<std::filesystem::file_time_type> currentDBStamp() const;

    // ---- Logs (AppModelLog.cpp) ----
    // Adds a line in our words to the activity log and the log file.
    void append(const std::string& message);
    // A line that carries a library's own text (libcurl's, SQLite's): to the log file alone.
    void appendLibraryText(const std::string& message);
    // A failure's text for the screen: a failure of the library's database in words, with
    // SQLite's message and the statement put in the log file alone after `context`; any other
    // failure as it stands.
    std::string shownFailure(const std::string& context, const std::string& failure);
    // Adds `prefix` and the failure's shown text to the activity log.
    void appendFailure(const std::string& prefix, const std::string& failure);
    const std::filesystem::path& logFile() const { return logFile_.path(); }
    void perf(const std::string& label, double seconds);
    // Each failed read of the library goes to the log as "Reading the library failed: " and its
    // message in words; SQLite's message and the statement to the log file alone. For the
    // loaders that show what they could read instead of failing. A failure that finds the
    // database damaged closes the library (closeIfDamaged).
    void logReadFailures(const zelt::ReadFailures& failures);
    // The core's log lines (written on any thread) join the current model's logs, on the main
    // thread: lines in our words `log` and the log file, a library's texts the log file alone.
    static void routeCoreLog();

    // ---- Runs (AppModelRuns.cpp, AppModelHealth.cpp) ----
    void scan();
    void process(std::vector<std::string> ids, zelt::PipelineOptions options = {});
    void processPending();
    void stopProcessing();
    void retryLockedPDFs();
    std::int64_t pendingCount() const;
    std::int64_t processableCount() const;
    std::int64_t lockedCount() const;
    // The pages of the documents waiting to be processed whose pages are counted, and how many
    // of them have no count (a PDF that could not be opened).
    std::int64_t pendingPages() const;
    std::int64_t pendingUncounted() const;
    void checkHealthExports();
    void importHealth(const std::filesystem::path& archive, bool fully);

    // ---- Changes of the library (AppModelChanges.cpp) ----
    // One change that a screen asks of the writing library. It runs in the background on the
    // writer with the session's Stop, one change at a time in the order asked; then, on the
    // main thread, a failure becomes `alertMessage` (a Stop is none), the model reloads and
    // `then` runs (unless `context` was given and is gone by then). Without a writing library
    // nothing runs and `then` is called at once with an outcome that holds neither a value nor
    // a failure. `change` gets what it needs by value: it runs after the caller has returned.
    using Change = std::function<void(zelt::Library& writer, const std::stop_token& stop)>;
    using ChangeOutcome = Attempt<std::monostate>;
    using ChangeDone = std::function<void(const ChangeOutcome& outcome)>;
    void changeLibrary(Change change, const QObject* context = nullptr, ChangeDone then = {});
    // A change asked for has not finished yet (the window may show that it is busy).
    Field<bool> isChanging{false};

    // ---- Documents (AppModelDocuments.cpp) ----
    // Each of these goes through `changeLibrary`.
    void merge(const std::vector<std::string>& ids, const std::string& into, bool trashOthers);
    // Tries `password` on the document's PDF, saving a new password with the settings; `done`
    // hears on the main thread whether it unlocked (false at once without a library) and where
    // the saved password went (none when nothing was saved), unless `context` is gone by then.
    void unlock(const std::string& id, const std::string& password, const QObject* context,
                std::function<void(bool unlocked, std::optional<zelt::SecretsPlace> saved)> done);
    void confirmTrash();
    // A failure goes to the activity log as "Save failed: " and its text, with no alert and no
    // reload (the form keeps the user's input).
    void updateEdits(const std::string& id, std::function<void(zelt::UserEdits&)> edit);
    std::optional<DocRow> document(const std::optional<std::string>& id) const;
    std::vector<DocRow> activeDocuments() const;
    std::vector<std::string> allTags() const;
    std::map<std::string, std::int64_t> threadSizes() const;
    // Answers on the main thread; an empty list at once when no library is open.
    void duplicateCandidates(std::function<void(std::vector<std::vector<std::string>>)> done);

    // ---- Navigation (AppModelNavigation.cpp) ----
    void open(const std::string& id, std::optional<std::int64_t> page = std::nullopt);
    // Opens a password-protected PDF where its password is typed: the document's password
    // field, not the list, takes the keyboard focus.
    void openToUnlock(const std::string& id);
    void openImaging(const std::optional<std::string>& studyID, const std::optional<std::string>& mode);
    // Labs & Vitals on one measurement, alone (any comparison is dropped).
    void openMetric(const std::string& name);
    void stepRange(int delta);
    std::optional<std::filesystem::path> thumbnailPath(const zelt::ImagingStudy& study) const;
    void setTrendNames(std::vector<std::string> names);
    void toggleFavorite(const std::string& name);

    // ---- Full Disk Access (AppModelDiskAccess.cpp) ----
    void refreshFullDiskAccess();
    void openFullDiskAccessSettings();
    void dismissDiskAccessNotice();

    // ---- Welcome (AppModelWelcome.cpp) ----
    // Throws zelt::Error when the application carries no sample library, or the copy's error.
    std::filesystem::path prepareSampleLibrary();
    // The same on the thread pool (the copy is large): `done` gets the working copy's root or
    // the failure's text on the main thread, unless `context` is gone by then.
    using SampleDone = std::function<void(const Attempt<std::filesystem::path>& outcome)>;
    void prepareSampleLibrary(const QObject* context, SampleDone done);
    void finishWelcome(const std::filesystem::path& root);
    // The working copy of the sample library in the support folder (where it is, copied or not).
    std::filesystem::path sampleLibraryCopy() const;
    // Whether the application carries a sample library.
    bool hasBundledSample() const;

    // ---- Settings (AppModelSettings.cpp) ----
    // The settings store's operations, for the settings window and the welcome flow. Each may
    // wait for the keyring: call them on the thread pool, never on the main thread. `read`
    // moves no secret and writes nothing, so it may run beside a save; `load` is for a save.
    struct SettingsStore {
        std::function<zelt::Settings()> load;
        std::function<zelt::SecretsPlace(const zelt::Settings&)> save;
        std::function<zelt::Settings()> read;
    };
    SettingsStore settingsStore() const;
    // The model client's options of this run (base URL, waits), for the key test.
    zelt::OpenAIClientOptions modelClientOptions() const;
    // Empties and rebuilds the index of the open library on the writer, in the background.
    // Refused (false, and `done` is never called) without a writing library or while a scan, a
    // processing run, an import, a change, a backup or another rebuild runs; while it runs
    // those are refused in turn. `done` hears the outcome on the main thread, after the reload
    // has been asked for, unless `context` is gone by then.
    using RebuildDone = std::function<void(const ChangeOutcome& outcome)>;
    bool rebuildIndex(const QObject* context, RebuildDone done);
    // Whether a job that writes the open library runs now (the rebuild's refusal).
    bool writerBusy() const;

    // ---- Quit and restart (AppModelQuit.cpp) ----
    void prepareToQuit();
    // Asks for confirmation instead while a backup or restore runs.
    void quitNow();
    // The confirmed quit during a backup: cancels it and quits once it has cleaned up.
    void quitAnyway();
    // An unattended command of this run (a launch argument's work) begins. The run ends once
    // every command that began has finished.
    void beginUnattended();
    // A command finished with `status`. After the last one: quits as quitNow does when all
    // ended with 0, otherwise ends the process with the worst status (1, a failure, before 3,
    // a file made but incomplete) once running work is put away. A finish without a begin
    // ends the run at once.
    void finishUnattended(int status);
    void restartApp();
    static std::string restartScript(long pid, const std::string& executable);

    // ---- Automation (AppModelAutomation.cpp) ----
    void snapshotIfAsked(const LaunchArguments& arguments);
    void perfTour();
    void prewarmScreens(bool skip);
    // "1280x800" → {1280, 800}; anything else that is not two numbers gives none.
    static std::optional<std::pair<double, double>> snapshotSize(const std::optional<std::string>& text);

    const StandardDefaults& defaults() const;
    StandardDefaults& defaults();
    // The application's "now"; pinned by the "now" launch argument ("YYYY-MM-DD").
    const AppClock& clock() const { return clock_; }
    // The Ask screen's conversation (a NullConversation until there is one).
    Conversation& conversation() const { return *conversation_; }
    // A reload is under way (its results not yet published).
    bool isReloading() const { return heavyLoadRunning_; }

private:
    struct OpenResult;
    struct ScanResult;
    struct PipelineJob;
    // One change waiting or running: the writer and the Stop of the library open when it was
    // asked for (a change never lands in a library opened afterwards), and what follows it.
    struct PendingChange {
        LibraryRef writer;
        std::stop_token stop;
        Change change;
        ChangeDone after;  // on the main thread, after the failure is shown and the reload asked for
        bool logFailureAsSave = false;
    };

    void writeTrendNames();
    // Opening
    void applyStartupRequests(const LaunchArguments& arguments);
    void opened(const LaunchArguments& arguments, SessionRef opened);
    void afterOpen(const LaunchArguments& arguments);
    // The Stop that quitting or another library requests for the open library's jobs.
    std::stop_token sessionStopToken() const;
    void checkAccessAtOpen(const LaunchArguments& arguments);
    void testRestartIfAsked(const LaunchArguments& arguments);
    // Navigation
    void openDocument(const std::string& id, std::optional<std::int64_t> page, bool toUnlock);
    // Reload
    zelt::Database* readConnection() const;
    void offerTableImport();
    void startWatchingDatabase();
    void watchOnce();
    // Runs
    // The scan's and the pending run's job, with the current settings.
    PipelineJob pipelineJob() const;
    void processNext(std::shared_ptr<ProcessingRun> run);
    void finishProcessing(const std::shared_ptr<ProcessingRun>& run);
    // Sets `documents`: the document in work shows "processing", any other left "processing"
    // (by a run that a crash ended) shows as waiting ("new").
    void showDocuments(std::vector<DocRow> rows);
    // Disk access
    void startDiskAccessChecks();
    void diskAccessGranted();
    // Quit
    void terminateAndExit();
    // Changes. `logFailureAsSave`: the user's edits, whose failure is logged and not reloaded.
    void enqueueChange(Change change, ChangeDone after, bool logFailureAsSave);
    void startNextChange();

    std::unique_ptr<AppModelEnvironment> env_;
    AppClock clock_;
    std::shared_ptr<Conversation> conversation_;
    // The changes asked for and not yet finished; the first one runs.
    std::list<PendingChange> changes_;
    std::optional<std::filesystem::path> perfPath_;
    LogFile logFile_{std::filesystem::path()};
    std::chrono::steady_clock::time_point launchedAt_;
    std::optional<std::optional<std::filesystem::file_time_type>> dbStamp_;
    bool heavyLoadRunning_ = false;
    bool heavyLoadDirty_ = false;
    bool watcherStarted_ = false;
    std::uint64_t generation_ = 0;
    std::optional<std::string> voiceDemoFile_;
    std::shared_ptr<std::stop_source> processingStop_;
    // The document the processing run works on now.
    std::optional<std::string> inWork_;
    std::shared_ptr<std::stop_source> diskAccessStop_;
    // The Stop of every other job on the open library (scan, imports, the trash): requested when
    // the application quits or another library opens, so no job goes on writing to a library
    // the user has left. Made anew for each opened library.
    std::shared_ptr<std::stop_source> sessionStop_;
    // The Stop of the library's open, which may wait for another Zelt (LibraryLock): requested
    // when the application quits or another open starts.
    std::shared_ptr<std::stop_source> openStop_;
    // The end of the session closed when its database was found damaged (LibrarySession::ended):
    // the set-aside waits for the last job on it to let go and the session to let go of the
    // library's lock.
    std::weak_ptr<const void> damagedSessionEnded_;
    bool quitting_ = false;
    // The unattended commands still running, and the worst status of those that finished.
    int unattendedRunning_ = 0;
    int unattendedStatus_ = 0;
    // Declared last: it stops its operations before the rest of the model goes.
    std::unique_ptr<BackupController> backup_;
    NewestJob settingsJob_{this};
};

}  // namespace zeltara
