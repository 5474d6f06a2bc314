/*
 * Shows the timeline's rows in a scrolling area and handles pointer, keyboard and focus. setRows
 * replaces the entries and the domain; paintEvent then passes the exposed rows to paintRow, which
 * derives bars and dots from the medication's marks. The hovered and current rows are remembered
 * by id, not index, so they survive a reordering. rowRect and rowAt convert between rows and
 * viewport positions and must agree on height and scroll offset. Clicks, Return and the accessible
 * press action end in rowClicked, and a new current row also becomes the hovered one.
 */
#include "Zeltara/Clinical/TimelineRowsView.hpp"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>

#include "Zeltara/Clinical/TimelineRowsAccessible.hpp"
#include "Zeltara/Clinical/TimelineRules.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::clinical {
namespace {

constexpr int inset = 4;
constexpr int chartHeight = 30;

QColor rowColor(const zelt::Clinical::Medication& medication) {
    return medication.isActive ? look::color(SeriesColor::documents) : look::color(SystemColor::secondaryText, 0.65);
}

}  // namespace

TimelineRowsView::TimelineRowsView(int nameWidth, QWidget* parent) : QAbstractScrollArea(parent), nameWidth_(nameWidth) {
    setObjectName(QStringLiteral("timelineRows"));
    setFrameShape(QFrame::NoFrame);
    // Shown even for a short list, so the viewport's width, and with it the chart's scale, does
    // not depend on the number of rows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events would come only while a button is held, and hovering would not
    // work.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::PointingHandCursor);
    // Reached by Tab only: a click opens its row, it does not make the list current.
    setFocusPolicy(Qt::TabFocus);
    installTimelineRowsAccessibility();
}

int TimelineRowsView::rowHeight() const {
    const int names = QFontMetrics(look::font(TextStyle::body)).height() + QFontMetrics(look::font(TextStyle::caption2)).height();
    // With text lines of 17 and 12, the chart's 30 is the larger and a row is 40 high. Rows
    // without a detail line get the same height, which lets rowAt find a row by division.
    return std::max(chartHeight, names) + 10;
}

void TimelineRowsView::setRows(std::vector<TimelineEntry> entries, TimelineDomain domain) {
    // The entries point to medications held elsewhere, so the caller must keep that list alive
    // until the next call.
    entries_ = std::move(entries);
    domain_ = domain;
    // A hovered row that is no longer listed is no longer hovered.
    if (hovered_ && !indexOf(hovered_)) {
        hovered_.reset();
        emit hoverChanged();
    }
    // Dropped after a filter removes it; otherwise the id finds the row at its new index.
    if (current_ && !indexOf(current_)) current_.reset();
    updateScrollRange();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&changed);
    }
}

std::optional<std::size_t> TimelineRowsView::indexOf(const std::optional<std::string>& id) const {
    if (!id) return std::nullopt;
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const TimelineEntry& e) { return e.id == *id; });
    if (found == entries_.end()) return std::nullopt;
    return static_cast<std::size_t>(found - entries_.begin());
}

std::optional<std::size_t> TimelineRowsView::currentRow() const { return indexOf(current_); }

void TimelineRowsView::setCurrentRow(std::optional<std::size_t> row) {
    if (row && *row >= entries_.size()) row.reset();
    const std::optional<std::size_t> before = currentRow();
    // Nothing is repainted or announced when the row stays the same, as with Down on the last row.
    if (row == before) return;
    // The old row is repainted too, or its outline would remain.
    if (before) viewport()->update(rowRect(*before));
    current_ = row ? std::optional(entries_[*row].id) : std::nullopt;
    if (row) {
        // Into view, then described by the line under the list as a hovered row is.
        const QRect rect = rowRect(*row);
        QScrollBar* bar = verticalScrollBar();
        // Scrolls by the least amount that shows the row. A top at -20 lowers the value by 20; a
        // bottom at 219 in a viewport 200 high raises it by 20, where the 1 is needed because
        // QRect::bottom is the last pixel inside.
        if (rect.top() < 0) bar->setValue(bar->value() + rect.top());
        else if (rect.bottom() >= viewport()->height()) bar->setValue(bar->value() + rect.bottom() + 1 - viewport()->height());
        // Asked for again, since the scrolling may have moved the row.
        viewport()->update(rowRect(*row));
        // Must follow the scrolling, which sets the hovered row from the pointer's position and
        // would override this one.
        hoverRow(row);
    }
    announceCurrent();
}

void TimelineRowsView::announceCurrent() {
    const std::optional<std::size_t> row = currentRow();
    if (!row || !QAccessible::isActive()) return;
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(static_cast<int>(*row));
    QAccessible::updateAccessibility(&selection);
    // Selection is reported in any case, but focus is reported only if the keyboard is really in
    // this list.
    if (!hasFocus()) return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(static_cast<int>(*row));
    QAccessible::updateAccessibility(&focus);
}

void TimelineRowsView::pressRow(std::size_t row) {
    if (row < entries_.size()) emit rowClicked(qt(entries_[row].id));
}

void TimelineRowsView::updateScrollRange() {
    const int total = static_cast<int>(entries_.size()) * rowHeight();
    // Ten rows of 40 in a viewport of 250 scroll from 0 to 150; a list that fits gets the range 0
    // to 0.
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(rowHeight());
}

void TimelineRowsView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

QRect TimelineRowsView::rowRect(std::size_t row) const {
    // Row 3 of height 40, scrolled by 50, has its top at 70. Rows scrolled off the top get
    // negative positions.
    return {0, static_cast<int>(row) * rowHeight() - verticalScrollBar()->value(), viewport()->width(), rowHeight()};
}

std::optional<std::size_t> TimelineRowsView::rowAt(QPoint position) const {
    // Positions outside the viewport are expected here, since scrollContentsBy passes on the
    // pointer wherever it is on the screen.
    if (position.y() < 0 || !viewport()->rect().contains(position)) return std::nullopt;
    // The reverse of rowRect: y = 75 scrolled by 50 is 125, and 125 / 40 gives row 3.
    const auto row = static_cast<std::size_t>((position.y() + verticalScrollBar()->value()) / rowHeight());
    if (row >= entries_.size()) return std::nullopt;
    return row;
}

void TimelineRowsView::paintRow(QPainter& painter, const QRect& rect, const TimelineEntry& entry,
                                const std::vector<TimelineTick>& ticks, bool hovered, bool current) const {
    // Requires an entry with a medication, as TimelineEntry::of makes them.
    const auto& medication = *entry.med;
    // Saved because the clip set below for the chart would otherwise cut off the next row's name.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(look::color(SystemColor::accent, 0.1));
        painter.drawRoundedRect(QRectF(rect), 6, 6);
    }
    if (current) {
        painter.setPen(QPen(look::color(SystemColor::accent), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), 6, 6);
    }
    painter.fillRect(QRectF(rect.left(), rect.bottom(), rect.width(), 1), look::color(SystemColor::separator, 0.4));

    // The name column, then the chart.
    const QRect inner = rect.adjusted(inset, 0, -inset, 0);
    const QRect names(inner.left(), inner.top(), nameWidth_ - 10, inner.height());
    const QFont nameFont = look::font(TextStyle::body);
    const QFont detailFont = look::font(TextStyle::caption2);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics detailMetrics(detailFont);
    const bool hasDetail = !medication.detail.empty();
    const int textHeight = nameMetrics.height() + (hasDetail ? detailMetrics.height() : 0);
    // Centres the one or two lines as a block, so a name without detail sits in the middle of the
    // row.
    const int top = names.top() + (names.height() - textHeight) / 2;
    painter.setFont(nameFont);
    painter.setPen(look::color(SystemColor::text));
    painter.drawText(QRect(names.left(), top, names.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(qt(medication.name), Qt::ElideRight, names.width()));
    if (hasDetail) {
        painter.setFont(detailFont);
        painter.setPen(look::color(SystemColor::secondaryText));
        painter.drawText(QRect(names.left(), top + nameMetrics.height(), names.width(), detailMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         detailMetrics.elidedText(qt(medication.detail), Qt::ElideRight, names.width()));
    }

    const QRectF chart(inner.left() + nameWidth_, inner.top() + (inner.height() - chartHeight) / 2.0,
                       std::max(0, inner.right() + 1 - (inner.left() + nameWidth_)), chartHeight);
    // The 6 points on either side leave room for dots on the domain's very ends, whose radius is
    // at most 4.75 with the pen.
    painter.setClipRect(chart.adjusted(-6, 0, 6, 0));
    const double width = chart.width();
    const double y = chart.center().y();
    const auto x = [&](zelt::Date date) { return chart.left() + xPosition(domain_, date, width); };
    painter.setPen(QPen(look::color(SystemColor::secondaryText, 0.15), 0.5));
    for (const TimelineTick& tick : ticks) painter.drawLine(QPointF(x(tick.date), chart.top()), QPointF(x(tick.date), chart.bottom()));

    const QColor color = rowColor(medication);
    QColor barColor = color;
    // Scales the row colour's own opacity: an inactive medication's 0.65 becomes about 0.36.
    barColor.setAlphaF(color.alphaF() * 0.55f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(barColor);
    for (const TimelineSegment& segment : segments(medication)) {
        if (!(segment.to > segment.from)) continue;
        // A bar that began before the domain starts at the chart's left edge, with its rounded end
        // visible. The right end is left to the clip.
        const double x0 = std::max(chart.left(), x(segment.from));
        const double x1 = x(segment.to);
        // Fails for a bar that ended before the domain, whose right end lies left of the chart.
        if (x0 < x1) painter.drawRoundedRect(QRectF(x0, y - 3.5, x1 - x0, 7), 3.5, 3.5);
    }
    const auto inDomain = [&](zelt::Date date) { return domain_.lower <= date && date <= domain_.upper; };
    painter.setPen(QPen(color, 1.5));
    // Filled with the background rather than left empty, so that a bar does not show through a
    // hollow dot.
    painter.setBrush(look::color(SystemColor::windowBackground));
    for (zelt::Date date : otherMarks(medication)) {
        if (inDomain(date)) painter.drawEllipse(QPointF(x(date), y), 4, 4);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Drawn last, so a taken dot covers a hollow one on the same date.
    for (const TakenMark& mark : takenMarks(medication)) {
        if (inDomain(mark.date)) painter.drawEllipse(QPointF(x(mark.date), y), 4.5, 4.5);
    }
    painter.restore();
}

void TimelineRowsView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    const int height = rowHeight();
    const int offset = verticalScrollBar()->value();
    // With an exposed top of 0, a scroll offset of 90 and rows of 40, painting starts at row 2.
    const std::size_t first = static_cast<std::size_t>(std::max(0, (exposed.top() + offset) / height));
    // Computed once per paint and shared by the rows, as they have the same domain.
    const std::vector<TimelineTick> axisTicks = ticks(domain_);
    const bool focused = hasFocus();
    for (std::size_t i = first; i < entries_.size(); ++i) {
        const QRect rect = rowRect(i);
        if (rect.top() > exposed.bottom()) break;
        // The current row is outlined only while the list has the focus; focusInEvent and
        // focusOutEvent repaint it for that reason.
        paintRow(painter, rect, entries_[i], axisTicks, hovered_ == entries_[i].id, focused && current_ == entries_[i].id);
    }
}

void TimelineRowsView::hoverRow(std::optional<std::size_t> row) {
    std::optional<std::string> next;
    if (row && *row < entries_.size()) next = entries_[*row].id;
    // Keeps hoverChanged from firing on each pointer move inside a row, and makes a second leave
    // event harmless.
    if (next == hovered_) return;
    // Runs while hovered_ still holds the old id, so that both the row left and the row entered
    // are repainted.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].id == hovered_ || entries_[i].id == next) viewport()->update(rowRect(i));
    }
    hovered_ = next;
    emit hoverChanged();
}

void TimelineRowsView::pointerAt(QPoint position) { hoverRow(rowAt(position)); }

void TimelineRowsView::mouseMoveEvent(QMouseEvent* event) { pointerAt(event->position().toPoint()); }

void TimelineRowsView::leaveEvent(QEvent* event) {
    QAbstractScrollArea::leaveEvent(event);
    hoverRow(std::nullopt);
}

void TimelineRowsView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (const auto row = rowAt(event->position().toPoint())) emit rowClicked(qt(entries_[*row].id));
}

void TimelineRowsView::keyPressEvent(QKeyEvent* event) {
    const auto count = static_cast<std::ptrdiff_t>(entries_.size());
    if (count == 0) return QAbstractScrollArea::keyPressEvent(event);
    const std::optional<std::size_t> row = currentRow();
    // With no current row this is -1, so Down goes to row 0.
    const std::ptrdiff_t at = row ? static_cast<std::ptrdiff_t>(*row) : -1;
    // At least 1, so that paging still moves when the viewport is lower than a row.
    const std::ptrdiff_t page = std::max(1, viewport()->height() / rowHeight());
    std::ptrdiff_t next = at;
    switch (event->key()) {
    case Qt::Key_Down: next = at + 1; break;
    case Qt::Key_Up: next = row ? at - 1 : 0; break;
    case Qt::Key_PageDown: next = at + page; break;
    case Qt::Key_PageUp: next = at - page; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = count - 1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (row) pressRow(*row);
        return;
    default: return QAbstractScrollArea::keyPressEvent(event);
    }
    // Keeps the target in the list: PageUp by 6 from row 2 gives -4, which becomes 0. The
    // arithmetic is signed because an unsigned index would wrap there.
    setCurrentRow(static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(next, 0, count - 1)));
}

void TimelineRowsView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Tabbing in always lands on a row. setCurrentRow repaints and announces by itself, hence the
    // return.
    if (!currentRow() && !entries_.empty()) return setCurrentRow(0);
    if (const auto row = currentRow()) viewport()->update(rowRect(*row));
    announceCurrent();
}

void TimelineRowsView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    if (const auto row = currentRow()) viewport()->update(rowRect(*row));
}

void TimelineRowsView::scrollContentsBy(int dx, int dy) {
    QAbstractScrollArea::scrollContentsBy(dx, dy);
    // Scrolling moves the rows under a pointer that stays still, without a mouse move, so the
    // hovered row is looked up again.
    pointerAt(viewport()->mapFromGlobal(QCursor::pos()));
}

bool TimelineRowsView::viewportEvent(QEvent* event) {
    // Moving onto the scroll bar leaves the viewport but not the widget, so leaveEvent alone would
    // keep the row hovered.
    if (event->type() == QEvent::Leave) hoverRow(std::nullopt);
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace zeltara::clinical
