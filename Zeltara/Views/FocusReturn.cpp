#include "Zeltara/Views/FocusReturn.hpp"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace zeltara {

void returnFocusOnClose(QDialog& sheet) {
    QPointer<QWidget> before = QApplication::focusWidget();
    if (!before || before->window() == &sheet) return;
    QObject::connect(&sheet, &QDialog::finished, before, [before] {
        if (before && before->isVisible()) before->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace zeltara
