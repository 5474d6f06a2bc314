#include "ZeltCore/health/HealthImportReads.hpp"
#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/BackgroundJob.hpp"
#include "Zeltara/Model/HealthImports.hpp"

namespace zeltara {
namespace {

using Exports = std::vector<std::filesystem::path>;

struct HealthCheck {
    Exports pending;
    std::optional<std::filesystem::path> offered;
};

HealthCheck checkExports(HealthImports& health, zelt::Library& library) {
    HealthCheck check;
    try {
        check.pending = health.pendingExports(library);
    } catch (const std::exception&) {
        check.pending.clear();
    }
    if (!check.pending.empty()) check.offered = check.pending.front();
    if (!check.offered) {
        try {
            if (const auto file = zelt::HealthImportReads::lastImportedFile(library.db())) {
                const auto path = library.paths().absolute(*file);
                std::error_code error;
                if (std::filesystem::exists(path, error)) check.offered = path;
            }
        } catch (const zelt::DatabaseError&) {
            // The first export found is offered instead.
        }
    }
    if (!check.offered) {
        try {
            const Exports found = health.findExports(library);
            if (!found.empty()) check.offered = found.front();
        } catch (const std::exception&) {
        }
    }
    return check;
}

}  // namespace

void AppModel::checkHealthExports() {
    const LibraryRef target = readerLibrary();
    if (!target || !env_.health) return;
    const std::shared_ptr<HealthImports> health = env_.health;
    runInBackground(
        this, [target, health] { return checkExports(*health, *target); },
        [this](HealthCheck check) {
            pendingHealthExports = std::move(check.pending);
            healthExportToImport = std::move(check.offered);
        });
}

void AppModel::importHealth(const std::filesystem::path& archive, bool fully) {
    if (!library() || !env_.health) return;
    if (isImportingHealth()) return;
    isImportingHealth = true;
    healthImportStatus = std::string("Starting Apple Health import…");
    const zelt::LibraryPaths paths = library()->paths();
    const std::shared_ptr<HealthImports> health = env_.health;
    const QPointer<AppModel> model(this);
    runInBackground(
        this,
        [paths, archive, fully, health, model]() -> std::pair<bool, std::string> {
            const auto progress = [model](const std::string& message) {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [model, message] {
                        if (model && model->isImportingHealth()) model->healthImportStatus = message;
                    },
                    Qt::QueuedConnection);
            };
            try {
                zelt::Library own(paths, false);
                return {true, health->run(own, archive, fully, progress, {})};
            } catch (const std::exception& error) {
                return {false, error.what()};
            }
        },
        [this](std::pair<bool, std::string> outcome) {
            if (outcome.first) {
                append(outcome.second);
            } else {
                alertMessage = "Apple Health import failed: " + outcome.second;
            }
            isImportingHealth = false;
            healthImportStatus = std::nullopt;
            checkHealthExports();
            reload();
        });
}

}  // namespace zeltara
