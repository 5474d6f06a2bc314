#pragma once

// The icons of the Documents screen and its sheets: the symbol names they use, mapped to
// Breeze icons; names not listed here fall back to the shared table of the views.

#include <QIcon>
#include <QPixmap>

#include <string_view>

namespace zeltara::documents {

QIcon symbolIcon(std::string_view symbol);
// The icon at `size` pixels in one colour.
QPixmap symbolPixmap(std::string_view symbol, int size, const QColor& color);

// The system teal of tags, for the current appearance.
QColor teal(double opacity = 1);

}  // namespace zeltara::documents
