#pragma once

#include <QColor>
#include <QPalette>

#include <optional>
#include <string>

#include "Zeltara/Shared/Color.hpp"

class QApplication;

namespace zeltara {

// The system colours the shell names (the series colours belong to the shared views).
enum class ShellColor { accent, orange, green, red, secondaryLabel, separator, sidebar, barBackground };

// The appearance the "appearance" argument asks for ("light" or "dark"); otherwise the one the
// system palette's lightness suggests.
Appearance chooseAppearance(const std::optional<std::string>& argument, const QPalette& system);

QColor systemColor(ShellColor color, Appearance appearance);
// The appearance the application currently shows.
Appearance currentAppearance();
QColor systemColor(ShellColor color);

// The application palette of an appearance, on Fusion.
QPalette lookPalette(Appearance appearance);

// Fusion, the palette, Inter and the Breeze icon theme of the appearance. Main thread, before
// any window is shown.
void applyLook(QApplication& app, Appearance appearance);

}  // namespace zeltara
