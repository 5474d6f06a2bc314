/*
 * Paints and sizes a checkable capsule button for one timeline category. The owner passes the on
 * state and entry count to setState, which stores them and asks for a new layout and repaint only
 * when one of them differs. sizeHint and paintEvent walk the same sequence of padding, symbol,
 * gap, title, gap and count with the same fonts, so a change to one has to be made in the other.
 */
#include "Zeltara/Timeline/CategoryChip.hpp"

#include <QPainter>

#include "Zeltara/Timeline/TimelineFilters.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara::timeline {
namespace {

constexpr int paddingX = 9;
constexpr int paddingY = 3;
constexpr int gap = 4;

QFont countFont() { return look::tabularDigits(look::font(TextStyle::callout)); }
int symbolSize() { return QFontMetrics(look::font(TextStyle::caption2)).height(); }
QString countText(std::size_t count) { return qt(zelt::numbers::integer(static_cast<std::int64_t>(count))); }

}  // namespace

CategoryChip::CategoryChip(TimelineCategory category, QWidget* parent) : QAbstractButton(parent), category_(category) {
    setCheckable(true);
    setFont(look::font(TextStyle::callout));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // As a button's title: its "&" is text, never a mnemonic (it is painted as written below).
    setText(actionTitle(title(category)));
    // Sets the accessible name at once, so the chip has one before its first real count arrives.
    setState(false, 0);
}

void CategoryChip::setState(bool on, std::size_t count) {
    // Has to be worked out before the two values are overwritten below, or there would be nothing
    // left to compare.
    const bool changed = on != isChecked() || count != count_;
    count_ = count;
    setChecked(on);
    setAccessibleName(qt(chipAccessibleText(category_, count)));
    if (changed) {
        // The count's digits are part of the width: going from 9 to 10 entries needs a new layout
        // as well as a repaint.
        updateGeometry();
        update();
    }
}

QString CategoryChip::shownTitle() const { return qt(title(category_)); }

QSize CategoryChip::sizeHint() const {
    const QFontMetrics metrics(font());
    const int width = paddingX + symbolSize() + gap + metrics.horizontalAdvance(shownTitle()) + gap +
                      QFontMetrics(countFont()).horizontalAdvance(countText(count_)) + paddingX;
    return {width, metrics.height() + 2 * paddingY};
}

void CategoryChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    const QColor tint = look::color(color(category_));
    p.setPen(Qt::NoPen);
    p.setBrush(on ? look::color(color(category_), 0.16) : look::color(SystemColor::secondaryText, 0.08));
    const QRectF capsule = QRectF(rect());
    // A radius of half the height turns both ends into full semicircles.
    p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    int x = paddingX;
    const int size = symbolSize();
    p.drawPixmap(QRect(x, (height() - size) / 2, size, size),
                 symbols::tinted(on ? std::string_view("checkmark") : timeline::icon(category_), size,
                                 on ? tint : look::color(SystemColor::secondaryText)));
    x += size + gap;
    const QFontMetrics metrics(font());
    p.setFont(font());
    p.setPen(look::color(SystemColor::text));
    p.drawText(QRect(x, 0, metrics.horizontalAdvance(shownTitle()), height()), Qt::AlignVCenter | Qt::AlignLeft, shownTitle());
    x += metrics.horizontalAdvance(shownTitle()) + gap;
    p.setFont(countFont());
    p.setPen(look::color(SystemColor::secondaryText));
    // The count gets all the remaining width, right padding included, so a small rounding
    // difference doesn't clip its last digit.
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, countText(count_));
}

}  // namespace zeltara::timeline
