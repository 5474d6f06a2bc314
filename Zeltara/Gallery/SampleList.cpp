/*
 * Builds a fixed list of results in sections and a painter that draws one result per row. The list
 * holds the same rows twice in the same order: as ids for the sectioned list, and as full values
 * for the painter. The painter looks a row up by section and row position alone, so the list
 * widget must be given the sections of the very list the painter holds. That list is shared and
 * constant, so several painters can draw from one.
 */
#include "Zeltara/Gallery/SampleList.hpp"

#include <QPainter>
#include <QPainterPath>

#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Views/BadgeRules.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SparklineGeometry.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::samples {
namespace {

// Holds nothing but the shared list, so drawing depends on the row and its state alone.
class ResultPainter final : public SectionedListPainter {
public:
    explicit ResultPainter(std::shared_ptr<const SampleList> list) : list_(std::move(list)) {}

    int headerHeight() const override { return 30; }
    int rowHeight(std::size_t, std::size_t) const override { return 46; }

    // Fills the row from the right: value, then sparkline, each moving right to the left. Name and
    // second line come last and take what is left.
    void paintRow(QPainter& painter, const QRect& rect, const ListRowRef& row,
                  const ListRowState& state) const override {
        // The positions aren't checked; they must come from the sections built together with these
        // rows.
        const SampleResult& result = list_->rows[row.sectionIndex][row.row];
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect area = rect.adjusted(14, 5, -14, -5);
        const QColor primary = ink(state, look::color(SystemColor::text));
        const QColor secondary = ink(state, look::color(SystemColor::secondaryText));

        // The latest value, right-aligned in a box at least 64 wide, with equal-width digits.
        const QFont valueFont = look::tabularDigits(look::font(TextStyle::callout));
        const QString value = qt(result.latest);
        // Values up to 64 wide share one box width, so the sparklines beside them line up; a wider
        // value pushes its own sparkline left.
        const int valueWidth = std::max(64, QFontMetrics(valueFont).horizontalAdvance(value));
        painter.setFont(valueFont);
        painter.setPen(secondary);
        painter.drawText(QRect(area.right() - valueWidth + 1, area.top(), valueWidth, area.height()),
                         Qt::AlignRight | Qt::AlignVCenter, value);
        int right = area.right() - valueWidth - 8;

        // Fewer than three points draw no line, and the name gets the space instead: a sparkline
        // costs it 61 pixels, 54 less one for the inclusive edge, plus a gap of 8. Insulin and
        // Protein have no points and take this path.
        if (result.spark.size() >= 3) {
            const QRect spark(right - 54 + 1, area.center().y() - 10, 54, 20);
            QPainterPath path;
            const auto points = sparkline::points(result.spark, spark.width(), spark.height());
            for (std::size_t i = 0; i < points.size(); ++i) {
                // The points are computed for a box of the sparkline's size and moved here to its
                // place in the row.
                const QPointF at(spark.left() + points[i].x, spark.top() + points[i].y);
                if (i == 0)
                    path.moveTo(at);
                else
                    path.lineTo(at);
            }
            painter.setPen(
                QPen(ink(state, look::color(result.health ? SeriesColor::appleHealth : SeriesColor::documents)), 1.5));
            painter.drawPath(path);
            right = spark.left() - 8;
        }

        const QFont nameFont = look::font(TextStyle::body);
        const QFont caption = look::font(TextStyle::caption);
        const int nameHeight = QFontMetrics(nameFont).height();
        // Centres the name and the line below it as one block, as tall as both fonts together.
        const int top = area.center().y() - (nameHeight + QFontMetrics(caption).height()) / 2;
        painter.setFont(nameFont);
        painter.setPen(primary);
        const QString name =
            QFontMetrics(nameFont).elidedText(qt(result.name), Qt::ElideRight, std::max(0, right - area.left()));
        painter.drawText(QRect(area.left(), top, right - area.left(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         name);
        // A result without a flag gives no badge here.
        if (const auto badge = flagBadge(result.flag)) {
            // The compact flag badge: its glyph on a capsule of the flag colour.
            const int x = area.left() + QFontMetrics(nameFont).horizontalAdvance(name) + 6;
            const QRect capsule(x, top + (nameHeight - 14) / 2, 16, 14);
            const QColor flagged = ink(state, look::color(SeriesColor::flagged));
            QColor fill = flagged;
            // A selected row gets a stronger fill, 0.25 against 0.14.
            fill.setAlphaF(state.selected ? 0.25f : 0.14f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(capsule), 7, 7);
            QFont glyph = look::font(TextStyle::caption2);
            glyph.setBold(true);
            painter.setFont(glyph);
            painter.setPen(flagged);
            painter.drawText(capsule, Qt::AlignCenter, qt(badge->glyph));
        }

        // Only a count of exactly 1 takes the singular, as Insulin shows: "1 result", then the dot
        // and "2 Mar 2022".
        const QString line = qt(Fmt::grouped(std::to_string(result.count))) +
                             (result.count == 1 ? QStringLiteral(" result") : QStringLiteral(" results")) +
                             QStringLiteral(" \u00B7 ") + qt(result.last);
        painter.setFont(caption);
        painter.setPen(secondary);
        const QRect lineRect(area.left(), top + nameHeight, right - area.left(), QFontMetrics(caption).height());
        painter.drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter, line);
        if (result.health) {
            // The heart follows the text's measured width, so it moves with the length of count
            // and date.
            const int x = area.left() + QFontMetrics(caption).horizontalAdvance(line) + 5;
            painter.drawPixmap(QRect(x, lineRect.center().y() - 5, 11, 11),
                               symbols::tinted("heart", 11, ink(state, look::color(SeriesColor::appleHealth))));
        }
    }

    // The row as one plain sentence, for example "LDL, latest 3.4 mmol/L on 20 Nov 2026". Count
    // and flag are left out.
    QString rowText(const ListRowRef& row) const override {
        const SampleResult& result = list_->rows[row.sectionIndex][row.row];
        return qt(result.name + ", latest " + result.latest + " on " + result.last);
    }

private:
    std::shared_ptr<const SampleList> list_;
};

}  // namespace

SampleList resultList() {
    SampleList list;
    // Adds one section to both halves of the list, which keeps their positions equal. The title is
    // also the section's key, and each name is its row's id, so names must stay unique across the
    // sections for a lookup by id to be clear. The ids are copied before the rows are moved away.
    auto section = [&](const char* title, std::vector<SampleResult> rows) {
        ListSection data{title, title, {}};
        for (const SampleResult& row : rows) data.rowIds.push_back(row.name);
        list.sections.push_back(std::move(data));
        list.rows.push_back(std::move(rows));
    };
    // The rows cover the painter's cases: with and without a flag, one result and many, health
    // data, and an empty sparkline. The gallery looks up some names and section titles literally,
    // such as "LDL", "HDL" and "Urine", so renaming one here means changing it there too.
    section("Diabetes",
            {{"HbA1c", 11, "20 Nov 2026", "high", false, {5.4, 5.6, 5.9, 6.1, 6.0, 6.3}, "6.3 %"},
             {"Glucose", 1234, "18 Nov 2026", std::nullopt, true, {5.1, 5.8, 5.2, 6.4, 5.5, 5.9, 5.3}, "5.9 mmol/L"},
             {"Insulin", 1, "2 Mar 2022", std::nullopt, false, {}, "8.1 mIU/L"}});
    section("Lipids", {{"Cholesterol", 10, "20 Nov 2026", std::nullopt, false, {5.9, 5.6, 5.4, 5.2, 5.0}, "5.0 mmol/L"},
                       {"LDL", 10, "20 Nov 2026", "high", false, {3.9, 3.7, 3.5, 3.6, 3.4}, "3.4 mmol/L"},
                       {"HDL", 10, "20 Nov 2026", std::nullopt, false, {1.1, 1.2, 1.2, 1.3, 1.4}, "1.4 mmol/L"},
                       {"Triglycerides", 9, "20 Nov 2026", "low", false, {1.8, 1.6, 1.1, 0.9, 0.4}, "0.4 mmol/L"}});
    section("Kidney & electrolytes",
            {{"Creatinine", 10, "20 Nov 2026", std::nullopt, false, {81, 84, 79, 88, 90}, "90 µmol/L"},
             {"eGFR", 8, "20 Nov 2026", std::nullopt, false, {98, 95, 96, 91, 88}, "88 mL/min"},
             {"Potassium", 10, "20 Nov 2026", std::nullopt, false, {4.1, 4.4, 4.2, 4.0, 4.3}, "4.3 mmol/L"},
             {"Sodium", 10, "20 Nov 2026", std::nullopt, false, {140, 139, 141, 142, 140}, "140 mmol/L"}});
    section("Vitals",
            {{"Blood pressure", 412, "19 Nov 2026", std::nullopt, true, {128, 131, 125, 122, 127, 124}, "124/79 mmHg"},
             {"Heart rate", 20711, "20 Nov 2026", std::nullopt, true, {64, 71, 60, 75, 66, 62, 68}, "62 bpm"},
             {"Temperature", 3, "4 Jan 2025", std::nullopt, false, {36.6, 37.9, 36.8}, "36.8 °C"}});
    section("Urine", {{"pH", 6, "20 Nov 2026", std::nullopt, false, {6, 5.5, 6.5, 6}, "6.0"},
                      {"Protein", 6, "20 Nov 2026", "abnormal", false, {}, "trace"}});
    return list;
}

// The painter shares ownership, so the list lives at least as long as the painter does.
std::unique_ptr<SectionedListPainter> resultPainter(std::shared_ptr<const SampleList> list) {
    return std::make_unique<ResultPainter>(std::move(list));
}

}  // namespace zeltara::samples
