#include <QPointer>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ZeltCore/library/DamagedDatabase.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibraryLock.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"

namespace zeltara {
namespace {

// How long the set-aside waits for the jobs on a library closed as damaged to let go of it;
// they stop at once on a database that cannot be read, and one that does not is then told as
// another Zelt run that has the library open.
constexpr int closedSessionWaits = 200;

void waitForJobsToLetGo(const std::weak_ptr<const void>& ended) {
    for (int tries = 0; tries < closedSessionWaits && !ended.expired(); ++tries)
        std::this_thread::sleep_for(zelt::LibraryLock::retryInterval);
}

// What the set-aside did: where it keeps the damaged database and each file that lay beside
// it, named so that the user finds them all, or why nothing was set aside; none where no
// database file was kept.
std::optional<std::string> outcomeSentence(const zelt::LibraryPaths& paths,
                                           const zelt::DamagedDatabase::Outcome& outcome) {
    if (outcome.searchIndexRebuilt)
        return "The library's search index was damaged and was made anew from its database; nothing was set aside.";
    if (outcome.opensNow) return "The library's database can be read again; nothing was set aside.";
    if (!outcome.kept) return std::nullopt;
    std::string sentence = "The damaged database is kept as " + paths.relative(*outcome.kept);
    // A link set aside: the file it leads to stays, with what lies beside it.
    if (outcome.linkedTo) sentence += ", a link to " + paths.relative(*outcome.linkedTo) + ", which stays where it is";
    for (std::size_t i = 0; i < outcome.keptWith.size(); ++i) {
        const std::string name = outcome.keptWith[i].string();
        const std::string what = name.ends_with("-journal") ? "its journal"
                                 : name.ends_with("-wal")   ? "its write-ahead log"
                                                            : "its shared-memory file";
        sentence += (i == 0 ? ", with " : " and ") + what + " as " + paths.relative(outcome.keptWith[i]);
    }
    return sentence + ".";
}

}  // namespace

zelt::LibraryPaths AppModel::libraryPaths() const { return library() ? library()->paths() : env_->locate(); }

bool AppModel::databaseMovedAway() const {
    return databaseDamaged() && loadError() && zelt::DatabaseError::wordsSayMovedAway(*loadError());
}

bool AppModel::closeIfDamaged(const std::string& failure) {
    // A database file moved, deleted or replaced under Zelt fails every write from then on,
    // as a damaged one does, and has the same way forward.
    const bool needsNewDatabase = zelt::DatabaseError::damaged(failure) || zelt::DatabaseError::movedAway(failure);
    if (!session() || !needsNewDatabase) return false;
    damagedSessionEnded_ = session()->ended();
    if (sessionStop_) sessionStop_->request_stop();
    stopProcessing();
    // Results still to come belong to the library closed here.
    ++generation_;
    heavyLoadRunning_ = false;
    heavyLoadDirty_ = false;
    databaseDamaged = true;
    // The sidebar's counts were the closed library's.
    documents = std::vector<DocRow>();
    reader = nullptr;
    readerLibrary = nullptr;
    library = nullptr;
    session = nullptr;
    loadError = zelt::DatabaseError::inWords(failure);
    return true;
}

void AppModel::setAsideDamagedDatabase(const QObject* context, SetAsideDone done) {
    if (!databaseDamaged() || library()) return;
    runInBackground(
        this,
        [locate = env_->locate, ended = damagedSessionEnded_] {
            return attempt([&] {
                waitForJobsToLetGo(ended);
                const zelt::LibraryPaths paths = locate();
                const zelt::DamagedDatabase::Outcome outcome = zelt::DamagedDatabase::setAside(paths, zelt::systemClock());
                return std::make_pair(outcome.opensNow, outcomeSentence(paths, outcome));
            });
        },
        [this, context = QPointer<const QObject>(context), done = std::move(done)](
            const Attempt<std::pair<bool, std::optional<std::string>>>& outcome) {
            if (!outcome.value) {
                appendFailure("Could not rebuild the index: ", outcome.failure.value_or(""));
                if (context) done(outcome.failure);
                return;
            }
            const auto& [opensNow, said] = *outcome.value;
            if (said) append(*said);
            if (!opensNow) append("Rebuilding the index from the record files.");
            // The opening page, never the screens of no library, until the new open has ended.
            isOpening = true;
            databaseDamaged = false;
            loadError = std::nullopt;
            openLibrary(LaunchArguments());
            if (context) done(std::nullopt);
        });
}

}  // namespace zeltara
