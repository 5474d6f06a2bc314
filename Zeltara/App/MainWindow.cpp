#include "Zeltara/App/MainWindow.hpp"

#include <QLabel>

namespace zeltara {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Zelt"));
    setMinimumSize(kMinimumSize);
    resize(kDefaultSize);

    auto* placeholder = new QLabel(QStringLiteral("Zelt"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
}

}  // namespace zeltara
