/*
 * Puts the credits together as rich text and shows them in a modal message box. exec() runs its
 * own event loop until the box is closed, which is why the box can live on the stack.
 */
#include "Zeltara/Shell/AboutDialog.hpp"

#include <QMessageBox>

#include "Zeltara/Views/AppMark.hpp"
#include "Zeltara/Views/Look.hpp"

namespace zeltara {

void showAbout(QWidget* parent) {
    const QString secondary = look::color(SystemColor::secondaryText).name();
    const QString credits =
        QStringLiteral("<div align=\"center\"><b>Zeltara</b><br/><span style=\"color:%1; font-size:small\">"
                       "Zelt sounds like “me”: your own records — scans, lab results, imaging and Apple Health — gathered "
                       "in one private place, translated, searchable, and ready to talk to.</span></div>")
            .arg(secondary);
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("About Zelt"));
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("<h3 align=\"center\">Zelt</h3>") + credits);
    // The box's own pixel ratio goes along with the size, so the mark can be drawn for the screen
    // it appears on.
    box.setIconPixmap(look::appMark(64, box.devicePixelRatioF()));
    box.exec();
}

}  // namespace zeltara
