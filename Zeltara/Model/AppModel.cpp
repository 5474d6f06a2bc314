/*
 * Builds the application's state object and holds its rules for settings, favourites and the
 * document queue. The constructor completes the environment's hooks, takes the first settings,
 * clock and favourites, registers the handlers that store later changes, applies the launch
 * requests, and ends in the welcome flow or in opening the library. Hooks the caller supplied take
 * precedence over the real system. Settings arrive in two steps, first from the file and later
 * from the full load, which may wait for the keyring in the background.
 */
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <cstdlib>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/platform/SecretStore.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Model/AppleHealthImports.hpp"
#include "Zeltara/Model/BackupController.hpp"
#include "Zeltara/Model/NullConversation.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Model/UnattendedRun.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"

namespace zeltara {
namespace {

// The QPointer empties itself when the model is destroyed, so `current()` then gives null instead
// of a dangling pointer.
QPointer<AppModel>& currentModel() {
    static QPointer<AppModel> model;
    return model;
}

// A keyring that is not there: the settings file alone (and the environment's key), read
// without waiting for the real keyring.
class NoKeyring final : public zelt::SecretStore {
protected:
    // With no keyring available, `Settings::load` gets its secrets from no store, and the two
    // overrides below answer the same way.
    bool available() override { return false; }
    zelt::SecretReadResult readUncached(zelt::SecretAccount) override { return zelt::SecretReadResult::missing(); }
    bool writeUncached(zelt::SecretAccount, std::string_view) override { return false; }
};

// The defaults of every hook the caller left empty: the real system.
void fillDefaults(AppModelEnvironment& env) {
    // A caller that supplies just `loadSettings` gets it for the file's settings too, so its
    // replacement also covers the first read at start.
    if (!env.loadSettingsFile) {
        env.loadSettingsFile = env.loadSettings ? env.loadSettings : [] {
            NoKeyring none;
            return zelt::Settings::load(zelt::LibraryPaths::supportDir(), none);
        };
    }
    // An unattended command needs no secret, and a scheduled one must neither wait for a
    // keyring nor have a session bus started for it: the settings file alone.
    if (!env.loadSettings && env.defaults && unattended::asked(env.defaults->arguments()))
        env.loadSettings = env.loadSettingsFile;
    // Must stay before the default for `loadSettings` below: once that is filled, the test here
    // would find it set and plain reads would run the full load instead of the read-only one.
    if (!env.readSettings) {
        env.readSettings = env.loadSettings ? env.loadSettings : [] { return zelt::Settings::loadReadOnly(); };
    }
    if (!env.loadSettings) env.loadSettings = [] { return zelt::Settings::load(); };
    if (!env.saveSettings) env.saveSettings = [](const zelt::Settings& settings) { return settings.save(); };
    if (!env.locate) env.locate = [] { return zelt::LibraryPaths::locate(); };
    if (!env.needsSetup) env.needsSetup = [] { return zelt::LibraryPaths::needsSetup(); };
    if (!env.saveRoot) env.saveRoot = [](const std::filesystem::path& root) { zelt::LibraryPaths::saveRoot(root); };
    if (!env.bundledSample) env.bundledSample = [] { return zelt::LibraryPaths::bundledSample(); };
    if (!env.supportDir) env.supportDir = [] { return zelt::LibraryPaths::supportDir(); };
    // Copies `supportDir`, so that hook must be filled by now; calling an empty std::function
    // throws.
    if (!env.logFile) env.logFile = [support = env.supportDir] { return support() / "zelt.log"; };
    if (!env.terminate) env.terminate = [] { QCoreApplication::quit(); };
    // Ends the process at once, without destructors or exit handlers.
    if (!env.exitProcess) env.exitProcess = [](int status) { std::_Exit(status); };
    if (!env.startDetached) {
        env.startDetached = [](const std::string& program, const std::vector<std::string>& arguments) {
            QStringList list;
            for (const auto& argument : arguments) list << QString::fromStdString(argument);
            QProcess process;
            process.setProgram(QString::fromStdString(program));
            process.setArguments(list);
            // The null device on all three streams keeps the detached program off this process's
            // terminal and pipes.
            process.setStandardInputFile(QProcess::nullDevice());
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setStandardErrorFile(QProcess::nullDevice());
            return process.startDetached();
        };
    }
    if (!env.executablePath) {
        env.executablePath = [] {
            std::error_code error;
            auto path = std::filesystem::read_symlink("/proc/self/exe", error);
            // Qt's own path stands in when the link cannot be read.
            return error ? QCoreApplication::applicationFilePath().toStdString() : path.string();
        };
    }
    if (!env.health) env.health = std::make_shared<AppleHealthImports>();
    if (!env.hasFullDiskAccess) env.hasFullDiskAccess = [] { return zelt::Library::hasFullDiskAccess(); };
    if (!env.conversation) env.conversation = std::make_shared<NullConversation>();
}

const std::vector<std::string>& defaultTrends() {
    static const std::vector<std::string> names{"HbA1c",
                                                "LDL cholesterol",
                                                "Triglycerides",
                                                "Weight",
                                                "Blood pressure systolic",
                                                "Glucose (fasting)",
                                                "Resting heart rate",
                                                "Creatinine"};
    return names;
}

std::vector<std::string> splitTrends(const std::optional<std::string>& text) {
    // Nothing stored gives an empty list, which the constructor replaces with the default trends.
    if (!text) return {};
    return zelt::text::split(*text, "|");
}

}  // namespace

AppModel* AppModel::current() { return currentModel().data(); }

const std::set<zelt::IndexStatus>& AppModel::attentionStatuses() {
    using zelt::IndexStatus;
    // Locked and unsupported documents belong here because a person must look at them, although a
    // processing run does not take them.
    static const std::set<IndexStatus> statuses{IndexStatus::new_, IndexStatus::failed, IndexStatus::processing,
                                                IndexStatus::locked, IndexStatus::unsupported};
    return statuses;
}

bool AppModel::needsAttention(const DocRow& row) {
    return attentionStatuses().count(row.status) > 0 && !row.importedLog && !row.unlistedFolder;
}

bool AppModel::waitsToBeProcessed(const DocRow& row) {
    return zelt::waitsForProcessing(row.status) && !row.importedLog && !row.unlistedFolder;
}

bool AppModel::inScope(const std::string& scope, const DocRow& row) {
    const zelt::IndexStatus status = row.status;
    if (scope == "active") return zelt::isActive(status);
    if (scope == "attention") return needsAttention(row);
    if (scope == "ignored") return status == zelt::IndexStatus::ignored;
    if (scope == "duplicates") return status == zelt::IndexStatus::duplicate;
    return true;
}

AppModel::AppModel(AppModelEnvironment environment, QObject* parent)
    : QObject(parent), env_(std::make_unique<AppModelEnvironment>(std::move(environment))) {
    // Must come first: the next line already calls a hook that may have been empty.
    fillDefaults(*env_);
    logFile_ = LogFile(env_->logFile());
    // `fillDefaults` supplies no fallback for `defaults` or checks it here, so the caller has to
    // set it.
    StandardDefaults& defaults = *env_->defaults;
    conversation_ = env_->conversation;
    // A test hook like "snapshot": pictures and tests do not drift with the real date.
    const auto pinned = defaults.arguments().value("now");
    // A "now" argument that is no real day is ignored, and the environment's clock is used as
    // without one.
    clock_ = pinned ? AppClock::pinnedTo(*pinned).value_or(AppClock(env_->clock)) : AppClock(env_->clock);
    backup_ = std::make_unique<BackupController>(*this);

    // 1. Initial values that come from outside.
    // The keyring may take seconds to answer at start: the file's settings now, the key when
    // the keyring has answered.
    settings = env_->loadSettingsFile();
    // Runs after the file's settings are in place, because it remembers them to tell later whether
    // someone changed them.
    refreshSettings();
    auto trends = splitTrends(defaults.string(keys::dashboardTrends.name));
    // Assigned before the handler below is registered, so falling back to the default trends does
    // not store them as the user's choice.
    trendNames = trends.empty() ? defaultTrends() : std::move(trends);
    if (auto path = defaults.string("perfLog")) perfPath_ = *path;
    launchedAt_ = std::chrono::steady_clock::now();
    // Set before the core's log is routed, since those lines go to the current model.
    currentModel() = this;
    routeCoreLog();
    conversation_->attach(*this);

    // Remembering the screen and writing the favourites follow every change of the fields.
    selection.onChange(this, [this] {
        if (!selection()) return;
        // Screens visited are added and not removed here, so `mounted` grows as the user moves
        // around.
        mounted.modify([&](std::set<SidebarItem>& set) { set.insert(*selection()); });
        // A run launched for a particular section leaves the remembered screen as it was.
        if (!launchedWithSection()) env_->defaults->set(keys::lastSection.name, std::string(rawID(*selection())));
    });
    trendNames.onChange(this, [this] { writeTrendNames(); });
    // What a scan could not list belongs to its library.
    library.onChange(this, [this] { unlistedFolders = std::vector<zelt::UnlistedFolder>(); });

    // 2.–4. The start-up launch requests and the first screen.
    const LaunchArguments& arguments = defaults.arguments();
    applyStartupRequests(arguments);
    // Starts the set afresh with the first screen alone, whatever the handler above added during
    // the start-up requests.
    mounted = std::set<SidebarItem>{selection().value_or(SidebarItem::dashboard)};

    // 6.–7. The welcome flow, or the library.
    if (auto step = arguments.value("welcome")) {
        const auto value = zelt::numbers::parseInteger(*step);
        // Accepts steps 0 to 4: "3" starts at step 3, while "7" or a text that is no number starts
        // at 0.
        welcomeStartStep = value && *value >= 0 && *value <= 4 ? static_cast<int>(*value) : 0;
    }
    if (env_->needsSetup()) {
        showWelcome = true;
        // No open follows on this path to clear the flag, so it is cleared here.
        isOpening = false;
        snapshotIfAsked(arguments);
        return;
    }
    // Asked for by argument, the welcome flow appears although a library exists, and that library
    // still opens.
    if (arguments.contains("welcome")) showWelcome = true;
    openLibrary(arguments);
}

AppModel::~AppModel() {
    // The destructor requests each stop without waiting for the job. A pointer is null when no job
    // of its kind has been set up.
    if (processingStop_) processingStop_->request_stop();
    if (sessionStop_) sessionStop_->request_stop();
    if (openStop_) openStop_->request_stop();
    if (diskAccessStop_) diskAccessStop_->request_stop();
}

const StandardDefaults& AppModel::defaults() const { return *env_->defaults; }

StandardDefaults& AppModel::defaults() { return *env_->defaults; }

void AppModel::setTrendNames(std::vector<std::string> names) {
    // Compared before the move below empties `names`. A changed list is written by the `onChange`
    // handler and an equal one by the direct call, so each call writes once.
    const bool same = names == trendNames();
    trendNames = std::move(names);
    // Every assignment is written, also an unchanged one (which notifies nobody).
    if (same) writeTrendNames();
}

void AppModel::writeTrendNames() {
    // The separator must match the one `splitTrends` uses, or the stored list will not come back
    // as the same names.
    env_->defaults->set(keys::dashboardTrends.name, zelt::text::join(trendNames(), "|"));
}

void AppModel::toggleFavorite(const std::string& name) {
    std::vector<std::string> names = trendNames();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end()) {
        names.erase(found);
    } else {
        // A name added again goes to the end: toggling A twice in A, B gives B, then B, A.
        names.push_back(name);
    }
    setTrendNames(std::move(names));
}

void AppModel::refreshSettings() {
    // Settings saved meanwhile (the settings window, the welcome flow) are newer than the answer.
    settingsJob_.run([load = env_->loadSettings] { return load(); },
                     [this, before = settings()](zelt::Settings loaded) {
                         // If the user saved other settings while the load waited, the two differ
                         // and the loaded answer is dropped.
                         if (settings() == before) settings = std::move(loaded);
                     });
}

}  // namespace zeltara
