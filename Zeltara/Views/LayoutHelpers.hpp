#pragma once

// Small layout chores the screens share. Main thread only.

#include "Zeltara/Views/Look.hpp"

class QFrame;
class QLayout;
class QStackedWidget;
class QWidget;

namespace zeltara {

// Removes every item of a layout; its widgets are hidden at once and deleted once control
// returns to the event loop, so a button may clear the layout that holds it.
void clearLayout(QLayout& layout);

// Replaces every item of a layout by `content` (none: the layout empties), shown in this turn:
// a widget added to a shown layout otherwise shows only on the next turn of the event loop, and
// a frame drawn in between would show the layout empty.
void replaceLayoutContent(QLayout& layout, QWidget* content);

// Replaces every widget of a stacked widget by one, which it shows; `keep` (which may be
// `content` itself) stays in the stack, hidden unless it is `content`.
void replaceContent(QStackedWidget& host, QWidget* content, const QWidget* keep = nullptr);

// A thin horizontal rule in a colour, drawn across the width it is given.
QFrame* divider(QWidget* parent, SystemColor color = SystemColor::tertiaryText, double opacity = 0.5);

}  // namespace zeltara
