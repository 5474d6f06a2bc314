/*
 * Paints the rows and section headers of the Activity list and supplies their texts for assistive
 * technologies, all from one shared read-only overview. `setOverview` has to come first, as
 * painting and texts read the stored overview and the type info derived from it. A row is laid out
 * from right to left: the value takes its width, a sparkline may follow, and the name and caption
 * are elided into what remains. The "workouts" row is a special case with an icon and a count.
 */
#include "Zeltara/Activity/ActivityRowPainter.hpp"

#include <QPainter>

#include <algorithm>

#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SparklineView.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::activity {
namespace {

constexpr int sideMargin = 12;
QFont valueFont() { return look::tabularDigits(look::font(TextStyle::callout)); }

}  // namespace

// `overview` must not be null, as it is dereferenced right away. The type info is built here once
// per load instead of for each painted row.
void ActivityRowPainter::setOverview(std::shared_ptr<const ActivityOverview> overview) {
    overview_ = std::move(overview);
    info_ = typeInfo(overview_->types);
}

// The pointer refers into the current overview, so it must not be kept across a `setOverview`.
// Null means the type has no latest value.
const RecentValue* ActivityRowPainter::recent(const std::string& key) const {
    const auto found = overview_->recent.find(key);
    return found == overview_->recent.end() ? nullptr : &found->second;
}

int ActivityRowPainter::rowHeight(std::size_t, std::size_t) const {
    // The 12 extra pixels cover the 1-pixel inset at top and bottom, the 1-pixel gap between the
    // two lines and the space around them. Larger fonts in `paintRow` need the same change here,
    // or the lines get clipped or overlap.
    return QFontMetrics(look::font(TextStyle::body)).height() + QFontMetrics(look::font(TextStyle::caption)).height() + 12;
}

void ActivityRowPainter::paintRow(QPainter& painter, const QRect& rect, const ListRowRef& row,
                                  const ListRowState& state) const {
    // The painter's font, pen and render hint are changed below, so each way out, including the
    // early return for workouts, needs its own `restore`.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = rect.adjusted(sideMargin, 1, -sideMargin, -1);
    const QColor primary = ink(state, look::color(SystemColor::text));
    const QColor secondary = ink(state, look::color(SystemColor::secondaryText));
    const QFont nameFont = look::font(TextStyle::body);
    const std::string& key = row.id();

    if (key == "workouts") {
        painter.drawPixmap(QRect(area.left(), area.center().y() - 8, 16, 16), symbols::tinted("figure.walk", 16, primary));
        painter.setFont(nameFont);
        painter.setPen(primary);
        // The 22-pixel offset is the 16-pixel icon plus a gap of 6.
        painter.drawText(area.adjusted(22, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Workouts"));
        painter.setFont(look::tabularDigits(nameFont));
        painter.setPen(secondary);
        painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, qt(Fmt::grouped(std::to_string(overview_->workouts))));
        painter.restore();
        return;
    }

    const RecentValue* entry = recent(key);
    const QString value = entry ? qt(entry->latest) : QStringLiteral("\u2014");
    // The minimum of 60 gives short values a common column, so the sparklines beside them line up
    // from row to row.
    const int valueWidth = std::max(60, QFontMetrics(valueFont()).horizontalAdvance(value));
    // `QRect::right()` is left + width - 1, hence the + 1. In a row 300 wide starting at 0, `area`
    // runs from 12 to 287, and a value 60 wide starts at 228 and ends at 287.
    const QRect valueRect(area.right() - valueWidth + 1, area.top(), valueWidth, area.height());
    painter.setFont(valueFont());
    painter.setPen(secondary);
    painter.drawText(valueRect, Qt::AlignRight | Qt::AlignVCenter, value);
    int right = valueRect.left() - 8;
    // Fewer than three points draw no sparkline, and the name gets the space. Continuing the
    // example, `right` is 220, the sparkline starts at 171 and `right` becomes 163.
    if (entry && entry->spark.size() >= 3) {
        const QRectF spark(right - 50 + 1, area.center().y() - 10, 50, 20);
        paintSparkline(painter, spark, entry->spark, ink(state, look::color(SeriesColor::appleHealth)));
        right = static_cast<int>(spark.left()) - 8;
    }
    // In the example the text is 163 - 4 - 12 = 147 wide. In a very narrow row the difference
    // turns negative, and the clamp makes it 0.
    const QRect text(area.left(), area.top(), std::max(0, right - 4 - area.left()), area.height());
    const QFont captionFont = look::font(TextStyle::caption);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics captionMetrics(captionFont);
    // Centres the name, the 1-pixel gap and the caption as one block. With line heights of 17 and
    // 13 the block is 31 high and starts 15 above the centre.
    const int top = text.center().y() - (nameMetrics.height() + 1 + captionMetrics.height()) / 2;
    painter.setFont(nameFont);
    painter.setPen(primary);
    painter.drawText(QRect(text.left(), top, text.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(qt(displayName(key, info_)), Qt::ElideRight, text.width()));
    painter.setFont(captionFont);
    painter.setPen(secondary);
    painter.drawText(QRect(text.left(), top + nameMetrics.height() + 1, text.width(), captionMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     captionMetrics.elidedText(qt(rowCaption(key, entry, info_)), Qt::ElideRight, text.width()));
    painter.restore();
}

void ActivityRowPainter::paintHeader(QPainter& painter, const QRect& rect, const ListHeaderRef& header,
                                     const ListRowState&) const {
    painter.save();
    painter.fillRect(rect, look::color(SystemColor::barBackground));
    // Drawn after the background, which would otherwise cover it. The title's rectangle ends one
    // pixel higher to stay off this line.
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), look::color(SystemColor::separator));
    QFont title = look::font(TextStyle::callout);
    title.setWeight(QFont::DemiBold);
    painter.setFont(title);
    painter.setPen(look::color(SystemColor::secondaryText));
    painter.drawText(rect.adjusted(sideMargin, 0, -sideMargin, -1), Qt::AlignLeft | Qt::AlignVCenter,
                     qt(header.section.title));
    painter.restore();
}

QString ActivityRowPainter::rowText(const ListRowRef& row) const {
    if (row.id() == "workouts") {
        return QStringLiteral("Workouts, ") + qt(Fmt::grouped(std::to_string(overview_->workouts)));
    }
    // Uses the same `recent` lookup as the painting, so the spoken value matches the one on
    // screen; where the row shows a dash, this says there is no recent data.
    return qt(rowAccessibility(row.id(), recent(row.id()), info_));
}

QString ActivityRowPainter::headerText(const ListHeaderRef& header) const { return qt(header.section.title); }

QString ActivityRowPainter::headerToolTip(const ListHeaderRef& header, QPoint) const {
    // The key has to match this text exactly; other sections return a null string and so have no
    // tooltip.
    if (header.section.key != "Heart & breathing") return {};
    return plainToolTip(QStringLiteral("The same Apple Health values as in Labs & Vitals, shown here next to your activity"));
}

}  // namespace zeltara::activity
