#pragma once

// The one table from the symbol names the views use to icons of the Breeze theme.

#include <QIcon>
#include <QString>
#include <string_view>

class QColor;

namespace zeltara::symbols {

// The theme icon standing for a symbol name; "emblem-information" for names not in the table.
QString themeName(std::string_view symbol);

QIcon icon(std::string_view symbol);

// The symbol's icon at `size` pixels, recoloured to one colour where a view tints it.
QPixmap tinted(std::string_view symbol, int size, const QColor& color);
// The same for an icon that does not come from this table.
QPixmap tinted(const QIcon& icon, int size, const QColor& color);

}  // namespace zeltara::symbols
