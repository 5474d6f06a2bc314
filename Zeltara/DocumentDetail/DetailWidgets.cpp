/*
 * Builds the small widgets the document pane's sections are made of. Both iconLabel and emptyState
 * go through label for their words, so text styling and plain-text display are set in one place.
 * Fonts and colours are read from look when a widget is made; only TintPanel asks for its colour
 * again at each paint.
 */
#include "Zeltara/DocumentDetail/DetailWidgets.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara::detail {

QLabel* label(const QString& text, TextStyle style, std::optional<SystemColor> color, QWidget* parent) {
    auto* result = new QLabel(text, parent);
    // Without this Qt guesses the format, and a document's text that holds tags would be shown as
    // rich text.
    result->setTextFormat(Qt::PlainText);
    result->setFont(look::font(style));
    if (color) look::setTextColor(*result, *color);
    return result;
}

QLabel* selectable(QLabel* label, bool wrap) {
    label->setWordWrap(wrap);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
    return label;
}

QPushButton* linkButton(const QString& text, TextStyle style, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setFont(look::font(style));
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The colour goes in as a fixed name, so a later change of the accent colour does not reach a
    // button already made.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0px; color: %1; text-align: left; }")
                              .arg(look::color(SystemColor::accent).name()));
    return button;
}

QWidget* iconLabel(std::string_view symbol, const QString& text, TextStyle style, std::optional<SystemColor> color,
                   bool wrap, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel(row);
    // The icon is as high as one line of the text, and both are aligned to the top, so it stays
    // beside the first line when the text wraps.
    const int size = QFontMetrics(look::font(style)).height();
    // The theme's own icon, in its colours, unless the text has a colour of its own.
    icon->setPixmap(color ? symbols::tinted(symbol, size, look::color(*color)) : symbols::icon(symbol).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon, 0, Qt::AlignTop);
    QLabel* words = label(text, style, color, row);
    words->setWordWrap(wrap);
    words->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(words, 1);
    return row;
}

TintPanel::TintPanel(double radius, SystemColor fill, double opacity, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(fill), opacity_(opacity) {}

// After setTint with no colour the panel paints nothing of its own.
void TintPanel::paintEvent(QPaintEvent*) {
    if (!fill_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look::color(*fill_, opacity_));
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

QWidget* emptyState(const QString& title, std::string_view symbol, const QString& description, QWidget* action,
                    QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 12, 24, 12);
    column->setSpacing(8);
    // This stretch and the one at the end share the spare height, which keeps the content in the
    // vertical middle.
    column->addStretch();
    auto* icon = new QLabel(page);
    icon->setPixmap(symbols::tinted(symbol, 40, look::color(SystemColor::secondaryText)));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* heading = label(title, TextStyle::title3, std::nullopt, page);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    column->addWidget(heading);
    if (!description.isEmpty()) {
        QLabel* text = label(description, TextStyle::body, SystemColor::secondaryText, page);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        // Without an alignment in the layout a wrapping label gets the height its lines need.
        column->addWidget(text);
    }
    // The layout makes the page the action's parent, so the page deletes it.
    if (action) column->addWidget(action, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

}  // namespace zeltara::detail
