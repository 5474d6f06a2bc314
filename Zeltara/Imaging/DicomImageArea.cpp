/*
 * Paints one picture with zoom, pan and caption, and reports mouse and key input through
 * callbacks. The setters store state and ask for a repaint; paintEvent then chooses between
 * picture, error text and spinner. Dragging does not move the picture here: the owner hears of it
 * through `dragged` and answers with setView. The callbacks may be left empty, as each is tested
 * before it is called.
 */
#include "Zeltara/Imaging/DicomImageArea.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara {

DicomImageArea::DicomImageArea(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent must fill the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 120);
    // Runs for the widget's whole life; timerEvent decides whether a tick does anything. At 80 ms
    // a step, 12 steps make a turn in about a second.
    spinnerTimer_ = startTimer(80);
}

// A null picture is allowed and brings back the error text or, without one, the spinner.
void DicomImageArea::setPicture(QImage picture) {
    picture_ = std::move(picture);
    update();
}

void DicomImageArea::setError(std::optional<QString> error) {
    error_ = std::move(error);
    update();
}

void DicomImageArea::setView(double zoom, QPointF pan) {
    if (zoom == zoom_ && pan == pan_) return;
    zoom_ = zoom;
    pan_ = pan;
    update();
}

void DicomImageArea::setCaption(const QString& caption, bool oneLine) {
    caption_ = caption;
    oneLine_ = oneLine;
    update();
}

void DicomImageArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // A picture wins over an error, and the spinner means that neither has been set.
    if (!picture_.isNull()) {
        // At zoom 1 the picture just fits: 512 by 512 in an area of 800 by 600 is drawn at 600 by
        // 600, and zoom 2 makes it 1200 by 1200. The pan is added afterwards in widget pixels, so
        // zooming does not scale it.
        QSizeF fitted = QSizeF(picture_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * zoom_;
        const QPointF centre = QRectF(rect()).center() + pan_;
        painter.drawImage(QRectF(centre - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), picture_);
    } else if (error_) {
        paintPlaceholder(painter);
    } else {
        paintSpinner(painter);
    }
    paintCaption(painter);
    if (hasFocus()) {
        painter.setPen(QPen(look::color(SystemColor::accent), 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its line; moving the line in by 1 keeps the whole ring
        // inside the widget.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

// Needs error_ to be set, as it reads the text without a test; paintEvent calls it only then.
void DicomImageArea::paintPlaceholder(QPainter& painter) {
    const QRect box = rect().adjusted(24, 24, -24, -24);
    const QPixmap icon = symbols::tinted("exclamationmark.triangle", 40, Qt::white);
    QFont title = look::font(TextStyle::title3);
    title.setWeight(QFont::DemiBold);
    const QFont body = look::font(TextStyle::body);
    const int textWidth = std::min(box.width(), 420);
    // Measured with the same width, font and flags as the drawing below, so the text wraps into
    // the height set aside for it.
    const QRect titleRect =
        QFontMetrics(title).boundingRect(QRect(0, 0, textWidth, 1000), Qt::AlignHCenter | Qt::TextWordWrap, QStringLiteral("Can't show this image"));
    const QRect bodyRect =
        QFontMetrics(body).boundingRect(QRect(0, 0, textWidth, 1000), Qt::AlignHCenter | Qt::TextWordWrap, *error_);
    // Icon 40, gap 10, title, gap 6, body: the sum centres the block vertically, and the steps of
    // y below must add up the same way.
    const int height = 40 + 10 + titleRect.height() + 6 + bodyRect.height();
    int y = box.center().y() - height / 2;
    painter.drawPixmap(box.center().x() - 20, y, icon);
    y += 50;
    painter.setPen(Qt::white);
    painter.setFont(title);
    painter.drawText(QRect(box.center().x() - textWidth / 2, y, textWidth, titleRect.height()),
                     Qt::AlignHCenter | Qt::TextWordWrap, QStringLiteral("Can't show this image"));
    y += titleRect.height() + 6;
    painter.setFont(body);
    painter.setPen(QColor(255, 255, 255, 200));
    painter.drawText(QRect(box.center().x() - textWidth / 2, y, textWidth, bodyRect.height()),
                     Qt::AlignHCenter | Qt::TextWordWrap, *error_);
}

void DicomImageArea::paintSpinner(QPainter& painter) {
    const QPointF centre = QRectF(rect()).center();
    constexpr int spokes = 12;
    for (int i = 0; i < spokes; ++i) {
        const double angle = 2 * M_PI * i / spokes;
        // Adding `spokes` keeps the left side of % from going negative. At step 3, spoke 3 has age
        // 0 and is opaque at 255, while spoke 2 has (2 - 3 + 12) % 12 = 11 and alpha 255 - 198 =
        // 57.
        const int age = (i - spinnerStep_ + spokes) % spokes;
        painter.setPen(QPen(QColor(255, 255, 255, 255 - age * 18), 3, Qt::SolidLine, Qt::RoundCap));
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + direction * 10, centre + direction * 18);
    }
}

void DicomImageArea::paintCaption(QPainter& painter) {
    if (caption_.isEmpty()) return;
    QFont font = look::font(TextStyle::caption);
    // Leaves 8 outside the capsule and 8 inside it on each side: a width of 400 gives 368 for the
    // text.
    const int maxWidth = std::max(40, width() - 16 - 16);
    QFontMetrics metrics(font);
    // Shrinks to at most 0.85 of its size before it is elided.
    const int lines = oneLine_ ? 1 : 2;
    // Wraps the caption at the full width and compares its height with the lines allowed, so a
    // one-line caption fits only if it does not wrap.
    const auto fits = [&](const QFont& candidate) {
        const QFontMetrics m(candidate);
        const QRect r = m.boundingRect(QRect(0, 0, maxWidth, 1000), Qt::TextWordWrap, caption_);
        return r.height() <= m.lineSpacing() * lines;
    };
    if (!fits(font)) {
        QFont smaller = font;
        smaller.setPointSizeF(font.pointSizeF() * 0.85);
        font = smaller;
        metrics = QFontMetrics(font);
    }
    QString text = caption_;
    QRect bounds = metrics.boundingRect(QRect(0, 0, maxWidth, 1000), Qt::TextWordWrap, text);
    // A one-line caption comes through here even when it fits, because its box has to be measured
    // without wrapping, the way it is drawn.
    if (oneLine_ || bounds.height() > metrics.lineSpacing() * lines) {
        if (oneLine_) text = metrics.elidedText(text, Qt::ElideRight, maxWidth);
        bounds = metrics.boundingRect(QRect(0, 0, maxWidth, metrics.lineSpacing() * lines),
                                      oneLine_ ? 0 : int(Qt::TextWordWrap), text);
        bounds.setHeight(std::min(bounds.height(), metrics.lineSpacing() * lines));
    }
    // Sits 8 from the left and bottom edges with 4 above and below the text. Text 15 high in an
    // area 300 high gives a top of 269 and a height of 23, which ends at 292.
    const QRectF capsule(8, height() - 8 - bounds.height() - 8, bounds.width() + 16, bounds.height() + 8);
    QPainterPath path;
    const double radius = std::min(capsule.height() / 2, 12.0);
    path.addRoundedRect(capsule, radius, radius);
    painter.fillPath(path, QColor(40, 40, 40, 190));
    painter.setFont(font);
    painter.setPen(QColor(235, 235, 235));
    painter.drawText(capsule.adjusted(8, 4, -8, -4), int(Qt::AlignLeft | Qt::AlignVCenter) | (oneLine_ ? 0 : int(Qt::TextWordWrap)),
                     text);
}

void DicomImageArea::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // Kept until release: each move reports its whole distance from this point, not the step since
    // the last move.
    if (event->button() == Qt::LeftButton) press_ = event->position();
    dragging_ = false;
}

void DicomImageArea::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking also sends moves with no button down, and those must not drag.
    if (!press_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPointF translation = event->position() - *press_;
    // Keeps a shaky click from becoming a drag: a move of (1, 1) is 1.41 long and ignored, (2, 0)
    // starts one. Once started, shorter distances are reported too, so the picture can be dragged
    // back to where it began.
    if (!dragging_ && std::hypot(translation.x(), translation.y()) < 2) return;
    dragging_ = true;
    if (dragged) dragged(translation, event->modifiers() & Qt::AltModifier);
}

void DicomImageArea::mouseReleaseEvent(QMouseEvent*) {
    // A click that never became a drag ends without this call.
    if (dragging_ && dragEnded) dragEnded();
    press_.reset();
    dragging_ = false;
}

// Qt sends this in place of the second press, so press_ stays empty and moving on after a double
// click does not drag.
void DicomImageArea::mouseDoubleClickEvent(QMouseEvent*) {
    setFocus(Qt::MouseFocusReason);
    if (doubleTapped) doubleTapped();
}

void DicomImageArea::keyPressEvent(QKeyEvent* event) {
    // The callback returns true for a key it used; other keys go to QWidget, which lets them
    // travel on to the parent.
    if (keyPressed && keyPressed(*event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DicomImageArea::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    QWidget::enterEvent(event);
}

void DicomImageArea::leaveEvent(QEvent* event) {
    hovered_ = false;
    QWidget::leaveEvent(event);
}

void DicomImageArea::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus ring is part of paintEvent, so gaining or losing focus needs a repaint.
    update();
}

void DicomImageArea::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void DicomImageArea::timerEvent(QTimerEvent* event) {
    if (event->timerId() != spinnerTimer_) return QWidget::timerEvent(event);
    // Turns only while it shows.
    if (picture_.isNull() && !error_ && isVisible()) {
        // Goes from 11 back to 0; the 12 must match the number of spokes in paintSpinner.
        spinnerStep_ = (spinnerStep_ + 1) % 12;
        update();
    }
}

}  // namespace zeltara
