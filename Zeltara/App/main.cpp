#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

#include "Zeltara/App/LaunchArguments.hpp"
#include "Zeltara/App/MainWindow.hpp"
#include "Zeltara/App/WindowSnapshot.hpp"
#include "Zeltara/Measurements/Calendar.hpp"

int main(int argc, char* argv[]) {
    zeltara::calendar::pinLocalZone();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelt"));

    const zeltara::LaunchArguments arguments(std::vector<std::string>(argv, argv + argc));

    zeltara::MainWindow window;
    window.show();

    if (auto path = arguments.value("snapshot")) {
        const bool quit = arguments.value("snapshotQuit") == std::optional<std::string>("1");
        const QString target = QString::fromStdString(*path);
        // Once the event loop has laid out and painted the window.
        QTimer::singleShot(0, &window, [&window, target, quit] {
            const bool written = zeltara::writeWindowSnapshot(window, target);
            if (written) {
                std::printf("%s\n", target.toLocal8Bit().constData());
                std::fflush(stdout);
            } else {
                std::fprintf(stderr, "Could not write the window snapshot to %s\n",
                             target.toLocal8Bit().constData());
            }
            if (quit) QApplication::exit(written ? 0 : 1);
        });
    }
    return QApplication::exec();
}
