#pragma once

// The application's mark (share/zelt/zelt.svg beside the program's bin/ folder): the welcome
// flow, the About box and the window icon show it. Main thread only.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace zeltara::look {

// The mark's file; empty when the installation lacks it.
QString appMarkFile();
// The mark drawn square at `side` pixels (times the device pixel ratio); an empty pixmap when
// the file is missing.
QPixmap appMark(int side, qreal devicePixelRatio = 1);
// The mark as the window's icon; an empty icon when the file is missing.
QIcon appIcon();

}  // namespace zeltara::look
