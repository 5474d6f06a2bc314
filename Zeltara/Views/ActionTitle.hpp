#pragma once
// Titles of actions, menus and buttons, where a single "&" marks a keyboard mnemonic: each "&"
// of the text is doubled so that it shows as itself ("Labs & Vitals", a file or measurement
// name). Window titles and labels show "&" as it is and take their text unchanged.
#include <QString>

#include <string>
#include <string_view>

#include "Zeltara/Views/QtText.hpp"

namespace zeltara {

inline QString actionTitle(const QString& text) { return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }
inline QString actionTitle(const std::string& text) { return actionTitle(qt(text)); }
inline QString actionTitle(std::string_view text) { return actionTitle(qt(text)); }
inline QString actionTitle(const char* text) { return actionTitle(qt(text)); }

}  // namespace zeltara
