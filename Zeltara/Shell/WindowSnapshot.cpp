#include "Zeltara/Shell/WindowSnapshot.hpp"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QSaveFile>
#include <QWidget>

namespace zeltara {

bool writeWindowSnapshot(QWidget& window, const QString& path) {
    const QPixmap pixmap = window.grab();
    if (pixmap.isNull()) return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes beside the target and renames, so a reader never sees half a PNG.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!pixmap.save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace zeltara
