#include "Zeltara/Views/ImageAdjustment.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "ZeltCore/util/Numbers.hpp"

namespace zeltara {

std::string ImageAdjustment::key() const {
    return zelt::numbers::shortest(brightness) + "|" + zelt::numbers::shortest(contrast) + "|" +
           (invert ? "true" : "false");
}

QImage ImageAdjustment::applied(const QImage& image) const {
    if (isIdentity() || image.isNull()) return image;
    // Every channel goes through the same curve, so one table serves the whole picture.
    std::array<std::uint8_t, 256> table{};
    for (int value = 0; value < 256; ++value) {
        double level = value / 255.0 + brightness;
        level = (level - 0.5) * contrast + 0.5;
        level = std::clamp(level, 0.0, 1.0);
        if (invert) level = 1 - level;
        table[std::size_t(value)] = std::uint8_t(std::lround(level * 255));
    }
    QImage out = image.format() == QImage::Format_RGB32 ? image.copy() : image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb pixel = row[x];
            row[x] = qRgb(table[qRed(pixel)], table[qGreen(pixel)], table[qBlue(pixel)]);
        }
    }
    return out;
}

}  // namespace zeltara
