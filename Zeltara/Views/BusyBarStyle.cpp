#include "Zeltara/Views/BusyBarStyle.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOptionProgressBar>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace zeltara {
namespace {

constexpr qint64 sweepMilliseconds = 1400;
// About 30 frames a second where a frame repaints only the bar.
constexpr qint64 smoothFrameMilliseconds = 33;
// Where every frame composes the whole window (under software OpenGL about 14 ms of processor
// time each), four a second: a wait then costs about 6 % of a core instead of half of one, and
// stays under a tenth beside a text field's blinking cursor, which costs 3 % there.
constexpr qint64 composedFrameMilliseconds = 250;

qint64 frameMilliseconds(const QWidget& widget) {
    const QWindow* window = widget.window()->windowHandle();
    return window && window->surfaceType() != QSurface::RasterSurface ? composedFrameMilliseconds
                                                                      : smoothFrameMilliseconds;
}

}  // namespace

BusyBarStyle::BusyBarStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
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

    // Repainted is what was drawn, on the widget painted on: an item view's row draws into the
    // view's viewport, and a larger widget may draw a bar in a corner.
    QPaintDevice* device = painter->device();
    QWidget* target =
        device && device->devType() == QInternal::Widget ? static_cast<QWidget*>(device) : const_cast<QWidget*>(widget);
    if (!target) return;
    const QRect drawn = painter->worldTransform().mapRect(option->rect);
    const qint64 now = clock_.elapsed();
    const qint64 frame = frameMilliseconds(*target);
    const auto known = std::find_if(bars_.begin(), bars_.end(), [target](const Bar& b) { return b.widget == target; });
    if (known == bars_.end()) {
        bars_.push_back({target, drawn, true, 0, now + frame});
    } else {
        // The first bar drawn since the last frame replaces what the widget drew before (it may
        // have moved); more bars of the same frame add to it.
        known->area = known->drawn ? known->area.united(drawn) : drawn;
        known->drawn = true;
    }
    if (!timer_.isActive() || timer_.remainingTime() > frame) timer_.start(static_cast<int>(frame));
}

void BusyBarStyle::tick() {
    const qint64 now = clock_.elapsed();
    qint64 next = std::numeric_limits<qint64>::max();
    for (Bar& bar : bars_) {
        if (!bar.widget || !bar.widget->isVisible()) {
            bar.widget = nullptr;
            continue;
        }
        if (now >= bar.due) {
            // A bar asked twice in a row for a frame it did not draw is not on the screen
            // (covered, scrolled away, its window minimised): it starts again when next drawn.
            bar.missed = bar.drawn ? 0 : bar.missed + 1;
            if (bar.missed > 1) {
                bar.widget = nullptr;
                continue;
            }
            bar.drawn = false;
            bar.due = now + frameMilliseconds(*bar.widget);
            bar.widget->update(bar.area);
        }
        next = std::min(next, bar.due);
    }
    std::erase_if(bars_, [](const Bar& bar) { return !bar.widget; });
    if (bars_.empty()) {
        timer_.stop();
        return;
    }
    timer_.start(static_cast<int>(std::max<qint64>(next - now, 1)));
}

}  // namespace zeltara
