#pragma once

// The application's look: Fusion with a light or dark palette built from the shared colours,
// the Inter font, and the system colours the views name (accent, secondary text, …).
// Widgets resolve colours when they paint, so a change of appearance recolours them at the
// next repaint without rebuilding anything. Main thread only.

#include <QColor>
#include <QFont>

#include "Zeltara/Shared/Color.hpp"

class QApplication;
class QWidget;

namespace zeltara {

enum class SystemColor {
    accent,
    red,
    orange,
    green,
    blue,
    yellow,
    text,
    secondaryText,
    tertiaryText,
    windowBackground,
    secondaryBackground,  // cards, tiles and fields on the window background
};

enum class TextStyle { title2, title3, headline, body, callout, caption, caption2 };

namespace look {

// Fusion, the palette of the appearance, Inter and the matching Breeze icon theme.
void apply(QApplication& application, Appearance appearance);

// The appearance in effect: the last one applied, else the lightness of the palette.
Appearance current();

QColor color(Color color, double opacity = 1);
QColor color(SystemColor color, double opacity = 1);

// The application font at the size and weight of a text style.
QFont font(TextStyle style);

// A label's text colour; the widget keeps it when the palette changes.
void setTextColor(QWidget& widget, SystemColor color);

}  // namespace look
}  // namespace zeltara
