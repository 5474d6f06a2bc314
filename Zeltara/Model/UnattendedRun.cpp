#include "Zeltara/Model/UnattendedRun.hpp"

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/Error.hpp"
#include "ZeltCore/util/Log.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/LaunchArguments.hpp"
#include "Zeltara/Model/TerminationSignals.hpp"

namespace zeltara::unattended {
namespace {

// Why the open left the run without a library.
std::string withoutLibrary(const AppModel& model) {
    if (const auto& error = model.loadError()) return "Could not open the library: " + *error;
    return "No Medical folder has been chosen yet; start Zelt once to choose one.";
}

// Qt's own notes (no runtime folder, a font it did not find) are not the command's words: they
// go to the log, so that standard error, which cron mails, says only what the command says. A
// fatal one is still said there, as Qt then ends the run.
void qtNoteToLog(QtMsgType type, const QMessageLogContext&, const QString& message) {
    const std::string text = message.toStdString();
    if (type == QtFatalMsg) {
        std::cerr << text << std::endl;
        return;
    }
    zelt::log::write(text);
}

// The temporary folder the run was given, while the application object is made without one.
QByteArray givenTemporaryFolder;
bool temporaryFolderGiven = false;

// Without XDG_RUNTIME_DIR, the making of the application object looks for a file in the runtime
// folder, and Qt makes "runtime-" and the user's name in the temporary folder to stand in for
// it, where it stays: a run needs no runtime folder. A temporary folder that cannot hold one
// while the application object is made (a path below /dev/null) leaves Qt without a runtime
// folder and nothing made; the run's own temporary folder is back before the run uses it.
void makeNoRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    temporaryFolderGiven = qEnvironmentVariableIsSet("TMPDIR");
    givenTemporaryFolder = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/dev/null/no-runtime-folder");
    // Called at the end of the application object's constructor.
    qAddPreRoutine([] {
        if (temporaryFolderGiven) {
            qputenv("TMPDIR", givenTemporaryFolder);
        } else {
            qunsetenv("TMPDIR");
        }
    });
}

}  // namespace

bool asked(const LaunchArguments& arguments) {
    // A picture's run ends with its picture, whatever else it does.
    return arguments.contains("exportSummary") || (arguments.contains("backUpTo") && !arguments.contains("snapshot"));
}

void prepareProcess() {
    // First: a signal sent as the run starts (a timer stopped, `timeout`) is heard once there is
    // an event loop, rather than ending the run unheard.
    try {
        TerminationSignals::catchFromNow();
    } catch (const zelt::Error&) {
        // stopSignals tries again and says why not.
    }
    // Whatever the session asked for (QT_QPA_PLATFORM=xcb, a Wayland display) gives way.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    makeNoRuntimeFolder();
    qInstallMessageHandler(qtNoteToLog);
    if (const char* home = std::getenv("HOME"); home == nullptr || *home == '\0')
        setenv("HOME", zelt::LibraryPaths::home().c_str(), 1);
}

void whenOpen(AppModel& model, QObject& context, std::function<void()> opened,
              std::function<void(const std::string& reason)> failed) {
    struct Waiting {
        bool settled = false;
        QMetaObject::Connection library;
        QMetaObject::Connection opening;
    };
    auto waiting = std::make_shared<Waiting>();
    // The library arrives before the open ends; an open that ends without one has failed.
    const auto settle = [&model, &context, waiting, opened = std::move(opened), failed = std::move(failed)] {
        if (waiting->settled) return;
        std::function<void()> call;
        if (model.library()) {
            call = opened;
        } else if (!model.isOpening()) {
            call = [failed, reason = withoutLibrary(model)] { failed(reason); };
        } else {
            return;
        }
        waiting->settled = true;
        QObject::disconnect(waiting->library);
        QObject::disconnect(waiting->opening);
        QTimer::singleShot(0, &context, call);
    };
    waiting->library = model.library.onChange(&context, settle);
    waiting->opening = model.isOpening.onChange(&context, settle);
    settle();
}

TerminationSignals* stopSignals(AppModel& model, QObject& context) {
    static QPointer<TerminationSignals> made;
    if (made) return made;
    try {
        made = new TerminationSignals(&context);
    } catch (const zelt::Error& failure) {
        model.append(std::string("The run cannot clean up after SIGTERM: ") + failure.what());
    }
    return made;
}

void fail(AppModel& model, const std::string& line) {
    note(model, line);
    model.finishUnattended(1);
}

void note(AppModel& model, const std::string& line) {
    model.append(line);
    std::cerr << line << std::endl;
}

}  // namespace zeltara::unattended
