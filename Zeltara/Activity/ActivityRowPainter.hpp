#pragma once

// Draws the rows of the Activity list: a type's name over "latest …" or "until …", its sparkline
// and latest value; the workouts row with its count. The screen hands over each new overview.
// Main thread only.

#include <memory>

#include "Zeltara/Activity/ActivityOverview.hpp"
#include "Zeltara/Views/SectionedListPainter.hpp"

namespace zeltara::activity {

class ActivityRowPainter final : public SectionedListPainter {
public:
    void setOverview(std::shared_ptr<const ActivityOverview> overview);

    int rowHeight(std::size_t section, std::size_t row) const override;
    void paintRow(QPainter& painter, const QRect& rect, const ListRowRef& row, const ListRowState& state) const override;
    void paintHeader(QPainter& painter, const QRect& rect, const ListHeaderRef& header,
                     const ListRowState& state) const override;
    QString rowText(const ListRowRef& row) const override;
    QString headerText(const ListHeaderRef& header) const override;
    QString headerToolTip(const ListHeaderRef& header, QPoint position) const override;

private:
    const RecentValue* recent(const std::string& key) const;

    std::shared_ptr<const ActivityOverview> overview_ = std::make_shared<ActivityOverview>();
    TypeInfo info_;
};

}  // namespace zeltara::activity
