/*
 * Shows a centred icon, title and description stacked in a column. The constructor fixes the icon
 * and leaves both labels without text until setTexts fills them; the getters read the labels back,
 * so no second copy of the texts can fall out of step.
 */
#include "Zeltara/Documents/EmptyStateView.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "Zeltara/Documents/DocumentIcons.hpp"
#include "Zeltara/Views/Look.hpp"

namespace zeltara::documents {

EmptyStateView::EmptyStateView(const char* symbol, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    // Shares the spare height with the closing stretch, which keeps the content vertically
    // centred.
    column->addStretch();
    auto* icon = new QLabel(this);
    icon->setPixmap(symbolPixmap(symbol, 44, look::color(SystemColor::secondaryText)));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    title_ = new QLabel(this);
    // Shows a title containing "<b>" literally; the label's default would detect it as rich text.
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    QFont font = look::font(TextStyle::title3);
    font.setWeight(QFont::DemiBold);
    title_->setFont(font);
    column->addWidget(title_);
    description_ = new QLabel(this);
    description_->setTextFormat(Qt::PlainText);
    description_->setAlignment(Qt::AlignCenter);
    // Unwrapped, a long description would raise the view's minimum width.
    description_->setWordWrap(true);
    description_->setFont(look::font(TextStyle::callout));
    look::setTextColor(*description_, SystemColor::secondaryText);
    column->addWidget(description_);
    column->addStretch();
}

void EmptyStateView::setTexts(const QString& title, const QString& description) {
    title_->setText(title);
    description_->setText(description);
}

QString EmptyStateView::title() const { return title_->text(); }
QString EmptyStateView::description() const { return description_->text(); }

}  // namespace zeltara::documents
