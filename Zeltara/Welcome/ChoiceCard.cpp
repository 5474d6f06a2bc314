/*
 * Builds the card's icon, texts and mark as child labels in the constructor and paints the rounded
 * background beneath them. Whether the card is selected is fixed at construction, so the welcome
 * screen shows a changed choice by building new cards. A left click and the space bar both end in
 * the same clicked signal.
 */
#include "Zeltara/Welcome/ChoiceCard.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara::welcome {

ChoiceCard::ChoiceCard(std::string_view symbol, const QString& title, const QString& text, bool selected,
                       QWidget* parent)
    : QWidget(parent), selected_(selected) {
    setCursor(Qt::PointingHandCursor);
    // A plain widget takes no focus by default, and without it the space bar would not reach
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    if (selected) setAccessibleDescription(QStringLiteral("selected"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(16);
    auto* icon = new QLabel(this);
    icon->setPixmap(symbols::tinted(symbol, 28, look::color(SystemColor::accent)));
    icon->setFixedWidth(36);
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(styledLabel(title, {.text = TextStyle::headline, .wrap = true}, this));
    text_ = styledLabel(text, {.text = TextStyle::body, .color = SystemColor::secondaryText, .wrap = true}, this);
    column->addWidget(text_);
    row->addLayout(column, 1);
    auto* mark = new QLabel(this);
    mark->setPixmap(selected ? symbols::tinted("checkmark.circle.fill", 22, look::color(SystemColor::accent))
                             : symbols::tinted("circle", 22, look::color(SystemColor::secondaryText, 0.5)));
    row->addWidget(mark, 0, Qt::AlignTop);
}

QString ChoiceCard::text() const { return text_->text(); }

void ChoiceCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half the 1.5 pen, so the outline stays inside the widget: at a width of 200 the
    // stroke covers 0 to 200.
    const QRectF shape = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setBrush(selected_ ? look::color(SystemColor::accent, 0.10) : look::color(SystemColor::secondaryText, 0.06));
    // Selection wins over focus, so a selected card looks the same with the keyboard on it or not.
    p.setPen(selected_ ? QPen(look::color(SystemColor::accent), 1.5)
                       : hasFocus() ? QPen(look::color(SystemColor::accent, 0.5), 1.5) : QPen(Qt::NoPen));
    p.drawRoundedRect(shape, 12, 12);
}

void ChoiceCard::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed, wherever the pointer is by then;
    // dragging off the card therefore cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void ChoiceCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace zeltara::welcome
