#pragma once

// The axis strip above the medication timeline's rows: the tick labels of the shared domain,
// each centred on its date, 18 points high. Main thread only.

#include <QWidget>

#include "Zeltara/Clinical/TimelineAxis.hpp"

namespace zeltara::clinical {

class TimelineAxisStrip final : public QWidget {
public:
    explicit TimelineAxisStrip(QWidget* parent = nullptr);
    void setDomain(TimelineDomain domain);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TimelineDomain domain_;
};

}  // namespace zeltara::clinical
