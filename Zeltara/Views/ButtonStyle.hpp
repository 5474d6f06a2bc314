#pragma once

#include <QString>

#include "Zeltara/Views/Look.hpp"

class QAbstractButton;
class QPushButton;
class QWidget;

namespace zeltara::buttons {

// The one prominent button of a row or sheet: white text on the accent colour.
void makeProminent(QPushButton& button);
// A button that stops or removes something: its text in red.
void makeDestructive(QPushButton& button);

// A check box or radio button whose outline stays visible on the dark window (Fusion draws it
// a shade darker than the window, which vanishes there).
void outlineVisibly(QAbstractButton& control);
// One segment of a segmented control: checkable, the checked one filled with the accent colour.
void makeSegment(QAbstractButton& segment);

// A borderless button drawn like a link, in the accent colour.
QPushButton* link(const QString& text, TextStyle style, QWidget* parent = nullptr);

}  // namespace zeltara::buttons
