/*
 * Finds the SVG relative to the program's folder and renders it to pixmaps of the asked size; a
 * missing or unreadable file gives empty results instead of an error.
 */
#include "Zeltara/Views/AppMark.hpp"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

namespace zeltara::look {

QString appMarkFile() {
    const QFileInfo file(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/zelt/zelt.svg"));
    return file.isFile() ? file.canonicalFilePath() : QString();
}

QPixmap appMark(int side, qreal devicePixelRatio) {
    const QString file = appMarkFile();
    if (file.isEmpty() || side <= 0) return {};
    QSvgRenderer renderer(file);
    if (!renderer.isValid()) return {};
    // Side 16 at a ratio of 1.5 gives 24 real pixels.
    const int pixels = qRound(side * devicePixelRatio);
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.end();
    // Set only after drawing: with a ratio above 1 set earlier, the painter would scale its
    // coordinates and the mark would overrun the pixmap.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon appIcon() {
    QIcon icon;
    for (const int side : {16, 32, 48, 64, 128, 256}) {
        const QPixmap pixmap = appMark(side);
        if (!pixmap.isNull()) icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace zeltara::look
