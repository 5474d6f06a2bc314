#include "Zeltara/Views/ImageAdjustment.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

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
    const QImage source = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    QImage out(source.size(), QImage::Format_RGB32);
    if (out.isNull()) return image;
    // Taken once here: the threads below only read and write pixels, never the images themselves.
    const uchar* from = source.constBits();
    uchar* into = out.bits();
    const qsizetype fromLine = source.bytesPerLine();
    const qsizetype intoLine = out.bytesPerLine();
    const auto rows = [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(from + y * fromLine);
            auto* to = reinterpret_cast<QRgb*>(into + y * intoLine);
            for (int x = 0, width = source.width(); x < width; ++x) {
                const QRgb pixel = in[x];
                to[x] = 0xff000000u | (QRgb(table[(pixel >> 16) & 0xff]) << 16) | (QRgb(table[(pixel >> 8) & 0xff]) << 8) |
                        table[pixel & 0xff];
            }
        }
    };
    // A large picture is shared out between a few threads; the caller is already off the GUI thread.
    const int height = source.height();
    const int parts = std::clamp(int(std::int64_t(source.width()) * height / 1'000'000), 1,
                                 std::clamp(int(std::thread::hardware_concurrency()), 1, 4));
    std::vector<std::thread> helpers;
    for (int part = 1; part < parts; ++part) {
        helpers.emplace_back(rows, height * part / parts, height * (part + 1) / parts);
    }
    rows(0, height / parts);
    for (auto& helper : helpers) helper.join();
    return out;
}

}  // namespace zeltara
