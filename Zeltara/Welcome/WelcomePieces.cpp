/*
 * Assembles the headings, rows and notes of the welcome steps from the shared styled labels and
 * returns plain widgets for the caller to lay out. stepTitle stacks a caption over a sizedLabel
 * and a leadText, while feature and sourceRow put the same icon and title column side by side. The
 * parts are made as children of their block, so deleting the block deletes them too.
 */
#include "Zeltara/Welcome/WelcomePieces.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara::welcome {
namespace {

// The flow's type sizes are given in points against a 13-point body text; they scale with the
// platform's body font, so the large titles keep their proportion to it.
constexpr double welcomeBodyPoints = 13;

// An icon of the tint colour in a fixed-width column, aligned with the first line of text.
QLabel* tintedIcon(std::string_view symbol, int size, int width, QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setPixmap(symbols::tinted(symbol, size, look::color(SystemColor::accent)));
    // The column is wider than the symbol, 32 for a size of 24 in a feature row, and the same for
    // rows of one kind, so their texts start on one vertical line.
    icon->setFixedWidth(width);
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return icon;
}

// A title over a wrapping secondary text.
QWidget* titled(const QString& title, const QString& text, int spacing, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    // Without this the layout would add the style's own margins, and the title would sit lower
    // than the icon beside it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(styledLabel(title, {.text = TextStyle::headline, .wrap = true}, column));
    layout->addWidget(styledLabel(text, {.text = TextStyle::body, .color = SystemColor::secondaryText, .wrap = true}, column));
    return column;
}

}  // namespace

QLabel* sizedLabel(const QString& text, double points, bool bold, QWidget* parent) {
    // The scale is relative to the body font: 40 points give 40 / 13, about 3.08 times its size,
    // and 13 points give exactly 1. Without bold the weight is left unset rather than forced to
    // normal.
    return styledLabel(text,
                       {.text = TextStyle::body,
                        .scale = points / welcomeBodyPoints,
                        .weight = bold ? std::optional(QFont::Bold) : std::nullopt,
                        .wrap = true},
                       parent);
}

QLabel* leadText(const QString& text, bool centred, QWidget* parent) {
    return styledLabel(text,
                       {.text = TextStyle::title3,
                        .color = SystemColor::secondaryText,
                        .weight = QFont::Normal,
                        .wrap = true,
                        .alignment = centred ? Qt::AlignHCenter : Qt::AlignLeft},
                       parent);
}

QWidget* stepTitle(int number, const QString& title, const QString& text, QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // This counts only the three setup steps, while the footer dots count all five: the folder
    // step reads "Step 1 of 3" here and "Step 2 of 5" there.
    layout->addWidget(styledLabel(QStringLiteral("Step %1 of 3").arg(number),
                                  {.text = TextStyle::callout, .color = SystemColor::accent, .weight = QFont::DemiBold},
                                  block));
    layout->addWidget(sizedLabel(title, 30, true, block));
    layout->addWidget(leadText(text, false, block));
    return block;
}

QWidget* feature(std::string_view symbol, const QString& title, const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(tintedIcon(symbol, 24, 32, row), 0, Qt::AlignTop);
    layout->addWidget(titled(title, text, 2, row), 1);
    return row;
}

QWidget* sourceRow(std::string_view symbol, const QString& title, const QString& text, QWidget* trailing,
                   QWidget* parent) {
    auto* panel = new RoundedPanel(12, SystemColor::secondaryText, 0.06, parent);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    layout->addWidget(tintedIcon(symbol, 24, 34, panel), 0, Qt::AlignTop);
    // The text column has the only stretch, so it takes the width the icon and the control leave
    // and wraps within it.
    layout->addWidget(titled(title, text, 3, panel), 1);
    if (trailing) {
        layout->addSpacing(12);
        // The caller makes the control without a parent; from here on the panel owns it and
        // deletes it with the row.
        trailing->setParent(panel);
        layout->addWidget(trailing, 0, Qt::AlignTop);
    }
    return panel;
}

QWidget* note(std::string_view symbol, const QString& text, SystemColor color, QWidget* parent) {
    return iconLabel(symbol, text, TextStyle::callout, color, true, parent);
}

}  // namespace zeltara::welcome
