#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Zeltara/Views/Look.hpp"

class QLineEdit;
class QString;
class QWidget;

namespace zeltara::backup {

// Shows `text` as the kit's icon label inside `host` (replacing what it showed), and hides
// `host` when there is no text.
void showIconLabel(QWidget& host, std::string_view symbol, const std::optional<std::string>& text, TextStyle style,
                   std::optional<SystemColor> color);

// A field whose text is never shown, named by its placeholder.
QLineEdit* secureField(const QString& placeholder, QWidget* parent);

}  // namespace zeltara::backup
