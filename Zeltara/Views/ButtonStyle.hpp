#pragma once

#include <QString>

#include "Zeltara/Views/Look.hpp"

class QPushButton;
class QWidget;

namespace zeltara::buttons {

// The one prominent button of a row or sheet: white text on the accent colour.
void makeProminent(QPushButton& button);
// A button that stops or removes something: its text in red.
void makeDestructive(QPushButton& button);

// A borderless button drawn like a link, in the accent colour.
QPushButton* link(const QString& text, TextStyle style, QWidget* parent = nullptr);

}  // namespace zeltara::buttons
