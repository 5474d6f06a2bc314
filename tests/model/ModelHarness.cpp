/*
 * Runs an AppModel for tests without a window, with hooks that record or imitate what would reach
 * outside the process. A test sets up the harness, start() moves the environment into the model,
 * and settle() waits for the first scan and then for the reloads. The hooks point back into the
 * harness, so the model must go first: the destructor stops the run, empties the pool and only
 * then destroys it.
 */
#include "tests/model/ModelHarness.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>


#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/DocumentStatus.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/Model/NullConversation.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/MedicalFolder.hpp"

namespace zeltara::test {
namespace {

// The Ask screen's conversation as far as the model drives it: it counts the saves.
class CountingConversation final : public NullConversation {
public:
    // Counts into the caller's variable, which must outlive the conversation.
    explicit CountingConversation(int& persisted) : persisted_(persisted) {}
    void persist(bool) override { ++persisted_; }

private:
    int& persisted_;
};

}  // namespace

bool logHas(const AppModel& model, const std::string& text) {
    for (const auto& line : model.log()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

// Waits, because the line may reach the file later than the log in memory. A file that cannot be
// read counts as empty and is tried again.
bool logFileHas(const AppModel& model, const std::string& text) {
    return waitUntil([&] { return zelt::readFile(model.logFile()).value_or("").find(text) != std::string::npos; });
}

// Lets time pass while events are still handled, so timers and results handed to this thread go
// on; a plain sleep would hold them up.
void spin(std::chrono::milliseconds span) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < span.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

Harness::Harness(Arguments arguments) {
    std::filesystem::create_directories(root);
    defaults = std::make_unique<StandardDefaults>(LaunchArguments(std::move(arguments)), stored);
    // A bare pointer: the harness keeps ownership, so the defaults must outlive the model.
    env.defaults = defaults.get();
    // Read at each call, so a test may change harness.settings after the start as well.
    env.loadSettings = [this] { return settings; };
    env.locate = [this] { return zelt::LibraryPaths(root); };
    env.needsSetup = [this] { return needsSetup; };
    env.saveRoot = [](const std::filesystem::path&) {};
    env.bundledSample = [] { return std::optional<std::filesystem::path>(); };
    env.supportDir = [this] { return dir / "support"; };
    env.terminate = [this] { ++terminated; };
    // Records the status instead of ending the process, which would end the test run too.
    env.exitProcess = [this](int status) { exits.push_back(status); };
    env.startDetached = [this](const std::string&, const std::vector<std::string>& arguments) {
        // Keeps only the last argument, so the list must not be empty.
        started.push_back(arguments.back());
        return true;
    };
    env.executablePath = [] { return std::string("/opt/Zelt's/bin/Zeltara"); };
    env.conversation = std::make_shared<CountingConversation>(persisted);
    using ms = std::chrono::milliseconds;
    // Waits of a few milliseconds keep the tests short; those that count watcher cycles rely on
    // this value.
    env.timings.watcher = ms(60);
    env.timings.snapshotFirstWait = ms(5);
    env.timings.tourStart = ms(5);
    env.timings.tourGap = ms(1);
    env.timings.prewarmStart = ms(5);
    env.timings.prewarmGap = ms(1);
    env.timings.diskAccessPoll = ms(20);
    env.timings.grantedNotice = ms(40);
    env.timings.forcedExit = ms(30);
    env.timings.backupWait = ms(5);
}

bool Harness::endedByQuitting() const {
    // Quitting must have been asked for exactly once. The process exit may be absent or have come
    // once with status 0; a second exit or another status does not pass.
    return terminated == 1 && (exits.empty() || exits == std::vector<int>{0});
}

Harness::~Harness() {
    // A run waiting on a stalled server would otherwise keep the pool busy and block the next
    // line. The model is null if the test never started it.
    if (model) model->stopProcessing();
    QThreadPool::globalInstance()->waitForDone();
    // Delivers what the finished jobs have queued while the model still exists; the second call,
    // after the reset, handles what its destruction leaves behind.
    QCoreApplication::processEvents();
    model.reset();
    QCoreApplication::processEvents();
}

void Harness::put(const std::string& relative, const std::string& text) const { zelt::test::put(root / relative, text); }

// Scans with a Library of its own, so the index can be filled before a model exists.
void Harness::index() const { zelt::Library(zelt::LibraryPaths(root), false).scan(); }

AppModel& Harness::start() {
    // Leaves harness.env moved from, so hooks changed afterwards do not reach the model.
    model = std::make_unique<AppModel>(std::move(env));
    // What the main window's screen table tells the model; here without a window.
    using enum SidebarItem;
    model->screens.navigation = {dashboard, ask, timeline, labs, activity, clinical, documents, search, imaging, processing};
    // The same ten screens as in navigation, in another order.
    model->screens.prewarm = {labs, activity, documents, timeline, clinical, search, ask, imaging, processing, dashboard};
    model->screens.periods = {{dashboard, keys::dashboardRange},
                              {labs, keys::labsRange},
                              {activity, keys::healthRange},
                              {clinical, keys::medsRange}};
    return *model;
}

void Harness::settle() {
    // The scan has run once its line is in the log; then every reload it asked for ends.
    waitUntil([this] {
        for (const auto& line : model->log()) {
            if (line.find("Scan") != std::string::npos) return !model->isScanning();
        }
        return false;
    });
    // A revision above 0 means the first load has arrived; without that check, the moment before
    // any reload begins would pass as settled.
    waitUntil([this] { return model->revision() > 0 && !model->isReloading(); });
}

AppModel& Harness::startAndSettle() {
    start();
    waitUntil([this] { return !model->isOpening(); });
    settle();
    return *model;
}

// Returns the document's id, or an empty string if the scan did not find exactly one document or
// the locked status did not show in time.
std::string startWithALockedPDF(Harness& harness) {
    zelt::test::writeBytes(harness.dir / "plain.pdf", zelt::test::pdfBytes({{.text = "one"}, {.text = "two"}}));
    zelt::test::encryptPDF(harness.dir / "plain.pdf", harness.root / "results.pdf", "sesame");
    AppModel& model = harness.startAndSettle();
    if (model.documents().size() != 1) return {};
    const std::string id = model.documents().front().id;
    auto record = *model.library()->loadRecord(id);
    record.status = zelt::DocumentStatus::locked;
    model.library()->saveRecord(record);
    // The record is saved, then indexed, then reloaded: the list shows the new status only after
    // all three.
    model.library()->index(id);
    model.reload();
    if (!waitUntil([&] { return model.documents().front().status == zelt::IndexStatus::locked; })) return {};
    return id;
}

}  // namespace zeltara::test
