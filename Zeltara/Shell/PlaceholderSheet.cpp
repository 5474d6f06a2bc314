/*
 * Lays out a small dialog in its constructor: a heading, a line naming the subject and a row with
 * one button. It has no accepting control, so its own button can only reject it.
 */
#include "Zeltara/Shell/PlaceholderSheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara {

PlaceholderSheet::PlaceholderSheet(const QString& title, const QString& subject, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);
    // Only the width is fixed; the height still follows the content.
    setFixedWidth(620);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    QLabel* heading = styledLabel(title, TextStyle::title2, SystemColor::text, this);
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);
    column->addWidget(styledLabel(subject, TextStyle::callout, SystemColor::secondaryText, this));
    auto* buttons = new QHBoxLayout;
    // The stretch takes the spare width and pushes the button to the trailing edge.
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
}

}  // namespace zeltara
