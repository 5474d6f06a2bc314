#include "ZeltCore/health/HealthImportReads.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Log.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"
#include "Zeltara/Model/Attempt.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Model/HealthImports.hpp"

namespace zeltara {
namespace {

using Exports = std::vector<std::filesystem::path>;

constexpr const char* healthImportFailed = "Apple Health import failed: ";

struct HealthCheck {
    Exports pending;
    std::optional<std::filesystem::path> offered;
    // What could not be read; that part of the check counts as finding nothing.
    zelt::ReadFailures failures;
};

HealthCheck checkExports(HealthImports& health, zelt::Library& library) {
    HealthCheck check;
    check.pending = valueOrNothing([&] { return health.pendingExports(library); }, check.failures);
    if (!check.pending.empty()) check.offered = check.pending.front();
    if (!check.offered) {
        // A failed read offers nothing here; the first export found is offered instead.
        if (const auto file = zelt::readOrNothing([&] { return zelt::HealthImportReads::lastImportedFile(library.db()); },
                                                  &check.failures)) {
            const auto path = library.paths().absolute(*file);
            std::error_code error;
            if (std::filesystem::exists(path, error)) check.offered = path;
        }
    }
    if (!check.offered) {
        const Exports found = valueOrNothing([&] { return health.findExports(library); }, check.failures);
        if (!found.empty()) check.offered = found.front();
    }
    return check;
}

}  // namespace

void AppModel::checkHealthExports() {
    const LibraryRef target = readerLibrary();
    if (!target || !env_->health) return;
    const std::shared_ptr<HealthImports> health = env_->health;
    runInBackground(
        this, [target, health] { return checkExports(*health, *target); },
        [this](HealthCheck check) {
            logReadFailures(check.failures);
            pendingHealthExports = std::move(check.pending);
            healthExportToImport = std::move(check.offered);
        });
}

void AppModel::importHealth(const std::filesystem::path& archive, bool fully) {
    if (!library() || readsOnly() || !env_->health) return;
    if (isImportingHealth()) return;
    isImportingHealth = true;
    healthImportStatus = std::string("Starting Apple Health import…");
    // On the session's writing library, which the job keeps open until it ends.
    const LibraryRef writer = library();
    const std::shared_ptr<HealthImports> health = env_->health;
    const std::stop_token stop = sessionStopToken();
    const QPointer<AppModel> model(this);
    runLongInBackground(
        this,
        [writer, archive, fully, health, stop, model] {
            const zelt::Progress progress = [model](const zelt::ProgressStep& step) {
                onMainThread(model, [message = step.text](AppModel& self) {
                    if (self.isImportingHealth()) self.healthImportStatus = message;
                });
            };
            return attempt([&] {
                try {
                    return health->run(*writer, archive, fully, progress, stop);
                } catch (const zelt::DatabaseError& failure) {
                    // A quit or another library interrupts the statement under way: the Stop.
                    if (failure.interrupted() && stop.stop_requested()) throw zelt::Cancelled();
                    // SQLite's words and the statement are for the log; the alert says what failed.
                    zelt::log::writeLibraryText(std::string(healthImportFailed) + failure.what());
                    throw zelt::Error(failure.inWords());
                }
            });
        },
        [this](Attempt<std::string> outcome) {
            // A Stop (a quit, another library) is no failure: no alert, and nothing more to do.
            if (outcome.value) {
                append(*outcome.value);
                healthImportResult = *outcome.value;
            } else if (outcome.failure) {
                alertMessage = healthImportFailed + *outcome.failure;
            }
            isImportingHealth = false;
            healthImportStatus = std::nullopt;
            if (outcome.stopped) return;
            checkHealthExports();
            reload();
        });
}

}  // namespace zeltara
