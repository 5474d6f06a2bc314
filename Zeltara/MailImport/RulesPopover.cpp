/*
 * Builds a form of three text fields in a frame that floats over its parent sheet, and handles its
 * opening and closing. popUnder places and shows it and installs an application-wide event filter,
 * which watches for presses elsewhere. Escape and an outside press both end in hide, and hideEvent
 * removes the filter and reports the closing through onClosed. The texts pass in and out unparsed
 * through setTexts and texts.
 */
#include "Zeltara/MailImport/RulesPopover.hpp"

#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara::mailimport {
namespace {

// Shared by the three fields so that their edges line up in the form.
constexpr int fieldWidth = 380;

// Grows with its text from two lines to five, then scrolls.
void fitLines(QPlainTextEdit& edit) {
    // A QPlainTextEdit's document gives its height in lines, not pixels, hence the multiplication
    // by the line spacing. With 3 lines of 17 pixels, a frame of 1 and a margin of 4, the height
    // is 3 * 17 + 2 + 8 = 61. An empty text still gets 2 lines, and 9 lines get 5.
    const int line = edit.fontMetrics().lineSpacing();
    const int lines = std::clamp(static_cast<int>(edit.document()->size().height()), 2, 5);
    const int frame = 2 * edit.frameWidth() + static_cast<int>(2 * edit.document()->documentMargin());
    edit.setFixedHeight(lines * line + frame);
}

}  // namespace

RulesPopover::RulesPopover(QWidget& parent) : QFrame(&parent) {
    setObjectName(QStringLiteral("rulesEditor"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // A child widget that isn't explicitly hidden appears together with its parent, so this keeps
    // the editor closed until popUnder.
    hide();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(styledLabel(QStringLiteral("Never import"), TextStyle::headline, SystemColor::text, this));
    column->addWidget(styledLabel(QStringLiteral("Comma-separated. Kept in Zelt/Data/mail-import.json."),
                                  TextStyle::caption, SystemColor::secondaryText, this));

    auto* form = new QFormLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);
    words_ = new QLineEdit(this);
    words_->setObjectName(QStringLiteral("ruleWords"));
    words_->setPlaceholderText(QStringLiteral("names of other people, e.g. family members"));
    words_->setFixedWidth(fieldWidth);
    form->addRow(QStringLiteral("Mentions of"), words_);
    subjects_ = new QPlainTextEdit(this);
    subjects_->setObjectName(QStringLiteral("ruleSubjects"));
    subjects_->setPlaceholderText(QStringLiteral("words or phrases"));
    subjects_->setFixedWidth(fieldWidth);
    // Tab moves on to the next field instead of typing a tab character into the text.
    subjects_->setTabChangesFocus(true);
    connect(subjects_->document(), &QTextDocument::contentsChanged, this, [this] { fitLines(*subjects_); });
    // The signal reports changes only, so the still empty field needs this first call to get its
    // height.
    fitLines(*subjects_);
    form->addRow(QStringLiteral("Subjects containing"), subjects_);
    senders_ = new QLineEdit(this);
    senders_->setObjectName(QStringLiteral("ruleSenders"));
    senders_->setPlaceholderText(QStringLiteral("addresses or domains"));
    senders_->setFixedWidth(fieldWidth);
    form->addRow(QStringLiteral("Senders"), senders_);
    column->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* save = new QPushButton(QStringLiteral("Save and Scan Again"), this);
    save->setObjectName(QStringLiteral("saveRules"));
    buttons::makeProminent(*save);
    // Saving doesn't hide the editor here; what happens next is up to the callback.
    connect(save, &QPushButton::clicked, this, [this] {
        if (onSave) onSave();
    });
    buttons->addWidget(save);
    column->addLayout(buttons);
}

// Setting the subjects also refits that field's height, through the contentsChanged connection.
void RulesPopover::setTexts(const Texts& texts) {
    words_->setText(QString::fromStdString(texts.words));
    subjects_->setPlainText(QString::fromStdString(texts.subjects));
    senders_->setText(QString::fromStdString(texts.senders));
}

RulesPopover::Texts RulesPopover::texts() const {
    return {words_->text().toStdString(), subjects_->toPlainText().toStdString(), senders_->text().toStdString()};
}

// `anchor` must be a descendant of the sheet, as mapTo requires, and must outlive its use in
// eventFilter, which keeps its address.
void RulesPopover::popUnder(QWidget& anchor) {
    anchor_ = &anchor;
    // The size must be settled first, because the centring below uses width().
    adjustSize();
    QWidget& sheet = *parentWidget();
    const QPoint below = anchor.mapTo(&sheet, QPoint(anchor.width() / 2, anchor.height()));
    // Centred under the button, kept inside the sheet.
    const int x = std::clamp(below.x() - width() / 2, 8, std::max(8, sheet.width() - width() - 8));
    move(x, below.y() + 4);
    raise();
    show();
    // The filter sees the events of the whole application, so it is installed only while the
    // editor is open.
    qApp->installEventFilter(this);
    words_->setFocus();
}

// Escape and an outside press both arrive here through hide, so the filter's removal and onClosed
// need no code of their own in either place.
void RulesPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    qApp->removeEventFilter(this);
    if (onClosed) onClosed();
}

// The focused field gets a key first, and it climbs to this frame if the field ignores it;
// accepting Escape ends the climb.
void RulesPopover::keyPressEvent(QKeyEvent* event) {
    // Escape closes the editor, not the sheet under it.
    if (event->key() == Qt::Key_Escape) {
        hide();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

bool RulesPopover::eventFilter(QObject* watched, QEvent* event) {
    // The application filter also sees objects that aren't widgets, so the type is checked before
    // the cast.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const bool inside = widget == this || isAncestorOf(widget);
        // The rules button toggles the editor itself.
        const bool onAnchor = anchor_ && (widget == anchor_ || anchor_->isAncestorOf(widget));
        // A press on the anchor is left alone: closing here would let the click that follows open
        // the editor again. The press isn't swallowed either, so an outside click still acts on
        // what it hits.
        if (!inside && !onAnchor) hide();
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace zeltara::mailimport
