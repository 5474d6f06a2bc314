/*
 * Draws the plot and brings pointer, keyboard and linked-chart input together into one active
 * point. setData() supplies the series; the event handlers then change the hover or the keyboard
 * index and ask for a repaint, and paintEvent() lays the moving marks and the tooltip over a
 * cached pixmap. The hover and the keyboard index point into the current series, so new data
 * clears the first and may clear the second. Moves are also written to the dates in the wiring,
 * whose change signals come back to this widget, so its own state has to be set before a date is
 * written.
 */
#include "Zeltara/Views/TrendPlot.hpp"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <limits>

#include "Zeltara/Views/ChartDomains.hpp"
#include "Zeltara/Views/ChartKeyboard.hpp"
#include "Zeltara/Views/ChartPainter.hpp"
#include "Zeltara/Views/ChartTexts.hpp"
#include "Zeltara/Views/ChartTooltip.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "Zeltara/Views/TrendPlotAccessible.hpp"

namespace zeltara {
namespace {

// Room for the focus ring, 4 points outside the plot.
constexpr double ring = 5;

// Axis labels: numbers with equal-width digits.
QFont labelFont() { return look::tabularDigits(look::font(TextStyle::caption2)); }

// Measures with the same font the painter is given, so the room the scene leaves for labels fits
// what is drawn. The length is passed on because a string_view need not end in a null character.
double textWidth(std::string_view text) {
    return QFontMetricsF(labelFont()).horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

// The marks were placed for a surface at the origin: moves them with the plot.
void moveScene(ChartScene& s, double dx, double dy) {
    // The scale moves with the marks, because hit tests and the tooltip use it in widget
    // coordinates. With a ring of 5, a mark at x = 100 lands at 105.
    s.scale.plot.x += dx;
    s.scale.plot.y += dy;
    auto move = [&](ScenePoint& p) { p.x += dx, p.y += dy; };
    for (RuleMark& m : s.grid) move(m.from), move(m.to);
    for (LabelMark& m : s.labels) move(m.anchor);
    for (ChartMark& mark : s.marks) {
        // Each kind of mark keeps its coordinates in other fields. A new kind without a branch
        // here would still compile, but would stay at the origin's position while the rest moves.
        std::visit([&](auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, RuleMark>) move(m.from), move(m.to);
            if constexpr (std::is_same_v<T, LineMark>) for (ScenePoint& p : m.points) move(p);
            if constexpr (std::is_same_v<T, SymbolMark>) move(m.at);
            if constexpr (std::is_same_v<T, RectMark>) m.rect.x += dx, m.rect.y += dy;
            if constexpr (std::is_same_v<T, BadgeMark>) move(m.centre);
        }, mark);
    }
}

}  // namespace

// Mouse tracking brings move events without a pressed button, which the hover needs. A change of
// the selected date just repaints, while one of the linked date may also drop the keyboard point.
TrendPlot::TrendPlot(Wiring wiring, QWidget* parent) : QWidget(parent), wiring_(std::move(wiring)) {
    installTrendPlotAccessibility();
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    if (wiring_.linkedDate) connect(wiring_.linkedDate, &DateBinding::changed, this, [this] { linkedDateChanged(); });
    if (wiring_.selectedDate) connect(wiring_.selectedDate, &DateBinding::changed, this, qOverload<>(&QWidget::update));
}

void TrendPlot::setData(const TrendChartInputs& inputs, std::vector<ChartSeries> prepared, DateDomain dates,
                        std::string summary) {
    // Counted before the old series are overwritten. With 12 points before and after, keyboard
    // index 4 is kept; with 13 after, it is dropped. The hover is dropped either way.
    const std::size_t before = trend::pointCount(prepared_);
    inputs_ = inputs;
    inputs_.series.clear();  // the plot draws the prepared series only
    prepared_ = std::move(prepared);
    ordered_ = trend::ordered(prepared_);
    dates_ = dates;
    if (trend::pointCount(prepared_) != before) keyIndex_.reset();
    localHover_.reset();
    ++revision_;
    // The focus ring needs its margin above and below: a height of 180 gives a widget of 190, or
    // 180 when compact. Rounding up keeps a fractional height from being cut.
    const double margin = inputs.compact ? 0 : 2 * ring;
    setFixedHeight(static_cast<int>(std::ceil(inputs.height + margin)));
    setFocusPolicy(inputs.compact ? Qt::NoFocus : Qt::ClickFocus);
    setAccessibleName(QString::fromStdString(summary));
    if (!inputs.compact) {
        // This replaces the last announced point, which announce() puts in the same description.
        setAccessibleDescription(QStringLiteral(
            "Use the left and right arrow keys, or adjust with your screen reader, to go through the values one by one. "
            "Every value is also in the table below."));
    }
    update();
}

QRectF TrendPlot::plotRect() const {
    const double margin = inputs_.compact ? 0 : ring;
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

// The order of the checks decides who wins: this plot's pointer, then its keyboard point, then the
// linked date, then the test hook. The linked date comes from elsewhere and need not occur in
// these series, so the nearest point is taken.
std::optional<ChartHover> TrendPlot::activePoint() const {
    if (localHover_) return localHover_;
    if (keyIndex_ && *keyIndex_ < ordered_.size()) return ordered_[*keyIndex_];
    if (wiring_.linkedDate) {
        if (auto near = trend::nearest(wiring_.linkedDate->value(), prepared_)) return near;
    }
    if (inputs_.compact) return std::nullopt;
    if (wiring_.test.hover) return trend::testPoint(*wiring_.test.hover, prepared_, dates_);
    return std::nullopt;
}

std::optional<ChartHover> TrendPlot::selectedPoint() const {
    if (!wiring_.selectedDate) return std::nullopt;
    return trend::nearest(wiring_.selectedDate->value(), prepared_);
}

// Builds the whole scene anew, state marks included, without touching the cached layer.
ChartScene TrendPlot::scene() const {
    const QRectF r = plotRect();
    ChartScene s = trend::buildScene(inputs_, prepared_, dates_, {activePoint(), selectedPoint()}, r.width(), r.height(),
                                     textWidth);
    moveScene(s, r.x(), r.y());
    return s;
}

const TrendPlot::BaseLayer& TrendPlot::baseLayer(const std::optional<ChartHover>& active) {
    // Bars are dimmed around the active one, so there the active point is part of the cache key
    // and a move from one bar to the next draws the layer again. For other charts the key stays
    // empty and a hover reuses the pixmap.
    const std::optional<ChartHover> dimmedExcept = inputs_.bars ? active : std::nullopt;
    const qreal ratio = devicePixelRatioF();
    if (!base_.pixmap.isNull() && base_.size == size() && base_.ratio == ratio && base_.revision == revision_ &&
        base_.appearance == look::current() && base_.dimmedExcept == dimmedExcept) {
        return base_;
    }
    const QRectF r = plotRect();
    ChartScene s = trend::buildBaseScene(inputs_, prepared_, dates_, dimmedExcept, r.width(), r.height(), textWidth);
    moveScene(s, r.x(), r.y());
    // The pixmap is sized in device pixels: 300 by 190 at a ratio of 2 makes 600 by 380. Setting
    // the ratio before painting lets the scene be drawn in widget coordinates.
    base_.pixmap = QPixmap(size() * ratio);
    base_.pixmap.setDevicePixelRatio(ratio);
    base_.pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is drawn onto the widget.
        QPainter painter(&base_.pixmap);
        trend::paint(painter, s, labelFont());
    }
    base_.scale = s.scale;
    base_.size = size();
    base_.ratio = ratio;
    base_.revision = revision_;
    base_.appearance = look::current();
    base_.dimmedExcept = dimmedExcept;
    return base_;
}

void TrendPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Asked for once, so that the base layer, the marks and the tooltip agree on the same point.
    const std::optional<ChartHover> active = activePoint();
    const BaseLayer& base = baseLayer(active);
    painter.drawPixmap(0, 0, base.pixmap);
    // This scene carries only the scale and the state marks; grid and labels are already in the
    // pixmap.
    ChartScene s;
    s.scale = base.scale;
    s.marks = trend::stateMarks(inputs_, prepared_, base.scale, {active, selectedPoint()});
    trend::paint(painter, s, labelFont());
    if (hasFocus() && !inputs_.compact) {
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen 2 wide on a rectangle inset by 1 covers the outermost 2 points, which stays within
        // the margin of 5 and clear of the plot.
        painter.setPen(QPen(look::color(SystemColor::accent, 0.7), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    if (active) {
        const double x = s.scale.x(trend::pointAt(prepared_, *active).date);
        // After a click both the hover and the keyboard index are set, so the index alone does not
        // show that the keyboard is in charge.
        const trend::TooltipContext context{inputs_.compact, keyIndex_.has_value() && !localHover_,
                                            static_cast<bool>(wiring_.onOpen), wiring_.selectedDate != nullptr};
        trend::paintTooltip(painter, trend::tooltipContent(prepared_, *active, context), x, QRectF(rect()),
                            inputs_.compact);
    }
}

void TrendPlot::hoverAt(QPointF position) {
    // The scale does not depend on the hover: the drawn layer's serves while it is current.
    const bool current = !base_.pixmap.isNull() && base_.size == size() && base_.revision == revision_;
    localHover_ = trend::hitTest(prepared_, current ? base_.scale : scene().scale, inputs_.bars, {position.x(), position.y()});
    // A miss leaves the keyboard point alone here, but clearing the linked date below can still
    // drop it through linkedDateChanged().
    if (localHover_) keyIndex_.reset();
    if (wiring_.linkedDate) {
        wiring_.linkedDate->setValue(localHover_ ? std::optional<zelt::Date>(trend::pointAt(prepared_, *localHover_).date)
                                                 : std::nullopt);
    }
    update();
}

void TrendPlot::mouseMoveEvent(QMouseEvent* event) { hoverAt(event->position()); }

// The linked date is cleared as well, or charts that share it would go on showing a point no
// longer hovered.
void TrendPlot::leaveEvent(QEvent*) {
    localHover_.reset();
    if (wiring_.linkedDate) wiring_.linkedDate->setValue(std::nullopt);
    update();
}

void TrendPlot::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (!inputs_.compact) setFocus(Qt::MouseFocusReason);
    if (!localHover_) return;
    const ChartPoint& hovered = trend::pointAt(prepared_, *localHover_);
    if (!inputs_.compact) {
        // Finds the clicked point's place in ordered_, which step() works with, so the arrow keys
        // can go on from it. Date and series name together identify the point, as several series
        // may have a value on the same date.
        keyIndex_.reset();
        for (std::size_t i = 0; i < ordered_.size(); ++i) {
            if (trend::pointAt(prepared_, ordered_[i]).date == hovered.date &&
                prepared_[ordered_[i].series].name == prepared_[localHover_->series].name) {
                keyIndex_ = i;
                break;
            }
        }
    }
    // With a selected date to write, a click selects and opening is left to the double click or
    // Return; without one, the click itself opens the point.
    if (!wiring_.selectedDate) {
        if (wiring_.onOpen) wiring_.onOpen(hovered);
    } else {
        wiring_.selectedDate->setValue(hovered.date);
    }
    update();
}

void TrendPlot::mouseDoubleClickEvent(QMouseEvent*) {
    if (localHover_ && wiring_.onOpen) wiring_.onOpen(trend::pointAt(prepared_, *localHover_));
}

// The anchor is the date to start from: the hovered point's, or else the selected one. When
// stepTarget() finds no target, nothing changes and nothing is announced.
void TrendPlot::step(std::optional<long long> by, std::optional<long long> to) {
    std::optional<zelt::Date> anchor;
    if (localHover_) {
        anchor = trend::pointAt(prepared_, *localHover_).date;
    } else if (wiring_.selectedDate) {
        anchor = wiring_.selectedDate->value();
    }
    const auto target = trend::stepTarget(prepared_, ordered_, keyIndex_, anchor, {by, to});
    if (!target) return;
    // The hover would outrank the keyboard point in activePoint(). The new index must be in place
    // before the linked date is written: linkedDateChanged() compares the two and would drop a
    // keyboard point that still had the old date.
    localHover_.reset();
    keyIndex_ = target;
    const zelt::Date date = trend::pointAt(prepared_, ordered_[*target]).date;
    if (wiring_.linkedDate) wiring_.linkedDate->setValue(date);
    if (wiring_.selectedDate) wiring_.selectedDate->setValue(date);
    // The position is counted from 1: index 0 of 12 points is passed as 1 and 12.
    announce(QString::fromStdString(trend::spoken(prepared_, ordered_[*target], *target + 1, ordered_.size())));
    update();
}

QString TrendPlot::spokenKeyPoint() const {
    if (!keyIndex_ || *keyIndex_ >= ordered_.size()) return {};
    return QString::fromStdString(trend::spoken(prepared_, ordered_[*keyIndex_]));
}

// The text is stored before the events go out, so a screen reader that asks back finds the new
// description. The value it reads comes from spokenKeyPoint(), so keyIndex_ must be set by then,
// as step() does.
void TrendPlot::announce(const QString& text) {
    announcement_ = text;
    setAccessibleDescription(text);
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
    QAccessibleValueChangeEvent value(this, text);
    QAccessible::updateAccessibility(&value);
}

// Ignored keys travel on to the parent widget.
void TrendPlot::keyPressEvent(QKeyEvent* event) {
    if (inputs_.compact) return event->ignore();
    switch (event->key()) {
        case Qt::Key_Left: return step(-1, std::nullopt);
        case Qt::Key_Right: return step(1, std::nullopt);
        case Qt::Key_Home: return step(std::nullopt, 0);
        // End passes the largest number instead of the last index, so stepTarget() has to bring it
        // into range.
        case Qt::Key_End: return step(std::nullopt, std::numeric_limits<long long>::max());
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (keyIndex_ && *keyIndex_ < ordered_.size() && wiring_.onOpen) {
                const ChartPoint& p = trend::pointAt(prepared_, ordered_[*keyIndex_]);
                // A point without a docID has nothing to open here, and the key is passed on.
                if (p.docID) return wiring_.onOpen(p);
            }
            return event->ignore();
        case Qt::Key_Escape:
            // Escape is used up only while there is a keyboard point to drop; otherwise a parent
            // can act on it. The selected date stays as it is.
            if (!keyIndex_) return event->ignore();
            keyIndex_.reset();
            if (wiring_.linkedDate) wiring_.linkedDate->setValue(std::nullopt);
            update();
            return;
        default: return event->ignore();
    }
}

// Drops the keyboard point but leaves both shared dates untouched.
void TrendPlot::focusOutEvent(QFocusEvent*) {
    keyIndex_.reset();
    update();
}

// This also answers the plot's own writes. When step() writes the date of the point it has just
// chosen, the comparison holds and the point stays; an empty date or another point's date drops
// it.
void TrendPlot::linkedDateChanged() {
    // A hover in a linked chart takes over from this chart's keyboard point.
    if (keyIndex_ && *keyIndex_ < ordered_.size() &&
        wiring_.linkedDate->value() != trend::pointAt(prepared_, ordered_[*keyIndex_]).date) {
        keyIndex_.reset();
    }
    update();
}

void TrendPlot::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Colours follow the appearance (part of the layer's key); fonts and styles may change on their own.
    const QEvent::Type type = event->type();
    // A new revision makes baseLayer() draw again at the next paint.
    if (type == QEvent::FontChange || type == QEvent::StyleChange || type == QEvent::PaletteChange) ++revision_;
}

void TrendPlot::showEvent(QShowEvent*) {
    if (inputs_.compact) return;
    if (wiring_.test.select && wiring_.selectedDate) {
        if (const auto point = trend::testPoint(*wiring_.test.select, prepared_, dates_)) {
            // The date is taken now and not the point, whose index could be out of date after new
            // data. The binding is checked again when the timer fires, as it may be gone by then.
            const zelt::Date date = trend::pointAt(prepared_, *point).date;
            QTimer::singleShot(800, this, [this, date] {
                if (wiring_.selectedDate) wiring_.selectedDate->setValue(date);
            });
        }
    }
    // The claim comes last because asking uses it up for the whole process: a chart without a key
    // count must not take it.
    if (!keysHookChecked_ && wiring_.test.keys && wiring_.claimKeysHook && wiring_.claimKeysHook()) {
        keysHookChecked_ = true;
        const long long presses = std::max(0LL, *wiring_.test.keys);
        // Fires after the selection's 800 ms, so the steps can start from the selected date. A
        // count of 3 makes three steps to the left; a negative one makes none.
        QTimer::singleShot(1000, this, [this, presses] {
            setFocus(Qt::OtherFocusReason);
            for (long long i = 0; i < presses; ++i) step(-1, std::nullopt);
        });
    }
}

}  // namespace zeltara
