#include "Zeltara/Shell/MainWindowHost.hpp"

#include <QApplication>
#include <QDialog>

#include <cstdio>

#include "Zeltara/Shell/MainWindow.hpp"
#include "Zeltara/Shell/WindowSnapshot.hpp"

namespace zeltara {

bool MainWindowHost::hasMainWindow() { return window_ && window_->isVisible() && window_->width() > 600; }

void MainWindowHost::resizeMainWindow(double width, double height) {
    if (!window_) return;
    const QPoint topLeft = window_->geometry().topLeft();
    window_->resize(static_cast<int>(width), static_cast<int>(height));
    window_->move(topLeft - (window_->geometry().topLeft() - window_->pos()));
}

bool MainWindowHost::writePicture(const QString& path) {
    // A sheet open over the main window is what the picture shows, or else a window of its own
    // open beside it (Settings).
    if (!window_) return false;
    QWidget* target = window_;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->parentWidget() == window_) {
        target = modal;
    } else {
        for (QDialog* dialog : window_->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
            if (dialog->isVisible()) target = dialog;
        }
    }
    const bool written = writeWindowSnapshot(*target, path);
    if (written) {
        // Scripts read the picture's path from standard output.
        std::printf("%s\n", path.toLocal8Bit().constData());
        std::fflush(stdout);
    }
    return written;
}

void MainWindowHost::closeSheetsAndPanels() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) dialog->reject();
    }
}

}  // namespace zeltara
