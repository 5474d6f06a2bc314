#pragma once

#include <QToolButton>

namespace zeltara {

// One segment of a segmented control (a row of checkable buttons, at most one checked): the
// outer corners of the row are rounded, and the checked segment is filled with the accent
// colour and titled in the selection's text colour, so that which one is chosen reads at a
// glance in light and dark. Colours are resolved when it paints. Main thread only.
class SegmentButton final : public QToolButton {
public:
    enum class Place { first, middle, last, only };

    SegmentButton(const QString& text, Place place, QWidget* parent = nullptr);
    // The place of segment `index` in a row of `count`.
    static Place placeOf(int index, int count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Place place_;
};

}  // namespace zeltara
