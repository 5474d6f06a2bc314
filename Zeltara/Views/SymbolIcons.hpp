#pragma once

// The one table from the symbol names the screens use ("doc.text") to icons of the Breeze
// theme, and the helpers that draw them in one colour. Main thread only.

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <span>
#include <string_view>

class QColor;

namespace zeltara::symbols {

struct Entry {
    std::string_view symbol;
    std::string_view themeIcon;
};

// Every symbol with its Breeze icon, in the order of the symbol names.
std::span<const Entry> table();

// Whether the table names an icon for the symbol.
bool known(std::string_view symbol);

// The theme icon standing for a symbol; "emblem-information" (and a warning, once) for a
// symbol the table lacks.
QString themeName(std::string_view symbol);

QIcon icon(std::string_view symbol);

// The symbol's icon at `size` pixels, recoloured to one colour where a view tints it.
QPixmap tinted(std::string_view symbol, int size, const QColor& color);
// The same for an icon that does not come from this table.
QPixmap tinted(const QIcon& icon, int size, const QColor& color);
// A tinted icon for a button or a menu entry.
QIcon tintedIcon(std::string_view symbol, const QColor& color, int size = 16);

}  // namespace zeltara::symbols
