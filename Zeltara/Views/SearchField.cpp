/*
 * Builds a search box from an icon, a line edit and a clear button, and turns search snippets into
 * HTML. The line edit holds the only copy of the text: typing, setText, the button and Escape all
 * lead to its textChanged signal, which shows or hides the button and is passed on as the field's
 * own.
 */
#include "Zeltara/Views/SearchField.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "Zeltara/Views/SnippetHighlight.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara {

SearchField::SearchField(const QString& prompt, std::optional<std::string> screen, QWidget* parent)
    : RoundedPanel(7, SystemColor::secondaryBackground, parent), screen_(std::move(screen)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(5);
    auto* icon = new QLabel;
    icon->setPixmap(symbols::tinted("magnifyingglass", 14, look::color(SystemColor::secondaryText)));
    row->addWidget(icon);
    edit_ = new QLineEdit;
    edit_->setFrame(false);
    edit_->setPlaceholderText(prompt);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette p = edit_->palette();
    // Lets the panel's rounded fill show through the line edit.
    p.setColor(QPalette::Base, Qt::transparent);
    edit_->setPalette(p);
    // The filter sees Escape before the line edit does.
    edit_->installEventFilter(this);
    row->addWidget(edit_, 1);
    clear_ = new QToolButton;
    clear_->setAutoRaise(true);
    clear_->setIcon(symbols::tinted("xmark.circle.fill", 14, look::color(SystemColor::secondaryText)));
    clear_->setAccessibleName(QStringLiteral("Clear"));
    clear_->setCursor(Qt::ArrowCursor);
    // The edit starts empty and hasn't sent a change yet, so the button is hidden by hand.
    clear_->hide();
    row->addWidget(clear_);
    connect(clear_, &QToolButton::clicked, edit_, &QLineEdit::clear);
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        emit textChanged(text);
    });
}

QString SearchField::text() const { return edit_->text(); }

void SearchField::setText(const QString& text) {
    // Setting the text moves the cursor to the end, so a caller that hands back what was just
    // typed must not disturb the edit.
    if (text != edit_->text()) edit_->setText(text);
}

// A field bound to a screen ignores the command when another screen, or none, is selected.
void SearchField::findRequested(const std::optional<std::string>& selectedScreen) {
    if (!screen_ || screen_ == selectedScreen) edit_->setFocus(Qt::ShortcutFocusReason);
}

bool SearchField::eventFilter(QObject* watched, QEvent* event) {
    // Returning true swallows the key: the first Escape clears the text, and a second one goes on
    // to the line edit.
    if (watched == edit_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !edit_->text().isEmpty()) {
        edit_->clear();
        return true;
    }
    return RoundedPanel::eventFilter(watched, event);
}

QString highlightedHtml(std::string_view snippet) {
    const QColor yellow = look::color(SystemColor::yellow, 0.35);
    const QString background = QStringLiteral("rgba(%1,%2,%3,%4)")
                                   .arg(yellow.red())
                                   .arg(yellow.green())
                                   .arg(yellow.blue())
                                   .arg(QString::number(yellow.alphaF(), 'f', 2));
    QString html;
    for (const snippet::Run& run : snippet::runs(snippet)) {
        // Escaped run by run, before the tags go around it; escaping the finished string would
        // break the tags too.
        const QString text = QString::fromStdString(run.text).toHtmlEscaped();
        if (run.marked) {
            // Both arguments go in during a single pass, so a "%1" in the document's own text
            // stays as it is.
            html += QStringLiteral("<b style=\"background-color:%1\">%2</b>").arg(background, text);
        } else {
            html += text;
        }
    }
    return html;
}

}  // namespace zeltara
