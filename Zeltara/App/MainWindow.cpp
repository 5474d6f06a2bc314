/*
 * Shows a single centred label whose text follows the model's opening state. The constructor
 * builds the window without a model; bind() then subscribes one update to four model values and
 * runs it once.
 */
#include "Zeltara/App/MainWindow.hpp"

#include <QLabel>

#include "Zeltara/Model/AppModel.hpp"

namespace zeltara {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Zelt"));
    setMinimumSize(kMinimumSize);
    resize(kDefaultSize);

    placeholder_ = new QLabel(QStringLiteral("Zelt"), this);
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setTextFormat(Qt::PlainText);
    setCentralWidget(placeholder_);
}

void MainWindow::bind(AppModel& model) {
    const auto update = [this, &model] {
        QString text;
        // The order ranks the states: the welcome hides an error, and an error hides the opening
        // text.
        if (model.showWelcome()) {
            text = QStringLiteral("Welcome to Zelt");
        } else if (model.loadError()) {
            text = QString::fromStdString(*model.loadError());
        } else if (model.isOpening()) {
            text = QStringLiteral("Opening your Medical folder…");
        } else {
            text = QStringLiteral("Zelt\n%1 documents").arg(model.documents().size());
        }
        placeholder_->setText(text);
    };
    model.isOpening.onChange(this, update);
    model.loadError.onChange(this, update);
    model.showWelcome.onChange(this, update);
    model.documents.onChange(this, update);
    // Replaces the constructor's "Zelt" without waiting for a first change.
    update();
}

}  // namespace zeltara
