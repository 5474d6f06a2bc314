#pragma once

// Draws the rows of the clinical list: the name, the caption line and the status chip. The
// screen hands over the items of the current tab as they change. Main thread only.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Zeltara/Clinical/ClinicalItem.hpp"
#include "Zeltara/Views/SectionedListPainter.hpp"

namespace zeltara::clinical {

class ClinicalRowPainter final : public SectionedListPainter {
public:
    void setItems(std::shared_ptr<const std::vector<ClinicalItem>> items);
    const ClinicalItem* item(const std::string& id) const;

    int rowHeight(std::size_t section, std::size_t row) const override;
    void paintRow(QPainter& painter, const QRect& rect, const ListRowRef& row, const ListRowState& state) const override;
    QString rowText(const ListRowRef& row) const override;
    QString headerText(const ListHeaderRef& header) const override;
    void paintHeader(QPainter& painter, const QRect& rect, const ListHeaderRef& header,
                     const ListRowState& state) const override;
    QString toolTip(const ListRowRef& row, QPoint position) const override;

private:
    std::shared_ptr<const std::vector<ClinicalItem>> items_;
    std::unordered_map<std::string, const ClinicalItem*> byId_;
};

}  // namespace zeltara::clinical
