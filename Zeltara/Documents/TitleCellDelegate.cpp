/*
 * Lays out a title cell as a flat list of rectangles with text, colour, font and tooltip, then
 * either draws that list or searches it. Painting and tooltips both run the same layout function
 * on the model's cell and the view's rectangle, so a tooltip's area matches what is drawn as long
 * as both get the same rectangle. The layout keeps no state between calls. An index without a cell
 * falls back to the standard delegate for painting and tooltips.
 */
#include "Zeltara/Documents/TitleCellDelegate.hpp"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "Zeltara/Documents/DocumentTableModel.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara::documents {
namespace {

// The least height of a row in pixels; two lines of text are centred in it.
constexpr int rowHeight = 40;

// The model hands the cell over as an untyped pointer in a QVariant. The cast back is unchecked,
// so the model must store a TitleCell pointer under this role. A variant with no such value gives
// null, which callers test for. The pointer is not owned here.
const TitleCell* cellOf(const QModelIndex& index) {
    return static_cast<const TitleCell*>(index.data(DocumentTableModel::cellRole).value<const void*>());
}

QFont weighted(TextStyle style, QFont::Weight weight) {
    QFont font = look::font(style);
    font.setWeight(weight);
    return font;
}

}  // namespace

// Works inwards from both ends: leading icons move left to the right, the trailing mark moves
// right to the left, and title and second line share what remains. The selection changes colours
// only, never a position, and helpEvent relies on that.
std::vector<TitleCellDelegate::Part> TitleCellDelegate::layout(const TitleCell& cell, const QString& title,
                                                              const QRect& rect, bool selected, const QPalette& palette) {
    using Kind = Part::Kind;
    std::vector<Part> parts;
    const QColor primary = selected ? palette.color(QPalette::HighlightedText) : look::color(SystemColor::text);
    const QColor secondary = selected ? palette.color(QPalette::HighlightedText) : look::color(SystemColor::secondaryText);
    // Marks in colour would be unreadable on the selection: there they take its text colour.
    const auto ink = [&](SystemColor color) { return selected ? primary : look::color(color); };
    const QRect area = rect.adjusted(4, 0, -6, 0);
    int left = area.left();
    const int middle = area.center().y();

    if (cell.mark != TitleCell::Mark::none) {
        // A 14 pixel icon, then a step of 22: a slot of 16 and a gap of 6. With no mark the slot
        // is not kept, so the title starts further left.
        parts.push_back({Kind::icon, QRect(left, middle - 7, 14, 14),
                         cell.mark == TitleCell::Mark::email ? QStringLiteral("envelope") : QStringLiteral("paperclip"),
                         secondary, {}, QString::fromStdString(cell.markTooltip)});
        left += 16 + 6;
    }
    if (cell.aboutOther) {
        parts.push_back({Kind::icon, QRect(left + 1, middle - 8, 16, 16), QStringLiteral("person.2.fill"),
                         ink(SystemColor::orange), {},
                         QStringLiteral("Looks like someone else's record \u2014 left out of your data")});
        left += 18 + 6;
    }

    // The trailing mark takes its room first; the texts get the rest.
    int right = area.right();
    // The status chip wins: the "not yours?" text appears only when there is no chip.
    if (cell.statusChip) {
        const QString status = StatusChip::text(*cell.statusChip);
        const QFont font = weighted(TextStyle::caption, QFont::Medium);
        const int width = QFontMetrics(font).horizontalAdvance(status) + 14;
        const int height = QFontMetrics(font).height() + 4;
        const QColor color = ink(StatusChip::color(*cell.statusChip));
        // QRect counts its right edge as inside, hence the + 1: with right at 300 and a width of
        // 60 the chip starts at 241 and its last pixel is 300.
        parts.push_back({Kind::capsule, QRect(right - width + 1, middle - height / 2, width, height), status, color,
                         font, {}});
        right -= width + 6;
    } else if (cell.notYours) {
        const QFont font = weighted(TextStyle::caption2, QFont::DemiBold);
        const QString text = QStringLiteral("not yours?");
        const int width = QFontMetrics(font).horizontalAdvance(text);
        parts.push_back({Kind::text, QRect(right - width + 1, area.top(), width, area.height()), text,
                         ink(SystemColor::orange), font, {}});
        right -= width + 6;
    }

    const QFont titleFont = look::font(TextStyle::body);
    const int titleHeight = QFontMetrics(titleFont).height();
    const QFont caption = look::font(TextStyle::caption);
    const int captionHeight = QFontMetrics(caption).height();
    // Centres both lines as one block with a pixel between them. With heights of 17 and 13 the
    // block is 31, so it starts 15 above the middle.
    const int top = middle - (titleHeight + 1 + captionHeight) / 2;
    parts.push_back({Kind::text, QRect(left, top, std::max(0, right - left), titleHeight),
                     QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, std::max(0, right - left)),
                     cell.dimmed ? secondary : primary, titleFont, {}});

    int x = left;
    const int lineTop = top + titleHeight + 1;
    // Reads x when called, so each part added to the second line shrinks the answer for the next;
    // never below zero.
    auto room = [&] { return std::max(0, right - x); };
    auto addText = [&](const QString& text, const QFont& font, const QColor& color, const QString& tooltip, bool elide) {
        const QFontMetrics metrics(font);
        const QString shown = elide ? metrics.elidedText(text, Qt::ElideRight, room()) : text;
        // Text that isn't elided, such as the language code, is cut to the room left. When no
        // width remains the part is left out and x stays put.
        const int width = std::min(metrics.horizontalAdvance(shown), room());
        if (width <= 0) return;
        parts.push_back({Kind::text, QRect(x, lineTop, width, captionHeight), shown, color, font, tooltip});
        x += width + 4;
    };
    if (cell.languageCode) {
        addText(QString::fromStdString(*cell.languageCode), weighted(TextStyle::caption2, QFont::DemiBold), secondary,
                QString::fromStdString(cell.languageName), false);
    }
    // The badge and the tags are measured first so that the description leaves them room.
    int trailing = 0;
    const QFont badgeFont = look::font(TextStyle::caption2);
    if (cell.conversationBadge) {
        trailing += QFontMetrics(badgeFont).horizontalAdvance(QString::fromStdString(*cell.conversationBadge)) + 10 + 4;
    }
    // Each tag must be measured in the font it is drawn with, or the reserve is wrong. The gap
    // after the last tag makes up for the one after the description: with 200 of room and tags of
    // 30 and 40, 78 is reserved, the description gets at most 122, and the last tag ends exactly
    // at 200.
    for (const std::string& tag : cell.tags) trailing += QFontMetrics(caption).horizontalAdvance(QString::fromStdString(tag)) + 4;
    // The description keeps at least 40 even when badge and tags want everything; they then shrink
    // or drop out. The min with room() below takes the floor back on a very narrow line: with 25
    // left it gets 25, not 40.
    const int descriptionRoom = std::max(40, room() - trailing);
    {
        const QFontMetrics metrics(caption);
        const QString shown = metrics.elidedText(QString::fromStdString(cell.description), Qt::ElideRight,
                                                 std::min(descriptionRoom, room()));
        const int width = metrics.horizontalAdvance(shown);
        if (width > 0) {
            parts.push_back({Kind::text, QRect(x, lineTop, width, captionHeight), shown, secondary, caption,
                             QString::fromStdString(cell.descriptionTooltip)});
            x += width + 4;
        }
    }
    if (cell.conversationBadge) {
        const QString badge = QString::fromStdString(*cell.conversationBadge);
        const int width = QFontMetrics(badgeFont).horizontalAdvance(badge) + 10;
        const int height = QFontMetrics(badgeFont).height() + 2;
        // A badge is drawn whole or not at all. When it is skipped x doesn't move, so the tags may
        // use its place.
        if (width <= room()) {
            parts.push_back({Kind::capsule, QRect(x, lineTop + (captionHeight - height) / 2, width, height), badge,
                             secondary, badgeFont, {}, 0.14f});
            x += width + 4;
        }
    }
    for (const std::string& tag : cell.tags) {
        // Tags elide, so the first one that doesn't fit is shortened, and those after it vanish
        // once the room is used up.
        addText(QString::fromStdString(tag), caption, ink(SystemColor::teal), {}, true);
    }
    return parts;
}

void TitleCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const TitleCell* cell = cellOf(index);
    if (!cell) return QStyledItemDelegate::paint(painter, option, index);
    // The style draws its background and selection from a copy whose text is cleared; with the
    // text left in, the title would be drawn a second time beneath the parts. Without a widget
    // there is no style to ask, and only the parts are drawn.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    QStyle* style = option.widget ? option.widget->style() : nullptr;
    if (style) style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    const bool selected = option.state & QStyle::State_Selected;
    // Pen, brush, font and render hint all change below; the restore at the end gives the view its
    // painter back as it was.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    for (const Part& part : layout(*cell, index.data(Qt::DisplayRole).toString(), option.rect, selected, option.palette)) {
        switch (part.kind) {
            case Part::Kind::icon:
                painter->drawPixmap(part.rect, symbols::tinted(part.text.toStdString(), part.rect.width(), part.color));
                break;
            case Part::Kind::text:
                painter->setFont(part.font);
                painter->setPen(part.color);
                painter->drawText(part.rect, Qt::AlignLeft | Qt::AlignVCenter, part.text);
                break;
            case Part::Kind::capsule: {
                // The capsule is the text's own colour made faint, so on a selected row it turns
                // into a pale form of the highlighted text colour. A radius of half the height
                // makes the ends round.
                QColor fill = part.color;
                fill.setAlphaF(part.fill);
                painter->setPen(Qt::NoPen);
                painter->setBrush(fill);
                painter->drawRoundedRect(QRectF(part.rect), part.rect.height() / 2.0, part.rect.height() / 2.0);
                painter->setFont(part.font);
                painter->setPen(part.color);
                painter->drawText(part.rect, Qt::AlignCenter, part.text);
                break;
            }
        }
    }
    painter->restore();
}

QSize TitleCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Raises the standard height to the minimum but never lowers it, so a large font can still
    // make the row taller.
    size.setHeight(std::max(size.height(), rowHeight));
    return size;
}

bool TitleCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    const TitleCell* cell = cellOf(index);
    if (!cell || event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The layout is worked out afresh for each tooltip request. Passing false for the selection is
    // harmless, as only rectangles and tooltips are read here. Parts without a tooltip are passed
    // over, and the first match wins.
    for (const Part& part : layout(*cell, index.data(Qt::DisplayRole).toString(), option.rect, false, option.palette)) {
        if (!part.tooltip.isEmpty() && part.rect.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), part.tooltip, view);
            return true;
        }
    }
    // Between parts, a tooltip still showing from a neighbour has to go. Returning true keeps the
    // view from treating the event as unhandled.
    QToolTip::hideText();
    event->ignore();
    return true;
}

}  // namespace zeltara::documents
