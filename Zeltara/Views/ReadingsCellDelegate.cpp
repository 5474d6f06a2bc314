/*
 * Paints a cell in layers: the style draws background and selection without text, then the marker,
 * text, time, badge and "+n" are drawn on top. What to draw comes from the model's roles, and the
 * rectangle left for the text shrinks as the marker and "+n" claim their space. paint takes the
 * place of "+n" from moreLinksRect, the same function that reports it to callers.
 */
#include "Zeltara/Views/ReadingsCellDelegate.hpp"

#include <QPainter>

#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Views/BadgeRules.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/ReadingsTableModel.hpp"
#include "Zeltara/Views/TabularDigits.hpp"

namespace zeltara {
namespace {

// Dates, values, extremes and counts line up in columns: their digits are all one width.
bool numeric(const QModelIndex& index) {
    // An index whose model is not a ReadingsTableModel itself, such as one from a proxy, counts as
    // not numeric.
    const auto* model = dynamic_cast<const ReadingsTableModel*>(index.model());
    if (!model) return false;
    switch (model->columnKey(index.column())) {
        case readings::Column::date:
        case readings::Column::value:
        case readings::Column::low:
        case readings::Column::high:
        case readings::Column::count: return true;
        case readings::Column::context:
        case readings::Column::source: return false;
    }
    return false;
}

// Counts the links beyond the first: 3 links give "+2". One link, none, or no data for the role
// (toInt then gives 0) gives an empty string.
QString moreText(const QModelIndex& index) {
    const int links = index.data(ReadingsTableModel::linksRole).toInt();
    return links >= 2 ? QStringLiteral("+") + QString::number(links - 1) : QString();
}

}  // namespace

QRect ReadingsCellDelegate::moreLinksRect(const QStyleOptionViewItem& option, const QModelIndex& index) {
    const QString more = moreText(index);
    if (more.isEmpty()) return {};
    // The extra 10 leaves 5 on either side once paint centres the text: a "+2" measured as 14
    // takes 24.
    const int w = option.fontMetrics.horizontalAdvance(more) + 10;
    return QRect(option.rect.right() - w, option.rect.top(), w, option.rect.height());
}

void ReadingsCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    if (numeric(index)) {
        // Font and metrics change together, since the text is cut and placed by opt.fontMetrics
        // but drawn in opt.font.
        opt.font = look::tabularDigits(opt.font);
        opt.fontMetrics = QFontMetrics(opt.font);
    }
    const QVariant color = index.data(ReadingsTableModel::colorRole);
    const QVariant flag = index.data(ReadingsTableModel::flagRole);
    const QString more = moreText(index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Background and selection as the style draws them, then the text in its own colour.
    const QString text = opt.text;
    // Left in, the text would be drawn by the style as well and appear twice.
    opt.text.clear();
    opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    painter->setFont(opt.font);
    QRect area = opt.rect.adjusted(6, 0, -6, 0);
    if (color.isValid()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(color.value<QColor>());
        painter->drawEllipse(QRectF(area.left(), area.center().y() - 3, 6, 6));
        // The dot's 6 plus a gap of 5.
        area.setLeft(area.left() + 11);
    }
    // Taken off before the text is cut, so a long one is elided short of the "+n".
    if (!more.isEmpty()) area.setRight(moreLinksRect(opt, index).left());
    const QColor foreground = index.data(Qt::ForegroundRole).value<QColor>();
    painter->setPen((opt.state & QStyle::State_Selected) ? opt.palette.color(QPalette::HighlightedText) : foreground);
    const QString shown = opt.fontMetrics.elidedText(text, Qt::ElideRight, area.width());
    painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft, shown);
    // The time of day after the date, in the secondary colour, 6 points apart.
    if (const QVariant time = index.data(ReadingsTableModel::timeRole); time.isValid()) {
        if (!(opt.state & QStyle::State_Selected)) painter->setPen(look::color(SystemColor::secondaryText));
        painter->drawText(area.adjusted(opt.fontMetrics.horizontalAdvance(shown) + 6, 0, 0, 0),
                          Qt::AlignVCenter | Qt::AlignLeft, time.toString());
    }
    if (const auto badge = flag.isValid() ? flagBadge(flag.toString().toStdString()) : std::nullopt) {
        QFont f = look::font(TextStyle::caption2);
        f.setWeight(QFont::DemiBold);
        const QFontMetrics m(f);
        const QString word = QString::fromStdString(badge->word);
        // The width adds padding 5, glyph 8, gap 2, the word and padding 5, so a word 30 wide
        // makes a pill 50 wide. The word's inset of 15 below is the same 5 + 8 + 2; change them
        // together.
        const QRectF pill(area.left() + opt.fontMetrics.horizontalAdvance(shown) + 5, area.center().y() - m.height() / 2.0 - 2,
                          5 + 8 + 2 + m.horizontalAdvance(word) + 5, m.height() + 4);
        const QColor flagged = look::color(SeriesColor::flagged);
        painter->setPen(Qt::NoPen);
        painter->setBrush(look::color(SeriesColor::flagged, 0.14));
        painter->drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        QFont symbolFont = f;
        symbolFont.setPixelSize(9);
        symbolFont.setBold(true);
        painter->setFont(symbolFont);
        painter->setPen(flagged);
        painter->drawText(QRectF(pill.left() + 5, pill.top(), 8, pill.height()), Qt::AlignCenter,
                          QString::fromStdString(badge->glyph));
        painter->setFont(f);
        painter->drawText(pill.adjusted(15, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, word);
    }
    if (!more.isEmpty()) {
        // The badge may have left its own small font on the painter.
        painter->setFont(opt.font);
        painter->setPen(look::color(SystemColor::secondaryText));
        painter->drawText(moreLinksRect(opt, index), Qt::AlignCenter, more);
    }
    painter->restore();
}

}  // namespace zeltara
