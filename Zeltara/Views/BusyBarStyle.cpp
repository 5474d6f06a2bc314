#include "Zeltara/Views/BusyBarStyle.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOptionProgressBar>
#include <QWidget>

#include <algorithm>

namespace zeltara {
namespace {

constexpr qint64 sweepMilliseconds = 1400;

}  // namespace

BusyBarStyle::BusyBarStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
    clock_.start();
    timer_.setInterval(33);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

void BusyBarStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
    if (element != CE_ProgressBarContents || !bar || bar->minimum != 0 || bar->maximum != 0) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRectF area = QRectF(option->rect).adjusted(1, 1, -1, -1);
    if (area.width() <= 0 || area.height() <= 0) return;
    const double chunk = std::max(area.width() / 3, area.height());
    const double phase = double(clock_.elapsed() % sweepMilliseconds) / sweepMilliseconds;
    const QRectF piece(area.left() - chunk + phase * (area.width() + chunk), area.top(), chunk, area.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(area, area.height() / 2, area.height() / 2);
    painter->setClipPath(clip);
    painter->setPen(Qt::NoPen);
    painter->setBrush(option->palette.color(QPalette::Highlight));
    painter->drawRoundedRect(piece, area.height() / 2, area.height() / 2);
    painter->restore();
    if (widget && std::none_of(busy_.begin(), busy_.end(), [widget](const QPointer<QWidget>& w) { return w == widget; }))
        busy_.emplace_back(const_cast<QWidget*>(widget));
    if (!timer_.isActive()) timer_.start();
}

void BusyBarStyle::tick() {
    std::erase_if(busy_, [](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
    for (const QPointer<QWidget>& w : busy_) w->update();
    if (busy_.empty()) timer_.stop();
}

}  // namespace zeltara
