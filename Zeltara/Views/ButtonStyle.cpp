/*
 * Gives push buttons, check controls, segments and links their look by writing a style sheet or
 * palette entries onto the widget. Colours are read from look at the moment of the call and stored
 * as fixed values, so a widget keeps them until the function runs on it again. The functions hold
 * no state of their own.
 */
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

#include <QAbstractButton>
#include <QPushButton>

namespace zeltara::buttons {

void makeProminent(QPushButton& button) {
    // The disabled background is named with HexArgb because a plain name() writes #RRGGBB and
    // would drop the alpha of 0.35.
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

void outlineVisibly(QAbstractButton& control) {
    if (look::current() != Appearance::dark) return;
    // The change goes to the control's own palette copy, so the window behind it keeps its colour.
    QPalette palette = control.palette();
    palette.setColor(QPalette::Window, look::color(SystemColor::tertiaryText).lighter(150));
    control.setPalette(palette);
}

void makeSegment(QAbstractButton& segment) {
    segment.setCheckable(true);
    segment.setStyleSheet(
        QStringLiteral("QToolButton, QPushButton { border: 1px solid %1; padding: 3px 10px; background: %2; color: %3; }"
                       "QToolButton:checked, QPushButton:checked { background: %4; color: white; border-color: %4; }")
            .arg(look::color(SystemColor::tertiaryText, 0.6).name(QColor::HexArgb),
                 look::color(SystemColor::controlBackground).name(), look::color(SystemColor::text).name(),
                 look::color(SystemColor::accent).name()));
}

QPushButton* link(const QString& text, TextStyle style, QWidget* parent) {
    auto* button = new QPushButton(actionTitle(text), parent);
    button->setFlat(true);
    button->setFont(look::font(style));
    button->setCursor(Qt::PointingHandCursor);
    // Fixed in both directions, so a layout does not stretch the button and the clickable area
    // ends near the text.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0px; color: %1; text-align: left; }")
                              .arg(look::color(SystemColor::accent).name()));
    return button;
}

}  // namespace zeltara::buttons
