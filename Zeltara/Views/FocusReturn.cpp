#include "Zeltara/Views/FocusReturn.hpp"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace zeltara {

void returnFocusOnClose(QDialog& sheet) {
    QPointer<QWidget> before = QApplication::focusWidget();
    if (!before || before->window() == &sheet) return;
    QObject::connect(&sheet, &QDialog::finished, before, [before] {
        if (!before || !before->isVisible()) return;
        // The window gave its focus to another widget while the sheet was open (the error page
        // that took the screens' place gives it to its action): that one keeps it.
        if (QWidget* given = before->window()->focusWidget(); given && given != before) return;
        before->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace zeltara
