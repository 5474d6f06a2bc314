/*
 * Builds the question row and keeps its buttons in step with the conversation. An edit of the
 * text, a change of chatBusy or a change of voiceState leads to refresh, which works out the
 * placeholder and the buttons afresh from the model and the draft, with no state of its own to
 * fall out of step. Return, the send button and its shortcut hand the draft to the function given
 * to the constructor; the field keeps its text until setDraft replaces it.
 */
#include "Zeltara/Ask/Composer.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Ask/AskTexts.hpp"
#include "Zeltara/Ask/ChatModel.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara {
namespace {

QToolButton* roundButton(std::string_view symbol, const QString& help, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(symbols::icon(symbol));
    // Taken from the title font's height, so the buttons grow with the text.
    const int size = QFontMetrics(look::font(TextStyle::title2)).height() + 4;
    button->setIconSize(QSize(size, size));
    button->setToolTip(help);
    button->setAccessibleName(name);
    return button;
}

}  // namespace

Composer::Composer(ChatModel& chat, std::function<void(const std::string& text)> send, QWidget* parent)
    : QWidget(parent), chat_(chat), sendText_(std::move(send)) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->addStretch(1);
    auto* rowWidget = new QWidget(this);
    rowWidget->setMaximumWidth(900);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // With a stretch of 100 against 1 on each side, the row takes nearly the whole width until it
    // reaches its maximum of 900; beyond that the two side stretches share the rest and keep it
    // centred.
    outer->addWidget(rowWidget, 100);
    outer->addStretch(1);

    auto* panel = new RoundedPanel(10, SystemColor::secondaryBackground, rowWidget);
    auto* inside = new QVBoxLayout(panel);
    inside->setContentsMargins(10, 10, 10, 10);
    field_ = new QPlainTextEdit(panel);
    field_->setObjectName(QStringLiteral("question"));
    field_->setFrameShape(QFrame::NoFrame);
    field_->setFont(look::font(TextStyle::body));
    // Tab moves on to the buttons instead of typing a tab character.
    field_->setTabChangesFocus(true);
    field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->viewport()->setAutoFillBackground(false);
    field_->setAutoFillBackground(false);
    field_->document()->setDocumentMargin(0);
    field_->installEventFilter(this);
    inside->addWidget(field_);
    row->addWidget(panel, 1, Qt::AlignBottom);

    voice_ = roundButton("waveform.circle.fill", QString(), QStringLiteral("Start voice conversation"), rowWidget);
    voice_->setIcon(symbols::tintedIcon("waveform.circle.fill", look::color(SystemColor::accent), voice_->iconSize().width()));
    connect(voice_, &QToolButton::clicked, this, [this] { chat_.startVoice(); });
    row->addWidget(voice_, 0, Qt::AlignBottom);

    stop_ = roundButton("stop.circle.fill", QStringLiteral("Stop"), QStringLiteral("Stop"), rowWidget);
    connect(stop_, &QToolButton::clicked, this, [this] { chat_.stopAnswer(); });
    row->addWidget(stop_, 0, Qt::AlignBottom);
    send_ = roundButton("arrow.up.circle.fill", QStringLiteral("Send (Return)"), QStringLiteral("Send"), rowWidget);
    send_->setIcon(symbols::tintedIcon("arrow.up.circle.fill", look::color(SystemColor::accent), send_->iconSize().width()));
    connect(send_, &QToolButton::clicked, this, [this] { sendText_(draft()); });
    row->addWidget(send_, 0, Qt::AlignBottom);
    auto* commandReturn = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // Active while the focus is in the field or on one of the row's buttons, not elsewhere in the
    // window.
    commandReturn->setContext(Qt::WidgetWithChildrenShortcut);
    connect(commandReturn, &QShortcut::activated, this, [this] {
        // Goes through the button, so the shortcut does nothing while an answer is written (the
        // button is hidden) or the draft is blank (it is disabled).
        if (send_->isVisible() && send_->isEnabled()) send_->click();
    });

    connect(field_, &QPlainTextEdit::textChanged, this, [this] {
        fitHeight();
        refresh();
    });
    chat_.chatBusy.onChange(this, [this] { refresh(); });
    chat_.voiceState.onChange(this, [this] { refresh(); });
    // No signal has come yet, so the first height and button states are worked out here.
    fitHeight();
    refresh();
}

std::string Composer::draft() const { return field_->toPlainText().toStdString(); }

// setPlainText emits textChanged, so the height and the send button follow a draft set from code
// as they follow typing.
void Composer::setDraft(const std::string& text) { field_->setPlainText(QString::fromStdString(text)); }

void Composer::focusQuestion() { field_->setFocus(Qt::OtherFocusReason); }

void Composer::refresh() {
    const bool voiceOn = chat_.voiceState() != zelt::VoiceState::off;
    field_->setPlaceholderText(QString::fromStdString(ask::composerPlaceholder(voiceOn)));
    const bool busy = chat_.chatBusy();
    // Default settings stand in until a model is attached, so that refresh can already run from
    // the constructor.
    const zelt::Settings settings = chat_.model() ? chat_.model()->settings() : zelt::Settings();
    voice_->setVisible(!voiceOn);
    voice_->setEnabled(!busy && settings.hasAPIKey());
    voice_->setToolTip(QString::fromStdString(ask::voiceHelp(settings)));
    stop_->setVisible(busy);
    send_->setVisible(!busy);
    // The trimming serves this test only; the draft is handed over as typed.
    send_->setEnabled(!zelt::text::trim(draft()).empty());
}

void Composer::fitHeight() {
    // From one line to eight, then it scrolls.
    const int line = field_->fontMetrics().lineSpacing();
    int lines = 0;
    // At least 1, because the loop divides by it and a viewport not yet laid out may have no
    // width.
    const int width = std::max(1, field_->viewport()->width());
    for (QTextBlock block = field_->document()->begin(); block.isValid(); block = block.next()) {
        const int advance = field_->fontMetrics().horizontalAdvance(block.text());
        // Estimates the rows a paragraph wraps to: 700 pixels of text in a width of 300 give 1 +
        // 700 / 300 = 3, and an empty paragraph gives 1. Breaks between words are not measured, so
        // the rows shown can differ.
        lines += 1 + advance / width;
    }
    lines = std::clamp(lines, 1, 8);
    // Three lines at a spacing of 17 give 3 * 17 + 4 = 55 pixels; twelve lines are held to eight,
    // 140 pixels.
    field_->setFixedHeight(lines * line + 4);
}

bool Composer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier, which is masked out so that it sends like
        // Return. Shift+Return fails the test and reaches the text edit, which starts a new line.
        if (isReturn && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            sendText_(draft());
            // Consumes the key, or the text edit would also insert a line break.
            return true;
        }
    }
    if (watched == field_ && event->type() == QEvent::Resize) fitHeight();
    return QWidget::eventFilter(watched, event);
}

}  // namespace zeltara
