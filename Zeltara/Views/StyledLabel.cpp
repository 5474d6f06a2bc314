/*
 * Builds labels whose text is shown literally, with font and colour taken from the look functions.
 * The short styledLabel overload and iconLabel both go through the full one, so a change there
 * reaches them too; selectable alters a label that already exists and returns it for chaining.
 */
#include "Zeltara/Views/StyledLabel.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara {

QLabel* styledLabel(const QString& text, const LabelStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // QLabel guesses the format by default and would render text that looks like markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = look::font(style.text);
    // The scale multiplies the size of the text style: 10 points at 1.5 become 15.
    if (style.scale != 1) font.setPointSizeF(font.pointSizeF() * style.scale);
    if (style.weight) font.setWeight(*style.weight);
    label->setFont(font);
    if (style.color) look::setTextColor(*label, *style.color);
    label->setWordWrap(style.wrap);
    // With no alignment given, QLabel's own default stays in force.
    if (style.alignment != Qt::Alignment{}) label->setAlignment(style.alignment);
    return label;
}

QLabel* styledLabel(const QString& text, TextStyle style, std::optional<SystemColor> color, QWidget* parent) {
    return styledLabel(text, LabelStyle{.text = style, .color = color}, parent);
}

QLabel* selectable(QLabel* label, bool wrap) {
    label->setWordWrap(wrap);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
    return label;
}

QLabel* symbolLabel(std::string_view symbol, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(symbols::icon(symbol).pixmap(size, size));
    return label;
}

QWidget* iconLabel(std::string_view symbol, const QString& text, TextStyle style, std::optional<SystemColor> color,
                   bool wrap, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel(row);
    // The icon is as tall as one line of the text, and both are aligned to the top, so it stays
    // beside the first line when the text wraps.
    const int size = QFontMetrics(look::font(style)).height();
    // The theme's own icon, in its colours, unless the text has a colour of its own.
    icon->setPixmap(color ? symbols::tinted(symbol, size, look::color(*color))
                          : symbols::icon(symbol).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon, 0, Qt::AlignTop);
    QLabel* words = styledLabel(
        text, {.text = style, .color = color, .wrap = wrap, .alignment = Qt::AlignLeft | Qt::AlignTop}, row);
    layout->addWidget(words, 1);
    return row;
}

QString plainToolTip(const QString& text) {
    // An empty tooltip shows nothing; wrapped in tags it would no longer be empty.
    if (text.isEmpty()) return text;
    // The outer tag makes Qt treat the string as rich text for certain, and the escaping then
    // brings each special character back as itself.
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

}  // namespace zeltara
