#pragma once

#include <QIcon>

#include <string_view>

namespace zeltara {

// The Breeze icon that stands for a symbol name used by the screens ("doc.text"); the empty
// text for a symbol without one.
std::string_view breezeIconName(std::string_view symbol);
// The icon of a symbol name from the current icon theme; an empty icon when it has none.
QIcon symbolIcon(std::string_view symbol);

}  // namespace zeltara
