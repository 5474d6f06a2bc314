#include <QPointer>

#include <filesystem>
#include <optional>

#include "ZeltCore/library/DamagedDatabase.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"

namespace zeltara {

zelt::LibraryPaths AppModel::libraryPaths() const { return library() ? library()->paths() : env_->locate(); }

void AppModel::setAsideDamagedDatabase(const QObject* context, SetAsideDone done) {
    if (!databaseDamaged() || library()) return;
    runInBackground(
        this,
        [locate = env_->locate] {
            return attempt([&] {
                const zelt::LibraryPaths paths = locate();
                const std::optional<std::filesystem::path> kept = zelt::DamagedDatabase::setAside(paths, zelt::systemClock());
                return kept ? std::optional(paths.relative(*kept)) : std::nullopt;
            });
        },
        [this, context = QPointer<const QObject>(context), done = std::move(done)](
            const Attempt<std::optional<std::string>>& outcome) {
            if (!outcome.value) {
                append("Could not rebuild the index: " + outcome.failure.value_or(""));
                if (context) done(outcome.failure);
                return;
            }
            if (const auto& kept = *outcome.value) append("The damaged database is kept as " + *kept + ".");
            append("Rebuilding the index from the record files.");
            // The opening page, never the screens of no library, until the new open has ended.
            isOpening = true;
            databaseDamaged = false;
            loadError = std::nullopt;
            openLibrary(LaunchArguments());
            if (context) done(std::nullopt);
        });
}

}  // namespace zeltara
