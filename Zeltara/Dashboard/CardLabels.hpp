#pragma once

// The labels the dashboard's cards share: a secondary-coloured text and a line that ends in
// "…" rather than widening its card.

#include <QString>

#include <optional>

#include "Zeltara/Views/StyledLabel.hpp"

class QLabel;

namespace zeltara::dashboard {

QLabel* secondary(const QString& text, TextStyle style = TextStyle::body, bool wrap = true);
QLabel* oneLine(const QString& text, std::optional<SystemColor> color = std::nullopt);

}  // namespace zeltara::dashboard
