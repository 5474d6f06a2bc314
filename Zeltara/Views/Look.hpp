#pragma once

// The application's look: Fusion with a light or dark palette built from the shared system
// colours (Zeltara/Shared/SystemColor), the Inter font, and the Breeze icons.
// Widgets resolve colours when they paint, so a change of appearance recolours them at the
// next repaint without rebuilding anything. Main thread only.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <optional>
#include <string>

#include "Zeltara/Shared/SystemColor.hpp"

class QApplication;
class QWidget;

namespace zeltara {

enum class TextStyle { title2, title3, headline, body, callout, caption, caption2 };

namespace look {

// The appearance the "appearance" argument asks for ("light" or "dark"); otherwise the one the
// system palette's lightness suggests.
Appearance chosen(const std::optional<std::string>& argument, const QPalette& system);

// The application palette of an appearance, on Fusion.
QPalette palette(Appearance appearance);

// Fusion, the palette of the appearance, Inter (with the equal-width digit family) and the
// matching Breeze icon theme.
void apply(QApplication& application, Appearance appearance);

// The appearance in effect: the last one applied, else the lightness of the palette.
Appearance current();

QColor color(Color color, double opacity = 1);
QColor color(SystemColor color, double opacity = 1);

// The application font at the size and weight of a text style.
QFont font(TextStyle style);

// The whole pixels `text` needs in `font` to be drawn uncut. QFontMetrics::horizontalAdvance
// rounds to the nearest pixel, and a box that wide can be a fraction too narrow, so that
// elidedText cuts the text it was measured for.
int textWidth(const QFont& font, const QString& text);

// A label's text colour; the widget keeps it when the palette changes.
void setTextColor(QWidget& widget, SystemColor color);
// The text colour of a label on a selected row (the selection's text colour), kept the same way.
void setSelectionTextColor(QWidget& widget);

}  // namespace look
}  // namespace zeltara
