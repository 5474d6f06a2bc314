#pragma once

// Draws the rows and category headers of the Labs & Vitals list (rows are many, so they are
// painted, not widgets). It holds the analytes of the current snapshot and the sections shown;
// the screen hands both over as they change. Main thread only.

#include <QPixmap>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Zeltara/Labs/LabsList.hpp"
#include "Zeltara/Measurements/Analyte.hpp"
#include "Zeltara/Views/SectionedListPainter.hpp"

namespace zeltara::labs {

class AnalytePainter final : public SectionedListPainter {
public:
    // The analytes the rows name; kept alive by the painter.
    void setAnalytes(std::shared_ptr<const std::vector<Analyte>> analytes);
    // The number of flagged rows of each shown section, by section key.
    void setSections(const std::vector<CategorySection>& sections);

    const Analyte* analyte(const std::string& id) const;

    int headerHeight() const override { return 30; }
    int rowHeight(std::size_t section, std::size_t row) const override;
    void paintRow(QPainter& painter, const QRect& rect, const ListRowRef& row, const ListRowState& state) const override;
    void paintHeader(QPainter& painter, const QRect& rect, const ListHeaderRef& header,
                     const ListRowState& state) const override;
    QString rowText(const ListRowRef& row) const override;
    QString headerText(const ListHeaderRef& header) const override;
    QString toolTip(const ListRowRef& row, QPoint position) const override;
    // Over a header's flag badge: how many of its rows are flagged.
    QString headerToolTip(const ListHeaderRef& header, QPoint position) const override;
    bool setRowWidth(int width) override;
    // Where a header's flag badge sits, relative to its top left corner, for a header `width`
    // wide; empty when none of the section's rows is flagged.
    QRect flagBadgeRect(const ListSection& section, int width) const;

    // Where the Apple Health heart of a row sits, relative to the row's top left corner, for a
    // row `width` wide; empty when the row has none.
    QRect heartRect(const Analyte& analyte, int width) const;

private:
    std::shared_ptr<const std::vector<Analyte>> analytes_;
    std::unordered_map<std::string, const Analyte*> byName_;
    std::map<std::string, std::size_t> flagged_;
    int width_ = 0;
    // Each row's sparkline drawn once, by name, colour and pixel ratio: a keystroke redraws every
    // row in view and the lines are the costliest part. Emptied with each new snapshot.
    mutable std::unordered_map<std::string, QPixmap> sparks_;

    void paintSpark(QPainter& painter, const QRect& rect, const Analyte& analyte, const QColor& color) const;
};

}  // namespace zeltara::labs
