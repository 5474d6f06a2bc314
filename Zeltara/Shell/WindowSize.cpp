#include "Zeltara/Shell/WindowSize.hpp"

#include <algorithm>

#include "ZeltCore/util/Numbers.hpp"

namespace zeltara::windowsize {
namespace {

// Room for the title bar and borders that the window manager adds around the window.
constexpr QSize frame{16, 48};
// Larger than any screen: a stored size beyond it is not taken.
constexpr int largest = 20000;

}  // namespace

QSize first(const QRect& available, const std::optional<QSize>& stored) {
    QSize size = stored.value_or(standard);
    if (available.isValid()) size = size.boundedTo(available.size() - frame);
    return size.expandedTo(minimum);
}

std::string text(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

std::optional<QSize> parse(std::string_view text) {
    const auto cross = text.find('x');
    if (cross == std::string_view::npos) return std::nullopt;
    const auto width = zelt::numbers::parseInteger(text.substr(0, cross));
    const auto height = zelt::numbers::parseInteger(text.substr(cross + 1));
    if (!width || !height || *width <= 0 || *height <= 0 || *width > largest || *height > largest) return std::nullopt;
    return QSize(static_cast<int>(*width), static_cast<int>(*height));
}

}  // namespace zeltara::windowsize
