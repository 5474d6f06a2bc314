/*
 * Makes a magnifying glass icon with a minus or plus in its lens, drawn as vectors at the size
 * asked for. The icon's engine takes its colour from the theme's own search icon each time it
 * paints, so the two match. Pixmaps go through the same paint method.
 */
#include "Zeltara/Views/SignedMagnifierIcon.hpp"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace zeltara {
namespace {

// The ink of the theme's own magnifying glass at that size: its most opaque pixel.
QColor themeInk(int size) {
    const QImage plain = QIcon::fromTheme(QStringLiteral("edit-find")).pixmap(size, size).toImage();
    // The fallback: if the theme has no such icon, the image is empty, the loops do not run and
    // the text colour is returned.
    QColor ink = QApplication::palette().color(QPalette::WindowText);
    int strongest = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QColor pixel = plain.pixelColor(x, y);
            // Edge pixels are partly transparent, so the most opaque one is taken; among equals
            // the first found stays.
            if (pixel.alpha() > strongest) {
                strongest = pixel.alpha();
                ink = pixel;
                ink.setAlpha(255);
            }
        }
    }
    return ink;
}

class SignedMagnifierEngine final : public QIconEngine {
public:
    explicit SignedMagnifierEngine(bool plus) : plus_(plus) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        const int side = std::min(rect.width(), rect.height());
        if (side <= 0) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Centres a square in the rectangle: 40 by 20 gives a side of 20, moved 10 to the right
        // and scaled by 1.25.
        painter->translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / 16.0, side / 16.0);  // drawn on the theme's 16-point grid
        QPen pen(themeInk(side), 1.1, Qt::SolidLine, Qt::RoundCap);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(QPointF(6.5, 6.5), 4.2, 4.2);
        pen.setWidthF(1.6);
        // The painter holds its own copy of the pen, so each new width has to be set again.
        painter->setPen(pen);
        // The handle starts just outside the ring, which crosses this diagonal at about 9.5.
        painter->drawLine(QPointF(9.7, 9.7), QPointF(13.8, 13.8));
        pen.setWidthF(1.1);
        painter->setPen(pen);
        painter->drawLine(QPointF(4.6, 6.5), QPointF(8.4, 6.5));
        if (plus_) painter->drawLine(QPointF(6.5, 4.6), QPointF(6.5, 8.4));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // A new pixmap's content is undefined until it is filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // Carries the sign over, so that a detached copy of the icon draws the same picture.
    QIconEngine* clone() const override { return new SignedMagnifierEngine(plus_); }
    QString key() const override { return QStringLiteral("SignedMagnifierEngine"); }

private:
    bool plus_;
};

}  // namespace

// The icon takes ownership of the engine.
QIcon signedMagnifierIcon(bool plus) { return QIcon(new SignedMagnifierEngine(plus)); }

}  // namespace zeltara
