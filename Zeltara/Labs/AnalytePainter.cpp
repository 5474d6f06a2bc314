/*
 * Paints analyte rows and category headers straight onto the list's painter, and answers tool tip
 * and accessibility queries about the same places. setAnalytes has to supply the snapshot before a
 * row id resolves: byName_ maps the id to an element of the shared vector, and an unknown id
 * paints nothing. geometry() divides a row from the right edge inwards; paintRow and heartRect
 * both start from it and repeat the same line arithmetic, so a change in one belongs in the other
 * too. For headers, flagBadgeRect serves both the painting and the hover test.
 */
#include "Zeltara/Labs/AnalytePainter.hpp"

#include <QPainter>

#include <algorithm>

#include "Zeltara/Labs/AnalyteRowTexts.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SparklineView.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::labs {
namespace {

constexpr int sideMargin = 12;
constexpr int sparkWidth = 54;
constexpr int sparkHeight = 20;
// A floor for the value column: rows whose results are narrower than this share one left edge for
// the value and therefore for the sparkline.
constexpr int valueMinimum = 64;
constexpr int heartSize = 10;

// The parts of a row, left to right, in the row's own coordinates.
struct RowGeometry {
    QRect text;   // the two lines
    QRect spark;  // empty without a sparkline
    QRect value;
};

// Tabular digits have equal widths, so numbers stacked in the right-aligned column line up.
QFont valueFont() { return look::tabularDigits(look::font(TextStyle::callout)); }

// The width the two lines take whole: the name with its flag, the results line with its heart.
int textWidthWanted(const Analyte& analyte) {
    // The badge is measured under the same condition and with the same 5 point gap that paintRow
    // uses; if the two differed, the sparkline would give way too early or too late.
    const QSize badge = isFlaggedWord(analyte.latestFlag) ? compactFlagBadgeSize(analyte.latestFlag) : QSize();
    const int name = look::textWidth(look::font(TextStyle::body), qt(analyte.name)) + (badge.isEmpty() ? 0 : badge.width() + 5);
    const int line = look::textWidth(look::font(TextStyle::caption), qt(countLine(analyte))) +
                     (analyte.hasHealth ? heartSize + 5 : 0);
    return std::max(name, line);
}

// Works from right to left: value, sparkline, then whatever is left for the text. QRect's right
// edge is inclusive (left + width - 1), hence the + 1 terms. In a 300 wide row at x 0 the area
// spans 12 to 287; a value of the minimum width spans 224 to 287, and without a sparkline the text
// is 218 - 4 - 12 + 1 = 203 wide.
RowGeometry geometry(const Analyte& analyte, const QRect& rect) {
    const QRect area = rect.adjusted(sideMargin, 4, -sideMargin, -4);
    RowGeometry g;
    const int valueWidth = std::max(valueMinimum, look::textWidth(valueFont(), qt(analyte.latestText)));
    g.value = QRect(area.right() - valueWidth + 1, area.top(), valueWidth, area.height());
    int right = g.value.left() - 6;
    // The sparkline gives way where the name or the results line would be cut beside it: the
    // chart beside the list shows the same.
    const int withSpark = right - sparkWidth - 6 - 4 - area.left() + 1;
    // With the same 300 wide row withSpark is 218 - 54 - 6 - 4 - 12 + 1 = 143, so a sparkline at x
    // 165 to 218 appears only when the two lines want no more than 143.
    if (showsSparkline(analyte) && withSpark >= textWidthWanted(analyte)) {
        g.spark = QRect(right - sparkWidth + 1, area.center().y() - sparkHeight / 2, sparkWidth, sparkHeight);
        right = g.spark.left() - 6;
    }
    // A flexible space of at least 4 points before the sparkline and the value.
    g.text = QRect(area.left(), area.top(), std::max(0, right - 4 - area.left() + 1), area.height());
    return g;
}

}  // namespace

void AnalytePainter::setAnalytes(std::shared_ptr<const std::vector<Analyte>> analytes) {
    // The new vector is stored first, and both maps are then emptied: byName_ points into the
    // previous vector, and sparks_ holds lines drawn from its values. A null snapshot leaves both
    // empty, so lookups find nothing.
    analytes_ = std::move(analytes);
    byName_.clear();
    sparks_.clear();
    if (!analytes_) return;
    // emplace keeps the first entry, so of two analytes with one name the earlier is the one
    // found.
    for (const Analyte& analyte : *analytes_) byName_.emplace(analyte.name, &analyte);
}

void AnalytePainter::setSections(const std::vector<CategorySection>& sections) {
    // Counts from the previous sections are dropped, so that a section no longer shown does not
    // keep a badge.
    flagged_.clear();
    for (const CategorySection& section : sections) flagged_[std::string(section.category.id())] = section.flagged;
}

const Analyte* AnalytePainter::analyte(const std::string& id) const {
    const auto found = byName_.find(id);
    return found == byName_.end() ? nullptr : found->second;
}

int AnalytePainter::rowHeight(std::size_t, std::size_t) const {
    // The 14 points are the 4 point margins above and below that geometry() takes off, plus 6 to
    // spare. The height depends on the fonts alone, which is why the section and row go unused.
    return QFontMetrics(look::font(TextStyle::body)).height() + QFontMetrics(look::font(TextStyle::caption)).height() + 14;
}

void AnalytePainter::paintRow(QPainter& painter, const QRect& rect, const ListRowRef& row,
                              const ListRowState& state) const {
    const Analyte* analyte = this->analyte(row.id());
    if (!analyte) return;
    // Font, pen and render hint are changed below; the restore at the end hands the painter back
    // as it came.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const RowGeometry g = geometry(*analyte, rect);
    const QColor primary = ink(state, look::color(SystemColor::text));
    const QColor secondary = ink(state, look::color(SystemColor::secondaryText));

    painter.setFont(valueFont());
    painter.setPen(secondary);
    painter.drawText(g.value, Qt::AlignRight | Qt::AlignVCenter,
                     QFontMetrics(valueFont()).elidedText(qt(analyte->latestText), Qt::ElideRight, g.value.width()));
    if (!g.spark.isEmpty()) {
        paintSpark(painter, g.spark, *analyte, ink(state, look::color(sparklineColor(*analyte))));
    }

    const QFont nameFont = look::font(TextStyle::body);
    const QFont captionFont = look::font(TextStyle::caption);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics captionMetrics(captionFont);
    // Centres the block of two lines in the text column. heartRect repeats this formula, and the
    // heart is hit where it is drawn only while both agree.
    const int top = g.text.center().y() - (nameMetrics.height() + captionMetrics.height()) / 2 + 1;

    const QSize badge = isFlaggedWord(analyte->latestFlag) ? compactFlagBadgeSize(analyte->latestFlag) : QSize();
    // The badge's width is set aside before the name is elided, so a long name loses letters
    // rather than pushing the badge out of the column.
    const int nameRoom = std::max(0, g.text.width() - (badge.isEmpty() ? 0 : badge.width() + 5));
    const QString name = nameMetrics.elidedText(qt(analyte->name), Qt::ElideRight, nameRoom);
    painter.setFont(nameFont);
    painter.setPen(primary);
    painter.drawText(QRect(g.text.left(), top, nameRoom, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (!badge.isEmpty()) {
        // The badge follows the name as drawn, after eliding, and not the right edge of the
        // column.
        const int x = g.text.left() + nameMetrics.horizontalAdvance(name) + 5;
        paintCompactFlagBadge(painter, QRect(QPoint(x, top + (nameMetrics.height() - badge.height()) / 2), badge),
                              analyte->latestFlag, ink(state, look::color(SeriesColor::flagged)));
    }

    const int lineTop = top + nameMetrics.height();
    const int heartRoom = analyte->hasHealth ? heartSize + 5 : 0;
    const QString line = captionMetrics.elidedText(qt(countLine(*analyte)), Qt::ElideRight,
                                                   std::max(0, g.text.width() - heartRoom));
    painter.setFont(captionFont);
    painter.setPen(secondary);
    painter.drawText(QRect(g.text.left(), lineTop, g.text.width(), captionMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, line);
    if (analyte->hasHealth) {
        // heartRect answers relative to the row's corner and assumes a row of rowHeight, so the
        // rectangle is moved to where this row is painted.
        const QRect heart = heartRect(*analyte, rect.width()).translated(rect.topLeft());
        painter.drawPixmap(heart, symbols::tinted("heart.fill", heartSize, ink(state, look::color(SeriesColor::appleHealth))));
    }
    painter.restore();
}

void AnalytePainter::paintSpark(QPainter& painter, const QRect& rect, const Analyte& analyte, const QColor& color) const {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Colour and pixel ratio belong to the key because both are baked into the pixmap. The size
    // does not, since geometry() gives sparklines one fixed size.
    const std::string key = analyte.name + '|' + std::to_string(color.rgba()) + '|' + std::to_string(ratio);
    auto found = sparks_.find(key);
    if (found == sparks_.end()) {
        // The pixmap is allocated in device pixels, 108 by 40 at a ratio of 2. Setting the ratio
        // before the painter opens lets the drawing below use logical points, 54 by 20.
        QPixmap pixmap(rect.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter onPixmap(&pixmap);
        paintSparkline(onPixmap, QRectF(QPointF(0, 0), QSizeF(rect.size())), analyte.spark, color);
        // The painter has to let go of the pixmap before it is moved into the cache.
        onPixmap.end();
        found = sparks_.emplace(key, std::move(pixmap)).first;
    }
    painter.drawPixmap(rect.topLeft(), found->second);
}

QRect AnalytePainter::heartRect(const Analyte& analyte, int width) const {
    if (!analyte.hasHealth) return {};
    const QRect rect(0, 0, width, rowHeight(0, 0));
    const RowGeometry g = geometry(analyte, rect);
    const QFontMetrics nameMetrics(look::font(TextStyle::body));
    const QFontMetrics captionMetrics(look::font(TextStyle::caption));
    const int top = g.text.center().y() - (nameMetrics.height() + captionMetrics.height()) / 2 + 1;
    const int lineTop = top + nameMetrics.height();
    const QString line = captionMetrics.elidedText(qt(countLine(analyte)), Qt::ElideRight,
                                                   std::max(0, g.text.width() - heartSize - 5));
    // The heart follows the elided results line. The room kept for it above is its size plus the 5
    // point gap, so it stays inside the text column.
    const int x = g.text.left() + captionMetrics.horizontalAdvance(line) + 5;
    return {x, lineTop + (captionMetrics.height() - heartSize) / 2, heartSize, heartSize};
}

void AnalytePainter::paintHeader(QPainter& painter, const QRect& rect, const ListHeaderRef& header,
                                 const ListRowState& state) const {
    painter.save();
    painter.fillRect(rect, look::color(SystemColor::barBackground));
    if (state.hovered) painter.fillRect(rect, look::color(SystemColor::text, 0.04));
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), look::color(SystemColor::separator));

    // Leaves the lowest pixel row to the separator painted above.
    const QRect area = rect.adjusted(10, 0, -sideMargin, -1);
    const QColor secondary = look::color(SystemColor::secondaryText);
    int left = area.left();
    painter.drawPixmap(QRect(left, area.center().y() - 6, 12, 12),
                       symbols::tinted(header.folded ? "chevron.right" : "chevron.down", 12, secondary));
    left += 18;
    // A key that names no category gets the icon of the other category.
    const auto category = LabCategory::fromRawValue(header.section.key).value_or(LabCategory::other);
    painter.drawPixmap(QRect(left, area.center().y() - 7, 14, 14),
                       symbols::tinted(category.icon(), 14, look::color(SystemColor::accent)));
    left += 20;

    const QFont countFont = look::tabularDigits(look::font(TextStyle::caption));
    const QString number = QString::number(header.section.rowIds.size());
    const int numberWidth = QFontMetrics(countFont).horizontalAdvance(number);
    painter.setFont(countFont);
    painter.setPen(secondary);
    painter.drawText(QRect(area.right() - numberWidth + 1, area.top(), numberWidth, area.height()),
                     Qt::AlignRight | Qt::AlignVCenter, number);
    // From here the title's right limit moves left past the count and, if there is one, the badge;
    // the title takes what remains and is elided to it.
    int right = area.right() - numberWidth - 6;
    const QRect badge = flagBadgeRect(header.section, rect.width()).translated(rect.topLeft());
    if (!badge.isEmpty()) {
        paintCompactFlagBadge(painter, badge, std::optional<std::string>("abnormal"), look::color(SeriesColor::flagged));
        right -= badge.width() + 6;
    }

    QFont title = look::font(TextStyle::callout);
    title.setWeight(QFont::DemiBold);
    painter.setFont(title);
    painter.setPen(look::color(SystemColor::text));
    const int room = std::max(0, right - left);
    painter.drawText(QRect(left, area.top(), room, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(title).elidedText(qt(header.section.title), Qt::ElideRight, room));
    painter.restore();
}

QRect AnalytePainter::flagBadgeRect(const ListSection& section, int width) const {
    const auto flagged = flagged_.find(section.key);
    // A section without an entry and one with a zero count both give an empty rectangle, which the
    // callers take as no badge.
    if (flagged == flagged_.end() || flagged->second == 0) return {};
    // The header's layout from the right: the margin, the row count, then the badge.
    const QRect area = QRect(0, 0, width, headerHeight()).adjusted(10, 0, -sideMargin, -1);
    const QFont countFont = look::tabularDigits(look::font(TextStyle::caption));
    const int numberWidth = QFontMetrics(countFont).horizontalAdvance(QString::number(section.rowIds.size()));
    // Must match the limit paintHeader computes for the title. At width 300 with a count 14 wide,
    // the area ends at 287 and the badge at 287 - 14 - 6 = 267.
    const int right = area.right() - numberWidth - 6;
    const QSize badge = compactFlagBadgeSize(std::optional<std::string>("abnormal"));
    return QRect(QPoint(right - badge.width() + 1, area.center().y() - badge.height() / 2), badge);
}

bool AnalytePainter::setRowWidth(int width) {
    // Kept for headerToolTip, which is given a position but no width.
    width_ = width;
    return false;  // rows keep their height at every width
}

QString AnalytePainter::headerToolTip(const ListHeaderRef& header, QPoint position) const {
    if (!flagBadgeRect(header.section, width_).contains(position)) return {};
    // at() finds the key here: without an entry the rectangle above is empty, contains no point,
    // and the function has already returned.
    return qt(flaggedHelp(flagged_.at(header.section.key)));
}

QString AnalytePainter::rowText(const ListRowRef& row) const {
    const Analyte* analyte = this->analyte(row.id());
    return analyte ? qt(rowAccessibilityLabel(*analyte)) : qt(row.id());
}

QString AnalytePainter::headerText(const ListHeaderRef& header) const {
    const auto category = LabCategory::fromRawValue(header.section.key).value_or(LabCategory::other);
    CategorySection section{category, {}, header.folded, 0};
    // Only the number of rows is carried over; the rows themselves are default ones.
    section.rows.resize(header.section.rowIds.size());
    return qt(headerAccessibilityLabel(section));
}

QString AnalytePainter::toolTip(const ListRowRef& row, QPoint position) const {
    const Analyte* analyte = this->analyte(row.id());
    if (!analyte || !analyte->hasHealth) return {};
    // The row's width is not known here; the heart sits in the text column, which starts at the margin.
    const QRect heart = heartRect(*analyte, 10000);
    // Two extra points on each side make the small heart easier to hit.
    const bool overHeart = heart.adjusted(-2, -2, 2, 2).contains(position);
    return overHeart ? plainToolTip(QStringLiteral("Includes Apple Health data")) : QString();
}

}  // namespace zeltara::labs
