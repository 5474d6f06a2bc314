#pragma once

// The preview of the finished page: the paper at one pixel per point with a soft shadow and
// 24 pt around it. Main thread.

#include <QWidget>
#include <optional>

#include "Zeltara/VisitSummary/PageDrawing.hpp"

namespace zeltara::visitsummary {

class SummaryPageView final : public QWidget {
public:
    explicit SummaryPageView(QWidget* parent = nullptr);

    void setPage(PageDrawing page);
    const std::optional<PageDrawing>& page() const { return page_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<PageDrawing> page_;
};

}  // namespace zeltara::visitsummary
