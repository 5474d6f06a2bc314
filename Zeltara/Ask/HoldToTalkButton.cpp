/*
 * A press and its end become calls of one callback, true then false, while the look follows a
 * separate flag that the owner sets through setTalking. The mouse handlers only move the pressed
 * state; release() is the one place that reports an end, whether the button was let go or the
 * pointer went too far.
 */
#include "Zeltara/Ask/HoldToTalkButton.hpp"

#include <QMouseEvent>
#include <QPainter>

#include "Zeltara/Ask/VoiceBarRules.hpp"
#include "Zeltara/Views/Look.hpp"

namespace zeltara {

HoldToTalkButton::HoldToTalkButton(std::function<void(bool held)> changed, QWidget* parent)
    : QWidget(parent), changed_(std::move(changed)) {
    QFont font = look::font(TextStyle::callout);
    font.setWeight(QFont::Medium);
    setFont(font);
    setToolTip(QStringLiteral("Hold while you speak, release to send"));
    setAccessibleName(QStringLiteral("Hold to talk"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void HoldToTalkButton::setTalking(bool talking) {
    if (talking == talking_) return;
    talking_ = talking;
    updateGeometry();
    update();
}

QString HoldToTalkButton::title() const { return QString::fromStdString(ask::voice::talkTitle(talking_)); }

// The margins are 14 at each side and 7 above and below, so a longer title of 100 gives a width of
// 128.
QSize HoldToTalkButton::sizeHint() const {
    // As wide as the longer title, so the row does not jump as it changes.
    const QFontMetrics metrics(font());
    const int text = std::max(metrics.horizontalAdvance(QString::fromStdString(ask::voice::talkTitle(false))),
                              metrics.horizontalAdvance(QString::fromStdString(ask::voice::talkTitle(true))));
    return {text + 2 * 14, metrics.height() + 2 * 7};
}

void HoldToTalkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look::color(talking_ ? SystemColor::red : SystemColor::accent));
    const QRectF capsule = QRectF(rect());
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, title());
}

void HoldToTalkButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    // Kept as the origin from which mouseMoveEvent measures how far the pointer has moved.
    pressedAt_ = event->position();
    changed_(true);
}

// Qt keeps sending moves to the pressed widget after the pointer leaves it, so the distance can be
// measured outside the button.
void HoldToTalkButton::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    const QPointF moved = event->position() - pressedAt_;
    if (ask::voice::pressLeftButton(moved.x(), moved.y())) release();
}

void HoldToTalkButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) release();
}

// After a drag has ended the press, the real mouse release still arrives; the flag, cleared before
// the callback, keeps that from reporting a second end.
void HoldToTalkButton::release() {
    if (!pressed_) return;
    pressed_ = false;
    changed_(false);
}

}  // namespace zeltara
