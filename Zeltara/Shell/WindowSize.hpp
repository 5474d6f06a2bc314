#pragma once

#include <QRect>
#include <QSize>

#include <optional>
#include <string>
#include <string_view>

namespace zeltara::windowsize {

// The main window's sizes: the least it can be, and the size it opens at on a screen with room.
inline constexpr QSize minimum{1100, 700};
inline constexpr QSize standard{1440, 900};

// The size the main window opens at: the one the user last left it at, else the standard
// size; either made to fit the screen's free area with room for the window's frame, and never
// below the minimum.
QSize first(const QRect& available, const std::optional<QSize>& stored);

// The stored form of a size ("1280x800") and back; none for text that is no sensible size.
std::string text(QSize size);
std::optional<QSize> parse(std::string_view text);

}  // namespace zeltara::windowsize
