/*
 * Builds a titled card, a figure tile and a heading row, each laid out completely in its
 * constructor with no later updates. The content and trailing widgets passed in become children of
 * the new widget through its layout, so they are destroyed with it; null leaves their place out.
 * Text labels come from one helper, and colours are looked up once, during construction.
 */
#include "Zeltara/Views/Card.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara {
namespace {

QLabel* plainLabel(const QString& text, TextStyle style, SystemColor color) {
    auto* label = new QLabel(text);
    // QLabel guesses the format by default, so a title containing tags would be rendered as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(look::font(style));
    look::setTextColor(*label, color);
    return label;
}

}  // namespace

Card::Card(const QString& title, std::optional<std::string> systemImage, std::optional<QString> actionTitle,
           std::function<void()> action, bool fillHeight, QWidget* content, QWidget* parent)
    : RoundedPanel(12, SystemColor::secondaryBackground, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    if (systemImage) {
        auto* icon = new QLabel;
        icon->setPixmap(symbols::tinted(*systemImage, 16, look::color(SystemColor::accent)));
        header->addWidget(icon);
    }
    QLabel* heading = plainLabel(title, TextStyle::headline, SystemColor::text);
    heading->setAccessibleDescription(QStringLiteral("Header"));
    header->addWidget(heading);
    header->addStretch(1);
    // The stretch can shrink to nothing in a narrow card; this fixed space still separates the
    // title from the button.
    header->addSpacing(8);
    // Both parts are required: a title without a function would give a button whose click calls an
    // empty std::function, which throws.
    if (actionTitle && action) {
        // Qualified because the parameter actionTitle hides the function of the same name.
        auto* button = new QPushButton(zeltara::actionTitle(*actionTitle));
        button->setFlat(true);
        button->setFont(look::font(TextStyle::callout));
        button->setIcon(symbols::tinted("chevron.right", 10, look::color(SystemColor::accent)));
        button->setLayoutDirection(Qt::RightToLeft);  // the chevron after the title
        button->setCursor(Qt::PointingHandCursor);
        QPalette p = button->palette();
        p.setColor(QPalette::ButtonText, look::color(SystemColor::accent));
        button->setPalette(p);
        // The lambda owns the action, and the connection ends with the button, so the action stays
        // callable as long as the button can be clicked.
        QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
        header->addWidget(button);
    }
    // The header's widgets have no parent until this call, which hands them to the card.
    column->addLayout(header);
    if (content) column->addWidget(content);
    if (!fillHeight) column->addStretch(0);
    // Maximum makes the size hint the upper limit for the height, so a layout with spare room does
    // not stretch the card.
    setSizePolicy(QSizePolicy::Expanding, fillHeight ? QSizePolicy::Expanding : QSizePolicy::Maximum);
}

StatTile::StatTile(const QString& title, QWidget* content, QWidget* parent)
    : RoundedPanel(10, SystemColor::secondaryBackground, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 9, 12, 9);
    column->setSpacing(3);
    column->addWidget(plainLabel(title, TextStyle::caption, SystemColor::secondaryText));
    if (content) column->addWidget(content);
    setMinimumWidth(120);
    setAccessibleName(title);
}

SectionHeader::SectionHeader(const QString& title, std::optional<QString> subtitle, QWidget* trailing,
                             QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(10);
    // Bottom alignment lets the title, the smaller subtitle and the trailing widget end on one
    // line despite their different heights.
    row->addWidget(plainLabel(title, TextStyle::title3, SystemColor::text), 0, Qt::AlignBottom);
    if (subtitle) row->addWidget(plainLabel(*subtitle, TextStyle::callout, SystemColor::secondaryText), 0, Qt::AlignBottom);
    row->addStretch(1);
    if (trailing) row->addWidget(trailing, 0, Qt::AlignBottom);
    setAccessibleDescription(QStringLiteral("Header"));
}

}  // namespace zeltara
