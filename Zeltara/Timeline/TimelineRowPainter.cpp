/*
 * Lays out, paints and hit-tests the timeline's rows from one set of measured rectangles, so that
 * drawing and clicking go by the same places. A row is found by section and position in groups_,
 * which leads to a position in the entries and to that entry's slot in places_. places() fills a
 * slot when it is first asked for, and a new width or new entries empty the slots again. Entries
 * are set before groups, because groups hold positions in them. The row rules decide which texts
 * and buttons appear.
 */
#include "Zeltara/Timeline/TimelineRowPainter.hpp"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <climits>

#include "Zeltara/Shared/CalendarHandOver.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Timeline/TimelineRowRules.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/FlowArrangement.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::timeline {
namespace {

constexpr int sidePadding = 16;
constexpr int verticalPadding = 8;
constexpr int dayWidth = 96;
constexpr int symbolWidth = 18;
constexpr int columnGap = 12;
constexpr int extrasInset = dayWidth + columnGap + symbolWidth + columnGap;
constexpr int calendarWidth = 22;
constexpr int rightGap = 6;
constexpr int chevronSize = 10;
constexpr int maxSummaryLines = 3;
constexpr int extraMaxWidth = 300;
constexpr int extraPaddingX = 7;
constexpr int extraPaddingY = 2;

QFont dayFont() { return look::tabularDigits(look::font(TextStyle::callout)); }
QFont titleFont() {
    QFont font = look::font(TextStyle::body);
    font.setWeight(QFont::Medium);
    return font;
}
QFont summaryFont() { return look::font(TextStyle::callout); }
QFont captionFont() { return look::font(TextStyle::caption); }
int lineOf(const QFont& font) { return QFontMetrics(font).lineSpacing(); }

}  // namespace

// Call this again after each load even when the pointer stays the same: it empties the slots of
// places_, and rectangles measured for the old entries would otherwise serve the new ones. now_
// and today_ come from one moment, so chip and calendar button agree on the day.
void TimelineRowPainter::setEntries(const std::vector<TimelineItem>* items, zelt::Date now) {
    items_ = items;
    now_ = now;
    today_ = zelt::calendar::isoDay(now);
    places_.assign(items ? items->size() : 0, std::nullopt);
}

// Does not touch places_, which is indexed by entry and not by row: an entry that a filter moves
// to another row keeps its measured rectangles.
void TimelineRowPainter::setGroups(std::vector<YearGroup> groups) { groups_ = std::move(groups); }

// Turns each position into the entry's id as decimal text, by which the screen later finds the row
// again. Positions are not checked here, so the groups must have been made from these same items.
std::vector<ListSection> TimelineRowPainter::sections(const std::vector<TimelineItem>& items,
                                                      const std::vector<YearGroup>& groups) {
    std::vector<ListSection> out;
    out.reserve(groups.size());
    for (const YearGroup& group : groups) {
        ListSection section{group.year, group.year, {}, false};
        section.rowIds.reserve(group.entries.size());
        for (const std::size_t entry : group.entries) section.rowIds.push_back(zelt::numbers::integer(items[entry].id));
        out.push_back(std::move(section));
    }
    return out;
}

// Gives null for a row that cannot be resolved. The last test covers groups left from an earlier
// load: until setGroups follows setEntries, a position may lie past the end of a shorter list.
const TimelineItem* TimelineRowPainter::item(std::size_t section, std::size_t row) const {
    if (!items_ || section >= groups_.size() || row >= groups_[section].entries.size()) return nullptr;
    const std::size_t entry = groups_[section].entries[row];
    return entry < items_->size() ? &(*items_)[entry] : nullptr;
}

// Returns whether the width changed, which is when text wraps differently and the heights have to
// be asked for again. An unchanged width keeps the slots.
bool TimelineRowPainter::setRowWidth(int width) {
    if (width == width_) return false;
    width_ = width;
    std::fill(places_.begin(), places_.end(), std::nullopt);
    return true;
}

// Text that fits on one line skips the wrapping; otherwise the wrapped height is cut at three
// lines. With a line spacing of 16, five wrapped lines measure 80 and give 48.
int TimelineRowPainter::summaryHeight(const QString& summary, int width) const {
    const QFontMetrics metrics(summaryFont());
    if (metrics.horizontalAdvance(summary) <= width) return metrics.lineSpacing();
    const int wrapped = metrics.boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap, summary).height();
    return std::min(wrapped, maxSummaryLines * metrics.lineSpacing());
}

// Works inwards from the right edge: calendar column, chevron and state chip each take their width
// off contentRight, and the text column gets what is left. At width 800 right is 784 and
// contentRight starts at 756; a chevron brings it to 738. The text starts at 16 + 138 = 154, so
// without a chip it is 584 wide.
TimelineRowPainter::Places TimelineRowPainter::measurePlaces(const TimelineItem& item) const {
    Places p;
    const DatedRow& row = item.row;
    // The floor of 320 keeps the sums usable before the first setRowWidth, while width_ is still
    // 0, and in very narrow lists.
    const int width = std::max(width_, 320);
    const int left = sidePadding;
    const int right = width - sidePadding;
    const int top = verticalPadding;
    const int titleLine = lineOf(titleFont());

    p.day = QRect(left, top, dayWidth, titleLine);
    p.symbol = QRect(left + dayWidth + columnGap, top + (titleLine - symbolWidth) / 2, symbolWidth, symbolWidth);
    if (showsCalendarButton(row, today_)) p.calendar = QRect(right - calendarWidth, top, calendarWidth, calendarWidth);
    // The calendar column is taken off even when the row has no button, so chevrons line up from
    // row to row.
    int contentRight = right - calendarWidth - rightGap;
    if (hasChevron(row)) {
        p.chevron = QRect(contentRight - chevronSize, top + (titleLine - chevronSize) / 2, chevronSize, chevronSize);
        contentRight -= chevronSize + 8;
    }
    if (const auto chip = stateChip(row, now_)) {
        const QSize size = chipSize(qt(chip->text), chipFont());
        p.chip = QRect(QPoint(contentRight - size.width(), top + (titleLine - size.height()) / 2), size);
        contentRight -= size.width() + 8;
    }
    const int textLeft = left + extrasInset;
    const int textWidth = std::max(60, contentRight - textLeft);
    // The height adds up the title line, then 2 + summary, then 2 + document line. paintRow steps
    // down by the same amounts, so a change here has to be made there too.
    int textHeight = titleLine;
    if (const auto summary = rowSummary(row)) textHeight += 2 + summaryHeight(qt(*summary), textWidth);
    if (rowDocumentLine(row)) textHeight += 2 + lineOf(captionFont());
    p.text = QRect(textLeft, top, textWidth, textHeight);

    int bottom = top + std::max({textHeight, titleLine, p.calendar.height()});
    if (!item.extras.empty()) {
        const QFontMetrics caption(captionFont());
        const std::size_t shown = std::min(item.extras.size(), shownExtras);
        const auto more = moreExtrasText(item.extras.size());
        const std::size_t count = shown + (more ? 1 : 0);
        // Indexes below shown are chips; one more item, if present, is the text for the rest. With
        // 7 extras, shown is 5, count is 6 and the last item reads +2 more. A chip's limit of 300
        // includes its padding, which leaves 286 for the label.
        const auto measure = [&](std::size_t i, std::optional<double>) -> flow::Size {
            if (i < shown) {
                // Two pixels of slack: the advance is rounded, and a label that fits must not be elided.
                const int text = caption.horizontalAdvance(qt(extraChipText(item.extras[i]))) + 2;
                return {double(std::min(extraMaxWidth, text + 2 * extraPaddingX)),
                        double(caption.height() + 2 * extraPaddingY)};
            }
            return {double(caption.horizontalAdvance(qt(*more))), double(caption.height() + 2 * extraPaddingY)};
        };
        const int x0 = left + extrasInset;
        const int y0 = bottom + 4;
        const auto rows = flow::arrange(count, measure, double(std::max(60, right - x0)), 5, 4);
        p.extras.assign(count, QRect());
        int flowBottom = y0;
        for (const flow::Row& line : rows) {
            for (const flow::Item& placed : line.items) {
                const flow::Size size = measure(placed.index, std::nullopt);
                // Stored under the item's own index, so that p.extras[i] belongs to extras[i]
                // whatever line it landed on. The width comes from the arrangement, the height
                // from measuring again.
                p.extras[placed.index] = QRect(x0 + int(placed.x), y0 + int(line.y), int(placed.width), int(size.height));
            }
            flowBottom = std::max(flowBottom, y0 + int(line.y + line.height));
        }
        bottom = flowBottom;
    }
    p.height = bottom + verticalPadding;
    return p;
}

int TimelineRowPainter::headerHeight() const { return lineOf(look::font(TextStyle::headline)) + 12; }

// The pointer leads into places_ and is good only until the slots are emptied or the vector is
// resized, so use it at once. item() has already checked the position against the entries, which
// makes the index valid after the resize.
const TimelineRowPainter::Places* TimelineRowPainter::places(std::size_t section, std::size_t row) const {
    const TimelineItem* entry = item(section, row);
    if (!entry) return nullptr;
    const std::size_t position = groups_[section].entries[row];
    if (position >= places_.size()) places_.resize(items_->size());
    std::optional<Places>& measured = places_[position];
    if (!measured) measured = measurePlaces(*entry);
    return &*measured;
}

int TimelineRowPainter::rowHeight(std::size_t section, std::size_t row) const {
    const Places* p = places(section, row);
    return p ? p->height : lineOf(titleFont()) + 2 * verticalPadding;
}

// The order of the tests decides: button first, then chips, then the space around the chips, and
// whatever remains counts as the row itself. The loop stops at the real chips, so the text for the
// rest does not react.
TimelineRowPainter::Hit TimelineRowPainter::hitAt(std::size_t section, std::size_t row, QPoint position) const {
    const TimelineItem* entry = item(section, row);
    if (!entry) return {Hit::Kind::none, 0};
    const Places& p = *places(section, row);
    if (p.calendar.adjusted(-3, -3, 3, 3).contains(position)) return {Hit::Kind::calendar, 0};
    const std::size_t chips = std::min(entry->extras.size(), shownExtras);
    for (std::size_t i = 0; i < chips && i < p.extras.size(); ++i) {
        if (p.extras[i].contains(position)) return {Hit::Kind::extra, i};
    }
    // Below the main line, only the chips react.
    if (!p.extras.empty() && position.y() >= p.extras.front().top() - 2) return {Hit::Kind::none, 0};
    return {Hit::Kind::main, 0};
}

// Places are relative to the row's top left corner, hence the translate. Which parts to draw is
// asked of the row rules again or read from the rectangle, which stays empty for a part the row
// does not have.
void TimelineRowPainter::paintRow(QPainter& painter, const QRect& rect, const ListRowRef& ref,
                                  const ListRowState& state) const {
    const TimelineItem* entry = item(ref.sectionIndex, ref.row);
    if (!entry) return;
    const DatedRow& row = entry->row;
    const Places& p = *places(ref.sectionIndex, ref.row);
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = ink(state, look::color(SystemColor::secondaryText));
    const QColor primary = ink(state, look::color(SystemColor::text));

    painter.setFont(dayFont());
    painter.setPen(secondary);
    painter.drawText(p.day, Qt::AlignLeft | Qt::AlignVCenter, qt(Fmt::date(row.date)));

    const Color category = color(categoryOf(row.kindText()));
    painter.drawPixmap(p.symbol, symbols::tinted(rowSymbol(row), symbolWidth, ink(state, look::color(category))));

    int y = p.text.top();
    const QFont title = titleFont();
    painter.setFont(title);
    painter.setPen(primary);
    const int titleLine = lineOf(title);
    painter.drawText(QRect(p.text.left(), y, p.text.width(), titleLine), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(title).elidedText(qt(rowTitle(row)), Qt::ElideRight, p.text.width()));
    y += titleLine;
    if (const auto summary = rowSummary(row)) {
        const QString text = qt(*summary);
        const int height = summaryHeight(text, p.text.width());
        painter.setFont(summaryFont());
        painter.setPen(secondary);
        const QRect box(p.text.left(), y + 2, p.text.width(), height);
        // The inner save and restore confine the clip to the summary; without the restore, the
        // document line and the chips below would be cut off by it.
        painter.save();
        painter.setClipRect(box);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        painter.restore();
        y += 2 + height;
    }
    if (const auto document = rowDocumentLine(row)) {
        const QFont caption = captionFont();
        painter.setFont(caption);
        painter.setPen(secondary);
        painter.drawText(QRect(p.text.left(), y + 2, p.text.width(), lineOf(caption)), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(caption).elidedText(qt(*document), Qt::ElideRight, p.text.width()));
    }

    if (const auto chip = stateChip(row, now_)) {
        paintChip(painter, p.chip, qt(chip->text), ink(state, look::color(chip->color)), chipFont());
    }
    if (!p.chevron.isEmpty()) {
        painter.drawPixmap(p.chevron, symbols::tinted("chevron.right", chevronSize,
                                                      ink(state, look::color(SystemColor::tertiaryText))));
    }
    if (!p.calendar.isEmpty()) {
        const int size = 16;
        // QRect::center rounds down on an even width: for a 22-pixel button starting at 0 it gives
        // 10, and 10 - 8 + 1 = 3 leaves 3 pixels on each side of the 16-pixel icon.
        painter.drawPixmap(QRect(p.calendar.center().x() - size / 2 + 1, p.calendar.center().y() - size / 2 + 1, size, size),
                           symbols::tinted(calendarHandOver::symbol, size, ink(state, look::color(SystemColor::accent))));
    }

    const QFont caption = captionFont();
    const QFontMetrics captionMetrics(caption);
    painter.setFont(caption);
    const std::size_t chips = std::min(entry->extras.size(), shownExtras);
    for (std::size_t i = 0; i < p.extras.size(); ++i) {
        const QRect& box = p.extras[i];
        if (i < chips) {
            painter.setPen(Qt::NoPen);
            QColor fill = ink(state, look::color(SystemColor::secondaryText));
            fill.setAlphaF(state.selected ? 0.2F : 0.12F);
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(box), box.height() / 2.0, box.height() / 2.0);
            painter.setPen(primary);
            const QRect text = box.adjusted(extraPaddingX, 0, -extraPaddingX, 0);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                             captionMetrics.elidedText(qt(extraChipText(entry->extras[i])), Qt::ElideRight, text.width()));
        } else if (const auto more = moreExtrasText(entry->extras.size())) {
            painter.setPen(secondary);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, qt(*more));
        }
    }
    painter.restore();
}

// Year and count share one baseline, taken from the headline font's ascent, so they sit level in
// spite of their different fonts. The count is that of the section's rows, so a filter that hides
// entries lowers it.
void TimelineRowPainter::paintHeader(QPainter& painter, const QRect& rect, const ListHeaderRef& header,
                                     const ListRowState&) const {
    painter.save();
    painter.fillRect(rect, look::color(SystemColor::barBackground));
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), look::color(SystemColor::separator));
    const QRect area = rect.adjusted(sidePadding, 6, -sidePadding, -7);
    const QFont headline = look::font(TextStyle::headline);
    const QFontMetrics headlineMetrics(headline);
    const QString year = qt(header.section.title);
    painter.setFont(headline);
    painter.setPen(look::color(SystemColor::text));
    const int baseline = area.top() + headlineMetrics.ascent();
    painter.drawText(QPoint(area.left(), baseline), year);
    painter.setFont(look::tabularDigits(captionFont()));
    painter.setPen(look::color(SystemColor::secondaryText));
    painter.drawText(QPoint(area.left() + headlineMetrics.horizontalAdvance(year) + 6, baseline),
                     qt(zelt::numbers::integer(static_cast<std::int64_t>(header.section.rowIds.size()))));
    painter.restore();
}

QString TimelineRowPainter::rowText(const ListRowRef& ref) const {
    const TimelineItem* entry = item(ref.sectionIndex, ref.row);
    return entry ? qt(rowAccessibleText(entry->row, now_)) : QString();
}

QString TimelineRowPainter::rowHint(const ListRowRef& ref) const {
    const TimelineItem* entry = item(ref.sectionIndex, ref.row);
    return entry ? qt(rowAccessibleHint(entry->row)) : QString();
}

QString TimelineRowPainter::headerText(const ListHeaderRef& header) const {
    return qt(yearHeaderAccessibleText(header.section.title, header.section.rowIds.size()));
}

// The rectangles are those that hitAt tests, and the text for the rest is left out here as it is
// there.
std::vector<ListRowControl> TimelineRowPainter::rowControls(const ListRowRef& ref) const {
    const TimelineItem* entry = item(ref.sectionIndex, ref.row);
    if (!entry) return {};
    const Places& p = *places(ref.sectionIndex, ref.row);
    std::vector<ListRowControl> controls;
    if (!p.calendar.isEmpty())
        controls.push_back({p.calendar, qt(calendarButtonAccessibleText(entry->row)), qt(calendarButtonHint)});
    const std::size_t chips = std::min(entry->extras.size(), shownExtras);
    for (std::size_t i = 0; i < chips && i < p.extras.size(); ++i)
        controls.push_back({p.extras[i], qt(extraAccessibleText(entry->extras[i])), qt(extraHint)});
    return controls;
}

// Asks hitAt, so position must be relative to the row; a chip's tooltip gives its full label,
// which the chip itself may show elided.
QString TimelineRowPainter::toolTip(const ListRowRef& ref, QPoint position) const {
    const TimelineItem* entry = item(ref.sectionIndex, ref.row);
    if (!entry) return {};
    const Hit hit = hitAt(ref.sectionIndex, ref.row, position);
    if (hit.kind == Hit::Kind::calendar) return qt(std::string(calendarHandOver::help));
    if (hit.kind == Hit::Kind::extra) return qt(extraToolTip(entry->extras[hit.extra]));
    return {};
}

}  // namespace zeltara::timeline
