#pragma once

#include <QImage>

#include <string>

namespace zeltara {

// Brightness, contrast and inversion of a displayed picture: brightness is added to each
// channel (0 changes nothing), contrast stretches about the middle grey (1 changes nothing),
// inversion follows both.
struct ImageAdjustment {
    double brightness = 0;
    double contrast = 1;
    bool invert = false;

    bool isIdentity() const { return brightness == 0 && contrast == 1 && !invert; }
    // Distinguishes every different adjustment (for change detection).
    std::string key() const;
    // A copy of `image` (RGB32) with the adjustment applied; `image` itself when it is the identity.
    QImage applied(const QImage& image) const;

    bool operator==(const ImageAdjustment&) const = default;
};

}  // namespace zeltara
