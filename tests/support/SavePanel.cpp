/*
 * Answers a file dialog from inside its own event loop: a 10 ms timer, started before the click,
 * looks for a visible QFileDialog, sets the path and accepts.
 */
#include "tests/support/SavePanel.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

namespace zelt::test {

bool clickAndChooseInTheSavePanel(QAbstractButton& button, const std::filesystem::path& path) {
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* panel = qobject_cast<QFileDialog*>(top);
            if (!panel || !panel->isVisible()) continue;
            // Stopped before the accept, so that no later tick answers a second time.
            answer.stop();
            answered = true;
            panel->selectFile(QString::fromStdString(path.string()));
            QMetaObject::invokeMethod(panel, "accept");
            return;
        }
    });
    answer.start(10);
    QTest::mouseClick(&button, Qt::LeftButton);
    answer.stop();
    return answered;
}

}  // namespace zelt::test
