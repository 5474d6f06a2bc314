#pragma once

// The one way the screens make a label: plain text (never markup) in a text style, with an
// optional colour that follows the appearance, size scale, weight, wrapping and alignment.
// Main thread only.

#include <QFont>
#include <QString>

#include <optional>
#include <string_view>

#include "Zeltara/Views/Look.hpp"

class QLabel;
class QWidget;

namespace zeltara {

struct LabelStyle {
    TextStyle text = TextStyle::body;
    std::optional<SystemColor> color;     // the palette's text colour when none
    double scale = 1;                     // on top of the text style's size
    std::optional<QFont::Weight> weight;  // the text style's weight when none
    bool wrap = false;
    Qt::Alignment alignment = {};
};

QLabel* styledLabel(const QString& text, const LabelStyle& style, QWidget* parent = nullptr);
QLabel* styledLabel(const QString& text, TextStyle style = TextStyle::body,
                    std::optional<SystemColor> color = std::nullopt, QWidget* parent = nullptr);

// Makes a label wrap (or not) and lets the user select and copy its text.
QLabel* selectable(QLabel* label, bool wrap = true);

// An icon before a text, as one row; the icon takes the text's colour when it has one, and
// the text wraps when `wrap` is set.
QWidget* iconLabel(std::string_view symbol, const QString& text, TextStyle style,
                   std::optional<SystemColor> color = std::nullopt, bool wrap = true, QWidget* parent = nullptr);

// A symbol shown as a label, `size` pixels square, in the theme's own colours.
QLabel* symbolLabel(std::string_view symbol, int size, QWidget* parent = nullptr);

// A tooltip that shows `text` as it is: tooltips take text that looks like markup as markup.
QString plainToolTip(const QString& text);

}  // namespace zeltara
