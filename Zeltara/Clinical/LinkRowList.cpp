/*
 * Measures, paints and hit-tests a column of rows of differing height inside one widget. `setRows`
 * fills `tops_`, a running sum that starts at 0 and ends with the total height, and painting,
 * hit-testing and the size hints all read it. A binary search in it turns a y position into a row,
 * both for the mouse and for the first row to paint. Mouse moves set `hovered_`, which drives the
 * highlight and the cursor, and a left press on a row that opens emits `activated` with its index.
 */
#include "Zeltara/Clinical/LinkRowList.hpp"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"

namespace zeltara::clinical {
namespace {

constexpr int padding = 8;
constexpr int linkSideMargin = 10;
constexpr int chevronSize = 10;
constexpr int dotSize = 6;

QFont lineFont(const LinkLine& line) {
    QFont font = look::font(line.style);
    if (line.weight != QFont::Normal) font.setWeight(line.weight);
    return font;
}

}  // namespace

LinkRowList::LinkRowList(int dateWidth, const QString& toolTip, QWidget* parent)
    : QWidget(parent), dateWidth_(dateWidth), toolTip_(toolTip) {
    // Without tracking, Qt sends move events only while a button is held, and the highlight would
    // not follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // One entry even without rows, so that `tops_.back()` is valid before the first `setRows`.
    tops_ = {0};
}

// A chip taller than the text raises the line. `setRows` and `paintEvent` both use this result, so
// measuring and drawing stay in step as long as neither works out a height of its own.
int LinkRowList::lineHeight(const LinkLine& line) const {
    int height = QFontMetrics(lineFont(line)).height();
    if (line.chip) height = std::max(height, chipSize(line.chip->text, chipFont()).height());
    return height + 2;
}

void LinkRowList::setRows(std::vector<LinkRow> rows) {
    rows_ = std::move(rows);
    tops_.assign(1, 0);
    tops_.reserve(rows_.size() + 1);
    // A row with no lines, or with one low line, still gets room for its date.
    const int dateHeight = QFontMetrics(look::font(TextStyle::body)).height() + 2;
    for (const LinkRow& row : rows_) {
        int height = 0;
        for (const LinkLine& line : row.lines) height += lineHeight(line);
        // Row heights of 40 and 56, padding included, give tops of 0, 40 and 96: the second row
        // covers 40 to 95, and 96 is the total.
        tops_.push_back(tops_.back() + std::max(height, dateHeight) + 2 * padding);
    }
    // The index belonged to the old rows; kept, it would highlight an unrelated one.
    hovered_.reset();
    setAccessibleDescription(QString::number(rows_.size()));
    // The size hints come from `tops_`, so the layout has to ask for them again.
    updateGeometry();
    update();
}

QSize LinkRowList::sizeHint() const { return {dateWidth_ + 240, tops_.back()}; }
QSize LinkRowList::minimumSizeHint() const { return {dateWidth_ + 120, tops_.back()}; }

QRect LinkRowList::rowRect(std::size_t row) const {
    // Past the end the rectangle is empty. Below this check `row + 1` is valid for the last row
    // too, because `tops_` has one entry more than `rows_`.
    if (row >= rows_.size()) return {};
    return {0, tops_[row], width(), tops_[row + 1] - tops_[row]};
}

std::optional<std::size_t> LinkRowList::rowAt(QPoint position) const {
    if (rows_.empty() || position.y() < 0 || position.y() >= tops_.back()) return std::nullopt;
    // Finds the first top greater than y, which is one past the row sought: with tops 0, 40 and
    // 96, y = 40 lands on index 2 and gives row 1. The range check above keeps the result within
    // the rows; x plays no part.
    const auto after = std::upper_bound(tops_.begin(), tops_.end(), position.y());
    return static_cast<std::size_t>(after - tops_.begin() - 1);
}

void LinkRowList::paintEvent(QPaintEvent* event) {
    if (rows_.empty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = event->rect();
    const std::size_t first = rowAt({0, std::max(0, exposed.top())}).value_or(0);
    const QFont dateFont = look::tabularDigits(look::font(TextStyle::body));
    const QColor secondary = look::color(SystemColor::secondaryText);
    // Starts at the row that contains the upper edge of the exposed area and stops at the first
    // one that begins below it, so rows cut by either edge are drawn as well.
    for (std::size_t i = first; i < rows_.size() && tops_[i] <= exposed.bottom(); ++i) {
        const LinkRow& row = rows_[i];
        const QRect rect = rowRect(i);
        if (hovered_ == i && row.opens) painter.fillRect(rect, look::color(SystemColor::accent, 0.08));
        const QRect area = rect.adjusted(linkSideMargin, padding, -linkSideMargin, -padding);
        // Room for the chevron is kept in rows that draw none, so the texts end at the same place
        // in each row.
        const int textRight = area.right() - chevronSize - 8;

        painter.setFont(dateFont);
        painter.setPen(secondary);
        const int dateHeight = QFontMetrics(dateFont).height();
        painter.drawText(QRect(area.left(), area.top(), dateWidth_, dateHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         row.date);

        // A leading chip shifts all lines of its row to the right, not just the first.
        int left = area.left() + dateWidth_;
        if (row.leadingChip) {
            const QSize size = chipSize(row.leadingChip->text, chipFont());
            paintChip(painter, QRect(QPoint(left, area.top() + (dateHeight - size.height()) / 2), size),
                      row.leadingChip->text, look::color(row.leadingChip->color), chipFont());
            left += size.width() + 8;
        }
        int top = area.top();
        for (const LinkLine& line : row.lines) {
            const int height = lineHeight(line);
            const QFont font = lineFont(line);
            const QFontMetrics metrics(font);
            int x = left;
            if (line.sourceDot) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(look::color(SeriesColor::documents));
                painter.drawEllipse(QRectF(x, top + (height - dotSize) / 2.0, dotSize, dotSize));
                x += dotSize + 5;
            }
            // The chip and its gap are taken off the width before the text is shortened, so a long
            // text gives way to the chip.
            const int chipWidth = line.chip ? chipSize(line.chip->text, chipFont()).width() + 6 : 0;
            const QString text = metrics.elidedText(line.text, Qt::ElideRight, std::max(0, textRight - x - chipWidth));
            painter.setFont(font);
            painter.setPen(look::color(line.color));
            painter.drawText(QRect(x, top, textRight - x, height), Qt::AlignLeft | Qt::AlignVCenter, text);
            if (line.chip) {
                const QSize size = chipSize(line.chip->text, chipFont());
                // Measured on the shortened text, so the chip sits right after what is actually
                // drawn.
                const int chipX = x + metrics.horizontalAdvance(text) + 6;
                paintChip(painter, QRect(QPoint(chipX, top + (height - size.height()) / 2), size), line.chip->text,
                          look::color(line.chip->color), chipFont());
            }
            top += height;
        }
        if (row.opens) {
            painter.drawPixmap(QRect(area.right() - chevronSize + 1, area.top() + (dateHeight - chevronSize) / 2,
                                     chevronSize, chevronSize),
                               symbols::tinted("chevron.right", chevronSize, look::color(SystemColor::tertiaryText)));
        }
        if (i + 1 < rows_.size() && row.divider) {
            // `QRect::bottom()` is the row's own last pixel line, so the divider is repainted
            // together with its row.
            painter.fillRect(QRect(rect.left() + linkSideMargin, rect.bottom(), rect.width() - linkSideMargin, 1),
                             look::color(SystemColor::separator));
        }
    }
}

void LinkRowList::setHovered(std::optional<std::size_t> row) {
    // Moves within one row end here; otherwise only the row left and the row entered are
    // repainted.
    if (row == hovered_) return;
    if (hovered_) update(rowRect(*hovered_));
    hovered_ = row;
    if (hovered_) update(rowRect(*hovered_));
    setCursor(hovered_ && rows_[*hovered_].opens ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void LinkRowList::mouseMoveEvent(QMouseEvent* event) { setHovered(rowAt(event->position().toPoint())); }

void LinkRowList::leaveEvent(QEvent*) { setHovered(std::nullopt); }

void LinkRowList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const auto row = rowAt(event->position().toPoint());
    if (row && rows_[*row].opens) emit activated(static_cast<int>(*row));
}

bool LinkRowList::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto row = rowAt(help->pos());
        if (row && !toolTip_.isEmpty()) {
            // Given the row's rectangle, Qt hides the tip once the pointer leaves that row.
            QToolTip::showText(help->globalPos(), plainToolTip(toolTip_), this, rowRect(*row));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    // The base class passes events on to the paint and mouse handlers above; without this call the
    // widget would neither draw nor react.
    return QWidget::event(event);
}

}  // namespace zeltara::clinical
