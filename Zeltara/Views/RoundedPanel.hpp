#pragma once

#include <QWidget>

#include "Zeltara/Views/Look.hpp"

namespace zeltara {

// A widget drawn on a rounded rectangle of one of the window's colours: the background of
// cards, tiles and the search field.
class RoundedPanel : public QWidget {
public:
    RoundedPanel(double radius, SystemColor fill, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    SystemColor fill_;
};

}  // namespace zeltara
