#pragma once

// The preview of the finished page: the paper at one pixel per point with a soft shadow and
// 24 pt around it. Screen readers find the page's headings, rows and sources in it
// (SummaryPageAccessible). Main thread.

#include <QWidget>
#include <optional>

#include "Zeltara/VisitSummary/PageDrawing.hpp"

namespace zeltara::visitsummary {

class SummaryPageView final : public QWidget {
    Q_OBJECT

public:
    explicit SummaryPageView(QWidget* parent = nullptr);

    void setPage(PageDrawing page);
    const std::optional<PageDrawing>& page() const { return page_; }
    QSize sizeHint() const override;
    // Where the page's accessible element `index` is drawn, in this widget's coordinates.
    QRect elementRect(std::size_t index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<PageDrawing> page_;
};

}  // namespace zeltara::visitsummary
