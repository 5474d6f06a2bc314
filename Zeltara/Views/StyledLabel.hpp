#pragma once

#include <QString>

#include "Zeltara/Views/Look.hpp"

class QLabel;
class QWidget;

namespace zeltara {

// A plain-text label in a text style and a system colour that follows the appearance.
QLabel* styledLabel(const QString& text, TextStyle style, SystemColor color, QWidget* parent);

// A tooltip that shows `text` as it is: tooltips take text that looks like markup as markup.
QString plainToolTip(const QString& text);

}  // namespace zeltara
