/*
 * Shows one chat message as a column of widgets and keeps it in step with the message as it grows.
 * present() compares the new message with the stored one, then either rebuilds the column or only
 * replaces the text. A rebuild makes a question bubble or an answer with steps, charts, text,
 * sources and follow-ups. Clicks leave through the callbacks in the context, while the expanded
 * steps, the wait notice and the copy confirmation are kept in members that outlast a rebuild.
 */
#include "Zeltara/Ask/MessageView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Zeltara/Ask/AnswerText.hpp"
#include "Zeltara/Ask/AnswerTextView.hpp"
#include "Zeltara/Ask/AskTexts.hpp"
#include "Zeltara/Ask/ChatChartView.hpp"
#include "Zeltara/Ask/ClickablePanel.hpp"
#include "Zeltara/Model/DocRow.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Views/FlowLayout.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara {
namespace {

// A range of 0 to 0 makes Qt show a moving busy indicator instead of a percentage.
QProgressBar* smallProgress(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(36, 8);
    return bar;
}

// The symbol is sized to the line height of the style's font, so it matches text set beside it.
QLabel* symbolLabel(std::string_view symbol, TextStyle style, SystemColor color, QWidget* parent) {
    auto* label = new QLabel(parent);
    const int size = QFontMetrics(look::font(style)).height();
    label->setPixmap(symbols::tinted(symbol, size, look::color(color)));
    return label;
}

// A question's bubble asks to be as wide as its text on one line (each line, for a text of
// several), so it narrows, and the text wraps, only where the row has no more room. A
// wrapping label alone would ask for a narrow block of about a hundred points whatever the
// width of the column.
class QuestionBubble final : public RoundedPanel {
public:
    explicit QuestionBubble(QWidget* parent) : RoundedPanel(14, SystemColor::accent, 0.18, parent) {}
    void setText(QLabel* text) { text_ = text; }
    QSize sizeHint() const override {
        // Until setText and a layout are in place there is nothing to measure, so the panel's own
        // hint serves.
        if (!text_ || !layout()) return RoundedPanel::sizeHint();
        const QFontMetrics metrics(text_->font());
        int widest = 0;
        for (const QString& line : text_->text().split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        const QMargins padding = layout()->contentsMargins();
        // A point more than the advance: the label lays the text out in whole points.
        const int width = widest + 1 + padding.left() + padding.right();
        // With the 14 point side margins, a widest line of 200 asks for 200 + 1 + 28 = 229; the
        // height is the one the layout needs at that width.
        return {width, heightForWidth(width)};
    }

private:
    // Not owned through this pointer; the label is a child widget of the bubble.
    QLabel* text_ = nullptr;
};

// Everything but the messages' text: what decides the views an answer is made of.
bool sameShape(const zelt::ChatTranscript::Message& a, const zelt::ChatTranscript::Message& b) {
    // The text counts only as empty or not: its first piece changes which views are needed, while
    // later pieces only lengthen what is shown. A new message field that decides which views are
    // built belongs in this comparison.
    return a.id == b.id && a.role == b.role && a.steps == b.steps && a.isError == b.isError && a.spoken == b.spoken &&
           a.followUps == b.followUps && a.text.empty() == b.text.empty();
}

}  // namespace

MessageView::MessageView(const MessageContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(10);
}

// While an answer streams, "Hel" growing to "Hello" keeps the same shape, so only the text is
// replaced and the widgets stay. The first piece after an empty text causes a rebuild, which
// removes the thinking row.
void MessageView::present(const zelt::ChatTranscript::Message& message, bool busy, bool isLast) {
    // Both comparisons must come before message_ is overwritten, or no change would be seen.
    // built_ forces the first build even if the message equals the initial empty one.
    const bool reshape = !built_ || !sameShape(message, message_) || busy != busy_ || isLast != isLast_;
    const bool retext = message.text != message_.text;
    message_ = message;
    busy_ = busy;
    isLast_ = isLast;
    if (reshape) {
        rebuild();
    } else if (retext) {
        showText();
        if (stepsLabel_) stepsLabel_->setText(stepsLabelText());
    }
}

// All pointers into the old column are cleared before building, because the other methods take
// null to mean that this message has no such view. A new member that points into the column has to
// be cleared here too.
void MessageView::rebuild() {
    clearLayout(*layout_);
    stepsLabel_ = nullptr;
    stepsToggle_ = nullptr;
    stepsList_ = nullptr;
    answerRow_ = nullptr;
    text_ = nullptr;
    bubble_ = nullptr;
    sources_ = nullptr;
    followUps_ = nullptr;
    copyButton_ = nullptr;
    thinking_ = nullptr;
    built_ = true;
    if (message_.role == "user") {
        buildQuestion();
    } else {
        buildAnswer();
    }
}

void MessageView::buildQuestion() {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // The fixed 80 points keep a long question off the left edge, and the stretch after them
    // pushes a short one to the right.
    line->addSpacing(80);
    line->addStretch(1);
    if (message_.spoken) {
        QLabel* wave = symbolLabel("waveform", TextStyle::caption, SystemColor::secondaryText, row);
        wave->setToolTip(QStringLiteral("Spoken"));
        wave->setAccessibleName(QStringLiteral("Spoken"));
        line->addWidget(wave, 0, Qt::AlignBottom);
    }
    auto* bubble = new QuestionBubble(row);
    auto* inside = new QVBoxLayout(bubble);
    inside->setContentsMargins(14, 10, 14, 10);
    // A question without text yet shows an ellipsis, so the bubble is never blank; showText does
    // the same on later changes.
    bubble_ = selectable(styledLabel(message_.text.empty() ? QStringLiteral("\u2026") : qt(message_.text), TextStyle::body,
                                     std::nullopt, bubble));
    // The bubble measures this label for its size hint, so it must be handed over once created.
    bubble->setText(bubble_);
    inside->addWidget(bubble_);
    line->addWidget(bubble, 0, Qt::AlignBottom);
    layout_->addWidget(row);
}

QString MessageView::stepsLabelText() const {
    return qt(ask::stepsLabel(message_.steps, busy_, !message_.text.empty()));
}

// Builds a header with toggle, busy indicator and label above the list of steps. The list is built
// even when collapsed, so setStepsExpanded only has to show or hide it.
QWidget* MessageView::buildSteps() {
    auto* group = new QWidget(this);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(group);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    stepsToggle_ = new QToolButton(header);
    stepsToggle_->setAutoRaise(true);
    // Taken from showSteps_, so steps the user opened stay open when a new step causes a rebuild.
    stepsToggle_->setIcon(symbols::icon(showSteps_ ? "chevron.down" : "chevron.right"));
    stepsToggle_->setAccessibleName(QStringLiteral("Show steps"));
    connect(stepsToggle_, &QToolButton::clicked, this, [this] { setStepsExpanded(!showSteps_); });
    row->addWidget(stepsToggle_);
    if (busy_) row->addWidget(smallProgress(header));
    stepsLabel_ = styledLabel(stepsLabelText(), TextStyle::callout, SystemColor::secondaryText, header);
    row->addWidget(stepsLabel_);
    row->addStretch(1);
    column->addWidget(header);

    stepsList_ = new QWidget(group);
    auto* list = new QVBoxLayout(stepsList_);
    list->setContentsMargins(22, 4, 0, 0);
    list->setSpacing(8);
    for (const zelt::ChatStep& step : message_.steps) {
        auto* entry = new QWidget(stepsList_);
        auto* lines = new QVBoxLayout(entry);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(3);
        lines->addWidget(iconLabel(ask::toolSymbol(step.tool), qt(step.summary), TextStyle::callout, std::nullopt, true, entry));
        // Only this tool's detail is shown, as selectable text; other steps show just their
        // summary.
        if (step.tool == "sql_query") {
            QLabel* sql = selectable(styledLabel(qt(step.detail), TextStyle::caption, SystemColor::secondaryText, entry));
            QFont mono = sql->font();
            mono.setFamily(QStringLiteral("monospace"));
            // The hint lets Qt pick another fixed-pitch font where no family of that name exists.
            mono.setStyleHint(QFont::Monospace);
            sql->setFont(mono);
            lines->addWidget(sql);
        }
        list->addWidget(entry);
    }
    stepsList_->setVisible(showSteps_);
    column->addWidget(stepsList_);
    return group;
}

// The notice is stored even when no thinking row is on show, so a row built later starts with it.
void MessageView::setWaitNotice(const std::optional<std::string>& notice) {
    waitNotice_ = notice;
    if (thinking_) thinking_->setText(thinkingText());
}

QString MessageView::thinkingText() const {
    return waitNotice_ ? QString::fromStdString(*waitNotice_) : QStringLiteral("Thinking\u2026");
}

// Works before the steps exist as well: the choice is stored, and buildSteps applies it.
void MessageView::setStepsExpanded(bool expanded) {
    showSteps_ = expanded;
    if (stepsList_) stepsList_->setVisible(expanded);
    if (stepsToggle_) stepsToggle_->setIcon(symbols::icon(expanded ? "chevron.down" : "chevron.right"));
}

// Adds the parts from top to bottom, so the order of the calls is the order on screen.
void MessageView::buildAnswer() {
    if (!message_.steps.empty()) {
        // Steps take the place of the thinking row, since their header has its own busy indicator.
        layout_->addWidget(buildSteps());
    } else if (busy_ && message_.text.empty()) {
        auto* thinking = new QWidget(this);
        auto* row = new QHBoxLayout(thinking);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(smallProgress(thinking));
        thinking_ = styledLabel(thinkingText(), TextStyle::body, SystemColor::secondaryText, thinking);
        thinking_->setWordWrap(true);
        row->addWidget(thinking_, 1);
        layout_->addWidget(thinking);
    }
    for (const zelt::ChatStep& step : message_.steps) {
        // Charts go straight into the message's column, not into the list of steps, so they stay
        // visible when the steps are collapsed.
        if (!step.chart) continue;
        // The chart and context_.defaults are both dereferenced, so defaults must be set wherever
        // a step can carry a chart.
        layout_->addWidget(new ChatChartView(*step.chart, *context_.defaults, context_.now, context_.open, this));
    }

    answerRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(answerRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (message_.spoken) {
        QLabel* wave = symbolLabel("waveform", TextStyle::caption, SystemColor::secondaryText, answerRow_);
        wave->setContentsMargins(0, 3, 0, 0);
        wave->setToolTip(QStringLiteral("Spoken reply"));
        wave->setAccessibleName(QStringLiteral("Spoken reply"));
        row->addWidget(wave, 0, Qt::AlignTop);
    }
    text_ = new AnswerTextView(context_.link, answerRow_);
    row->addWidget(text_, 1);
    layout_->addWidget(answerRow_);
    // Needs text_ and answerRow_, both created just above; it also hides the row while there is no
    // body.
    showText();

    // Sources and the copy button wait until the answer is finished, and are left out for errors
    // and empty answers. Follow-ups appear under the last message only, so they go when another
    // message follows; isLast_ is part of the rebuild test for that reason.
    if (!busy_ && !message_.text.empty() && !message_.isError) {
        layout_->addWidget(buildSources());
        if (isLast_ && !message_.followUps.empty()) layout_->addWidget(buildFollowUps());
    }
}

void MessageView::showText() {
    // No answer view means that the message is a question, or that nothing has been built yet.
    if (!text_) {
        if (bubble_) {
            bubble_->setText(message_.text.empty() ? QStringLiteral("\u2026") : qt(message_.text));
            bubble_->parentWidget()->updateGeometry();  // its width follows the text
        }
        return;
    }
    const std::string body = ask::answerBody(message_.text);
    // Tests the body, not the raw text, because answerBody may return nothing to show for a text
    // that is not empty.
    answerRow_->setVisible(!body.empty());
    text_->setRuns(ask::answerRuns(body), message_.isError ? SystemColor::red : SystemColor::text);
}

// Makes one chip for each source found in the text, then the copy button, so an answer without
// sources still has a row to copy from.
QWidget* MessageView::buildSources() {
    sources_ = new QWidget(this);
    auto* flow = new FlowLayout(6, 6, sources_);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const ask::SourceRef& source : ask::sources(message_.text)) {
        // Without a lookup, or when it finds no row, the chip is titled "Document" but can still
        // be clicked.
        const std::optional<DocRow> row = context_.document ? context_.document(source.id) : std::nullopt;
        // The source is captured by value because the click comes long after the loop and its list
        // are gone.
        auto* chip = new ClickablePanel(10, SystemColor::secondaryText, 0.12, [this, source] {
            if (context_.open) context_.open(source.id, source.page);
        }, sources_);
        chip->setToolTip(plainToolTip(qt(ask::chipToolTip(source.page))));
        auto* line = new QHBoxLayout(chip);
        line->setContentsMargins(8, 3, 8, 3);
        line->setSpacing(4);
        line->addWidget(symbolLabel("doc.text", TextStyle::caption2, SystemColor::text, chip));
        QLabel* title = styledLabel(QString(), TextStyle::caption, std::nullopt, chip);
        const QString fullTitle = row ? qt(row->title) : QStringLiteral("Document");
        // Cut to 260 points so one long title cannot fill the row; the accessible name below keeps
        // the full title.
        title->setText(QFontMetrics(title->font()).elidedText(fullTitle, Qt::ElideRight, 260));
        line->addWidget(title);
        if (row && row->docDate && !row->docDate->empty())
            line->addWidget(styledLabel(qt(Fmt::date(row->docDate)), TextStyle::caption, SystemColor::secondaryText, chip));
        chip->setAccessibleName(fullTitle);
        flow->addWidget(chip);
    }
    copyButton_ = new QToolButton(sources_);
    copyButton_->setAutoRaise(true);
    copyButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    copyButton_->setFont(look::font(TextStyle::caption));
    copyButton_->setToolTip(QStringLiteral("Copy this answer"));
    look::setTextColor(*copyButton_, SystemColor::secondaryText);
    connect(copyButton_, &QToolButton::clicked, this, [this] { copyAnswer(); });
    // Sets text and icon from copies_, so a button rebuilt during a confirmation still says
    // "Copied".
    showCopyButton();
    flow->addWidget(copyButton_);
    return sources_;
}

void MessageView::showCopyButton() {
    if (!copyButton_) return;
    const bool confirming = copies_ > 0;
    copyButton_->setText(confirming ? QStringLiteral("Copied") : QStringLiteral("Copy"));
    copyButton_->setIcon(symbols::tintedIcon(confirming ? "checkmark" : "doc.on.doc", look::color(SystemColor::secondaryText)));
}

// Copies the body with its Markdown marks as written, not the styled runs on screen.
void MessageView::copyAnswer() {
    if (context_.copy) context_.copy(qt(ask::answerBody(message_.text)));
    ++copies_;
    showCopyButton();
    // Each click shows the confirmation for 1.5 s; the first timer to end clears it.
    QTimer::singleShot(1500, this, [this] {
        copies_ = 0;
        showCopyButton();
    });
}

QWidget* MessageView::buildFollowUps() {
    followUps_ = new QWidget(this);
    auto* column = new QVBoxLayout(followUps_);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(6);
    for (const std::string& question : message_.followUps) {
        // The question is captured by value, so the click sends this text even if message_ has
        // been replaced since.
        auto* button = new ClickablePanel(9, SystemColor::secondaryBackground, 1, [this, question] {
            if (context_.followUp) context_.followUp(question);
        }, followUps_);
        // The panel has no text of its own, as the question sits in a child label, so the name is
        // set here.
        button->setAccessibleName(qt(question));
        auto* line = new QHBoxLayout(button);
        line->setContentsMargins(10, 6, 10, 6);
        line->setSpacing(6);
        line->addWidget(symbolLabel("arrow.turn.down.right", TextStyle::caption, SystemColor::accent, button), 0, Qt::AlignVCenter);
        QLabel* text = styledLabel(qt(question), TextStyle::body, std::nullopt, button);
        text->setWordWrap(true);
        line->addWidget(text, 1);
        column->addWidget(button);
    }
    return followUps_;
}

}  // namespace zeltara
