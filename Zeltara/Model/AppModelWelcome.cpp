#include <QPointer>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/Error.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"

namespace zeltara {
namespace {

class SampleLibraryError final : public zelt::Error {
public:
    using zelt::Error::Error;
};

// Makes `destination` a working copy of `bundled` unless it is one already. Any thread.
std::filesystem::path copySample(const std::optional<std::filesystem::path>& bundled,
                                 const std::filesystem::path& destination) {
    if (!bundled) throw SampleLibraryError("This copy of Zelt has no sample library.");
    std::error_code error;
    // A working copy with its data folder is set up: the user's work in it stays.
    if (std::filesystem::exists(destination / "Zelt" / "Data", error)) return destination;

    // Anything else there is an interrupted copy, which is copied afresh.
    std::filesystem::remove_all(destination, error);
    std::filesystem::create_directories(destination.parent_path());
    // Copied beside the destination and renamed into place, so an interrupted copy never
    // looks like a working copy.
    const std::filesystem::path partial = destination.parent_path() / ".Sample Library.partial";
    std::filesystem::remove_all(partial, error);
    try {
        std::filesystem::copy(*bundled, partial, std::filesystem::copy_options::recursive);
        std::filesystem::rename(partial, destination);
    } catch (...) {
        std::filesystem::remove_all(partial, error);
        throw;
    }
    return destination;
}

}  // namespace

std::filesystem::path AppModel::sampleLibraryCopy() const { return env_->supportDir() / "Sample Library"; }

bool AppModel::hasBundledSample() const { return env_->bundledSample().has_value(); }

std::filesystem::path AppModel::prepareSampleLibrary() { return copySample(env_->bundledSample(), sampleLibraryCopy()); }

void AppModel::prepareSampleLibrary(const QObject* context, SampleDone done) {
    runLongInBackground(
        this,
        [bundled = env_->bundledSample(), destination = sampleLibraryCopy()] {
            return attempt([&] { return copySample(bundled, destination); });
        },
        [context = QPointer<const QObject>(context), done = std::move(done)](Attempt<std::filesystem::path> outcome) {
            if (context) done(outcome);
        });
}

void AppModel::finishWelcome(const std::filesystem::path& root) {
    try {
        std::filesystem::create_directories(root);
        env_->saveRoot(root);
    } catch (const std::exception& error) {
        loadError = "Could not use " + root.string() + ": " + error.what();
        showWelcome = false;
        return;
    }
    // The key the flow saved is read back with the keyring off the GUI thread.
    refreshSettings();
    showWelcome = false;
    if (library()) {
        if (zelt::LibraryPaths::standardized(library()->paths().root()) != zelt::LibraryPaths::standardized(root)) {
            restartApp();
        }
        return;
    }
    isOpening = true;
    openLibrary(LaunchArguments());
}

}  // namespace zeltara
