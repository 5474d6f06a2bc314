#include "Zeltara/Views/ButtonStyle.hpp"

#include <QPushButton>

#include "Zeltara/Views/Look.hpp"

namespace zeltara::buttons {

void makeProminent(QPushButton& button) {
    button.setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 5px; padding: 4px 12px; }"
                       "QPushButton:pressed { background: %2; }"
                       "QPushButton:disabled { background: %3; color: %4; }")
            .arg(look::color(SystemColor::accent).name(), look::color(SystemColor::accent).darker(120).name(),
                 look::color(SystemColor::tertiaryText, 0.35).name(QColor::HexArgb),
                 look::color(SystemColor::secondaryText).name()));
}

void makeDestructive(QPushButton& button) {
    QPalette palette = button.palette();
    palette.setColor(QPalette::ButtonText, look::color(SystemColor::red));
    button.setPalette(palette);
}

}  // namespace zeltara::buttons
