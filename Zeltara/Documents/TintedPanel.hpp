#pragma once

#include <QWidget>

#include "Zeltara/Views/Look.hpp"

namespace zeltara::documents {

// A widget on a rounded rectangle of a system colour at some opacity (banners and strips);
// the colour is resolved when it paints, so it follows the appearance.
class TintedPanel final : public QWidget {
public:
    TintedPanel(SystemColor color, double opacity, double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SystemColor color_;
    double opacity_;
    double radius_;
};

}  // namespace zeltara::documents
