/*
 * Makes the fonts and the measuring device for laying out the summary page, so that text measures
 * the same whatever the screen.
 */
#include "Zeltara/VisitSummary/PageFonts.hpp"

#include <QImage>

#include "Zeltara/Views/TabularDigits.hpp"

namespace zeltara::visitsummary {

bool loadPageFonts() { return look::loadTabularDigits(); }

QFont pageFont(double points, QFont::Weight weight) {
    QFont font(QString::fromLatin1(look::tabularFamily));
    font.setPointSizeF(points);
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

const QPaintDevice* pageDevice() {
    // 72 dots per inch: 2835 dots per metre rounds back to 72.
    thread_local const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

}  // namespace zeltara::visitsummary
