/*
 * Builds one centred column of labels and lets later calls change its icon and texts in place. The
 * constructor creates the labels first, then fills them through setSymbol and setTexts, so first
 * display and later updates follow the same rules. The labels themselves hold the texts; no second
 * copy is kept.
 */
#include "Zeltara/Views/EmptyStateView.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara {

EmptyStateView::EmptyStateView(std::string_view symbol, QWidget* parent)
    : EmptyStateView(symbol, QString(), QString(), nullptr, parent) {}

EmptyStateView::EmptyStateView(std::string_view symbol, const QString& title, const QString& description,
                               QWidget* action, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    // This stretch and the equal one at the end share the spare height, which keeps the content in
    // the middle.
    column->addStretch();
    icon_ = new QLabel(this);
    icon_->setAlignment(Qt::AlignCenter);
    column->addWidget(icon_);
    title_ = styledLabel(QString(), {.text = TextStyle::title3, .wrap = true, .alignment = Qt::AlignCenter}, this);
    column->addWidget(title_);
    // Without an alignment in the layout a wrapping label gets the height its lines need.
    description_ = styledLabel(
        QString(),
        {.text = TextStyle::callout, .color = SystemColor::secondaryText, .wrap = true, .alignment = Qt::AlignCenter},
        this);
    column->addWidget(description_);
    // The layout is already installed on this view, so adding the action makes it a child, deleted
    // with the view.
    if (action) column->addWidget(action, 0, Qt::AlignHCenter);
    column->addStretch();
    setSymbol(symbol);
    setTexts(title, description);
}

void EmptyStateView::setSymbol(std::string_view symbol) {
    // Without a symbol the icon is hidden, not just blank, so the column closes up over its place.
    if (symbol.empty()) {
        icon_->clear();
        icon_->hide();
        return;
    }
    icon_->setPixmap(symbols::tinted(symbol, 44, look::color(SystemColor::secondaryText)));
    icon_->show();
}

void EmptyStateView::setTexts(const QString& title, const QString& description) {
    title_->setText(title);
    description_->setText(description);
    description_->setVisible(!description.isEmpty());
}

QString EmptyStateView::title() const { return title_->text(); }
QString EmptyStateView::description() const { return description_->text(); }

}  // namespace zeltara
