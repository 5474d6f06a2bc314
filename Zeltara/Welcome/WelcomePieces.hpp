#pragma once

// The small views the welcome steps are laid out from: the step caption with its title, a
// feature row, a source row, and texts in the flow's large sizes. Main thread only.

#include <QString>

#include <string_view>

#include "Zeltara/Views/Look.hpp"

class QLabel;
class QWidget;

namespace zeltara::welcome {

// A label in a size given in points against a 13-point body text (scaled to the platform's
// body font), bold or not.
QLabel* sizedLabel(const QString& text, double points, bool bold, QWidget* parent = nullptr);
// Secondary text in the third title style, wrapping, centred or leading.
QLabel* leadText(const QString& text, bool centred, QWidget* parent = nullptr);
// "Step N of 3", the title and the text of a setup step.
QWidget* stepTitle(int number, const QString& title, const QString& text, QWidget* parent = nullptr);
// An icon in the tint colour beside a title and a wrapping secondary text.
QWidget* feature(std::string_view symbol, const QString& title, const QString& text, QWidget* parent = nullptr);
// A source row: like a feature, on a faint rounded panel, with a trailing control (or none).
QWidget* sourceRow(std::string_view symbol, const QString& title, const QString& text, QWidget* trailing,
                   QWidget* parent = nullptr);
// A label with an icon, in a colour, for the flow's notes and errors.
QWidget* note(std::string_view symbol, const QString& text, SystemColor color, QWidget* parent = nullptr);

}  // namespace zeltara::welcome
