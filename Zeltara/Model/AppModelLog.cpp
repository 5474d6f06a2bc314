/*
 * Keeps the log the window shows, passes lines on to the log file and records timings. A message
 * for the user goes to both places, while text that may quote the library goes to the file alone.
 * Failures are split the same way: the database's own message to the file, plain words to the
 * window. Lines from the core are queued to the application object before they reach a model.
 */
#include <QCoreApplication>
#include <QTime>

#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Log.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "Zeltara/Model/AppModel.hpp"

namespace zeltara {
namespace {

constexpr std::size_t logLimit = 2000;

}  // namespace

void AppModel::append(const std::string& message) {
    const std::string line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString() + "  " + message;
    log.update([&](std::vector<std::string>& lines) {
        lines.push_back(line);
        // Drops the oldest lines: at 2001 the first one goes, at 2000 nothing does.
        if (lines.size() > logLimit) lines.erase(lines.begin(), lines.end() - logLimit);
    });
    logFile_.append(message);
}

void AppModel::appendLibraryText(const std::string& message) { logFile_.append(message); }

// A failure the database has no words for is returned unchanged and not written here.
std::string AppModel::shownFailure(const std::string& context, const std::string& failure) {
    std::optional<std::string> words = zelt::DatabaseError::inWords(failure);
    if (!words) return failure;
    appendLibraryText(context + failure);
    return std::move(*words);
}

void AppModel::appendFailure(const std::string& prefix, const std::string& failure) {
    append(prefix + shownFailure(prefix, failure));
}

void AppModel::logReadFailures(const zelt::ReadFailures& failures) {
    // All messages are logged before any is acted on, since the second loop returns at the first
    // one that closes the library.
    for (const std::string& message : failures) appendFailure("Reading the library failed: ", message);
    for (const std::string& message : failures)
        if (closeIfDamaged(message)) return;
}

void AppModel::routeCoreLog() {
    // The sink holds no model: the line is posted to the application object, which outlives
    // every model, and finds the current model there, so it never reaches one that is gone.
    zelt::log::setSink([](std::string_view line, zelt::log::Audience audience) {
        // Lines written while there is no application object are dropped.
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) return;
        // The text is copied because the view may no longer be valid when the queued call runs.
        QMetaObject::invokeMethod(
            application,
            [text = std::string(line), audience] {
                AppModel* model = AppModel::current();
                if (!model) return;
                if (audience == zelt::log::Audience::shown) {
                    model->append(text);
                } else {
                    model->appendLibraryText(text);
                }
            },
            Qt::QueuedConnection);
    });
}

// Does nothing without a path. 0.0123 seconds is written as "12.3 ms", and each call writes the
// whole list again.
void AppModel::perf(const std::string& label, double seconds) {
    if (!perfPath_) return;
    const std::string line = label + ": " + zelt::numbers::fixed(seconds * 1000, 1) + " ms";
    perfLines.update([&](std::vector<std::string>& lines) { lines.push_back(line); });
    try {
        zelt::writeFileAtomically(*perfPath_, zelt::text::join(perfLines(), "\n"));
    } catch (const std::exception&) {
        // The lines stay in memory; the next line writes them all again.
    }
}

}  // namespace zeltara
