/*
 * Reads the desktop's name from the environment, lets soundSettingsCommand choose among the
 * programs found as executables, and starts the choice detached, so it can outlive this process.
 * True means only that the program was started.
 */
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cstdlib>

#include "Zeltara/Shared/PlatformLinks.hpp"

namespace zeltara::platformLinks {

bool openSoundSettings() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const auto command = soundSettingsCommand(desktop ? desktop : "", [](const std::string& program) {
        return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
    });
    if (!command) return false;
    QStringList arguments;
    for (const std::string& argument : command->arguments) arguments << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(command->program), arguments);
}

}  // namespace zeltara::platformLinks
