#include "Zeltara/Views/ButtonStyle.hpp"

#include <QPushButton>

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

QPushButton* link(const QString& text, TextStyle style, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setFont(look::font(style));
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0px; color: %1; text-align: left; }")
                              .arg(look::color(SystemColor::accent).name()));
    return button;
}

}  // namespace zeltara::buttons
