#pragma once

#include <QWidget>

#include <optional>

#include "Zeltara/Views/Look.hpp"

namespace zeltara {

// A widget drawn on a rounded rectangle of one of the window's colours at an opacity: the
// background of cards, tiles and the search field, and the tint of banners, strips and
// highlighted entries. The colour is resolved when it paints, so it follows the appearance.
class RoundedPanel : public QWidget {
public:
    RoundedPanel(double radius, SystemColor fill, QWidget* parent = nullptr);
    RoundedPanel(double radius, SystemColor fill, double opacity, QWidget* parent = nullptr);

    // None draws nothing behind the content.
    void setFill(std::optional<SystemColor> fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    std::optional<SystemColor> fill_;
    double opacity_ = 1;
};

}  // namespace zeltara
