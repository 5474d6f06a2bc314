#pragma once

// Draws the timeline's list: a header per year (the year and its count) and one row per entry
// (day, symbol, title, summary and document line, state chip, chevron, calendar button and the
// extras' chips below). An entry's places (and so its height) are measured once per width, so
// that a filter keystroke lays out thousands of rows, and a paint or a hover places a row,
// without measuring text again. Main thread only.

#include <QRect>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Timeline/TimelineFilters.hpp"
#include "Zeltara/Views/SectionedListPainter.hpp"
#include "ZeltCore/util/Calendar.hpp"

namespace zeltara::timeline {

class TimelineRowPainter final : public SectionedListPainter {
public:
    // The loaded entries (kept by the screen, which outlives the painter's use of them).
    void setEntries(const std::vector<TimelineItem>* items, zelt::Date now);
    // The year groups the list's sections were made from, in the same order.
    void setGroups(std::vector<YearGroup> groups);
    const std::vector<YearGroup>& groups() const { return groups_; }
    // The list's sections for the groups: one per year, its entries' ids as rows.
    static std::vector<ListSection> sections(const std::vector<TimelineItem>& items, const std::vector<YearGroup>& groups);

    // The entry a row of the list shows.
    const TimelineItem* item(std::size_t section, std::size_t row) const;

    // What lies under a point of a row, relative to its top left corner, at the row width.
    struct Hit {
        enum class Kind { main, calendar, extra, none };
        Kind kind = Kind::main;
        std::size_t extra = 0;
    };
    Hit hitAt(std::size_t section, std::size_t row, QPoint position) const;

    int headerHeight() const override;
    int rowHeight(std::size_t section, std::size_t row) const override;
    bool setRowWidth(int width) override;
    void paintRow(QPainter& painter, const QRect& rect, const ListRowRef& row, const ListRowState& state) const override;
    void paintHeader(QPainter& painter, const QRect& rect, const ListHeaderRef& header,
                     const ListRowState& state) const override;
    QString rowText(const ListRowRef& row) const override;
    QString rowHint(const ListRowRef& row) const override;
    QString headerText(const ListHeaderRef& header) const override;
    QString toolTip(const ListRowRef& row, QPoint position) const override;
    // The calendar button, then the extras' chips.
    std::vector<ListRowControl> rowControls(const ListRowRef& row) const override;

private:
    struct Places {
        QRect day, symbol, text, chip, chevron, calendar;
        std::vector<QRect> extras;  // the shown chips, then "+N more" when there is one
        int height = 0;
    };
    // Where everything of an entry goes in a row of the current width whose top left is 0,0.
    Places measurePlaces(const TimelineItem& item) const;
    // The places of the entry a row shows, measured on first use at the current width.
    const Places* places(std::size_t section, std::size_t row) const;
    int summaryHeight(const QString& summary, int width) const;

    const std::vector<TimelineItem>* items_ = nullptr;
    std::vector<YearGroup> groups_;
    zelt::Date now_{};
    std::string today_;
    int width_ = 0;
    mutable std::vector<std::optional<Places>> places_;  // by entry position; empty until measured
};

}  // namespace zeltara::timeline
