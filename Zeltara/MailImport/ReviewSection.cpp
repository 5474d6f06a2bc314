/*
 * Lays out one column of chips, import outcome, tick instructions, table, empty message and
 * left-out list, and fills it from a MailSheetState. The constructor builds the widgets once, and
 * showContent then rebuilds the chips and outcome lines, hands the rows to the model and ends by
 * calling showTicks. showTicks can also run alone, when just the ticks, phase or disclosure have
 * changed, and leaves the rows untouched. User input goes the other way: clicks leave through the
 * std::function members, and the view follows when a new state is passed in.
 */
#include "Zeltara/MailImport/ReviewSection.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QTableView>
#include <QVBoxLayout>

#include "Zeltara/MailImport/CandidateTableModel.hpp"
#include "Zeltara/MailImport/LeftOutDisclosure.hpp"
#include "Zeltara/MailImport/MailSheetState.hpp"
#include "Zeltara/MailImport/MailSheetTexts.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/FlowLayout.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara::mailimport {
namespace {

// A small button, as wide as its word.
QToolButton* smallButton(const QString& text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(actionTitle(text));
    button->setFont(look::font(TextStyle::caption));
    return button;
}

}  // namespace

// Builds the widgets in the order they appear from top to bottom; what is visible is decided
// later, in showContent. Each lambda reads its callback member when the signal arrives, so the
// owner may set the callbacks after construction. An unset one is skipped, since calling an empty
// std::function throws.
ReviewSection::ReviewSection(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* chipBox = new QWidget(this);
    chips_ = new FlowLayout(8, 6, chipBox);
    chips_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chipBox);

    resultBox_ = new QWidget(this);
    resultLines_ = new QVBoxLayout(resultBox_);
    resultLines_->setContentsMargins(0, 0, 0, 0);
    resultLines_->setSpacing(4);
    column->addWidget(resultBox_);

    tickRow_ = new QWidget(this);
    auto* tickLine = new QHBoxLayout(tickRow_);
    tickLine->setContentsMargins(0, 0, 0, 0);
    tickLine->addWidget(styledLabel(
        QStringLiteral("Tick the messages to import. Messages with only one medical term start unticked."),
        TextStyle::caption, SystemColor::secondaryText, tickRow_));
    tickLine->addStretch();
    auto* all = smallButton(QStringLiteral("All"), tickRow_);
    all->setObjectName(QStringLiteral("tickAll"));
    connect(all, &QToolButton::clicked, this, [this] {
        if (onAll) onAll();
    });
    tickLine->addWidget(all);
    auto* none = smallButton(QStringLiteral("None"), tickRow_);
    none->setObjectName(QStringLiteral("tickNone"));
    connect(none, &QToolButton::clicked, this, [this] {
        if (onNone) onNone();
    });
    tickLine->addWidget(none);
    column->addWidget(tickRow_);

    model_ = new CandidateTableModel(this);
    // The model reports a tick here and it is passed on by message id. What the table shows as
    // ticked follows state.chosen, which showTicks gives to the model.
    model_->setOnTick([this](const std::string& id, bool on) {
        if (onTick) onTick(id, on);
    });
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("candidates"));
    // The model must be set before the header is configured below: the sections exist only once
    // the model supplies its columns, and a resize mode can't be set on a section that doesn't
    // exist.
    table_->setModel(model_);
    // Rows are ticked, not selected, so a click leaves no highlight and the table takes no
    // keyboard focus.
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setShowGrid(false);
    table_->setAlternatingRowColors(true);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideRight);
    table_->verticalHeader()->hide();
    // Row height follows the body font with 8 pixels to spare: a font 16 pixels high gives rows of
    // 24.
    table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(look::font(TextStyle::body)).height() + 8);
    QHeaderView* header = table_->horizontalHeader();
    header->setHighlightSections(false);
    // The minimum matches the tick column's 22 pixels, the narrowest width below; a larger minimum
    // would conflict with it.
    header->setMinimumSectionSize(22);
    const std::pair<int, int> widths[]{{CandidateTableModel::tick, 22},  {CandidateTableModel::date, 86},
                                       {CandidateTableModel::from, 190}, {CandidateTableModel::subject, 300},
                                       {CandidateTableModel::files, 44}, {CandidateTableModel::why, 170}};
    for (const auto& [section, width] : widths) header->resizeSection(section, width);
    // These three columns can't be dragged. The sender and reason columns keep the header's
    // default mode, in which the user can resize them.
    for (int section : {CandidateTableModel::tick, CandidateTableModel::date, CandidateTableModel::files}) {
        header->setSectionResizeMode(section, QHeaderView::Fixed);
    }
    // Subject takes whatever width the other columns leave, so its 300 above is no more than a
    // starting value.
    header->setSectionResizeMode(CandidateTableModel::subject, QHeaderView::Stretch);
    // The stretch factor of 1 gives the table the column's spare height while it is visible.
    column->addWidget(table_, 1);

    empty_ = new EmptyStateView("checkmark.circle", QStringLiteral("No new medical messages"),
                                QStringLiteral("Everything the rules recognise in this mailbox is already in your "
                                               "Medical folder."),
                                nullptr, this);
    empty_->setObjectName(QStringLiteral("noNewMessages"));
    empty_->setMaximumHeight(180);
    column->addWidget(empty_);

    leftOut_ = new LeftOutDisclosure(this);
    leftOut_->setOnToggled([this](bool on) {
        if (onLeftOutToggled) onLeftOutToggled(on);
    });
    column->addWidget(leftOut_);
}

// Takes the two lists from the state once, so that the chip counts, the visibility and the rows
// all come from the same values.
void ReviewSection::showContent(const MailSheetState& state) {
    // The chips are created anew on each call; without clearing first, they would pile up.
    clearLayout(*chips_);
    QWidget* chipBox = chips_->parentWidget();
    const auto candidates = state.candidates();
    const auto leftOut = state.leftOut();
    chips_->addWidget(new Chip(qt(newChip(static_cast<std::int64_t>(candidates.size()))),
                               look::color(SystemColor::accent), chipBox));
    chips_->addWidget(new Chip(qt(importedChip(state.importedCount())), look::color(SystemColor::secondaryText), chipBox));
    chips_->addWidget(new Chip(qt(leftOutChip(static_cast<std::int64_t>(leftOut.size()))),
                               look::color(SystemColor::secondaryText), chipBox));
    if (state.result) chips_->addWidget(new Chip(qt(addedChip(*state.result)), look::color(SystemColor::green), chipBox));
    showResult(state);

    // The instructions and the table show only with candidates. The empty message needs no
    // candidates and no result: after an import that leaves nothing to tick, the outcome lines
    // stand there instead of "No new medical messages".
    tickRow_->setVisible(!candidates.empty());
    table_->setVisible(!candidates.empty());
    empty_->setVisible(candidates.empty() && !state.result);
    model_->setRows(candidates, state.chosen);
    leftOut_->setMessages(leftOut, candidates.empty());
    // Comes after setRows, so that the ticks, the enabled state and the disclosure are applied to
    // the new rows.
    showTicks(state);
}

void ReviewSection::showTicks(const MailSheetState& state) {
    model_->setChosen(state.chosen);
    // Outside the review phase the table stays readable, but its ticks can't be changed.
    table_->setEnabled(state.phase == Phase::review);
    leftOut_->setExpanded(state.showLeftOut);
}

void ReviewSection::showResult(const MailSheetState& state) {
    clearLayout(*resultLines_);
    // Without a result the whole box is hidden, so the column keeps no gap for it. The old lines
    // are cleared before the early return, so none survive into a later result.
    resultBox_->setVisible(state.result.has_value());
    if (!state.result) return;
    resultLines_->addWidget(styledLabel(qt(resultLine(*state.result)), {.text = TextStyle::callout, .wrap = true}, resultBox_));
    if (state.result->note) {
        resultLines_->addWidget(
            iconLabel("paperclip", qt(*state.result->note), TextStyle::callout, SystemColor::orange, true, resultBox_));
    }
    // One caption line for each entry of notFetchedLines; an empty list adds nothing.
    for (const std::string& line : notFetchedLines(*state.result)) {
        resultLines_->addWidget(styledLabel(qt(line), TextStyle::caption, SystemColor::secondaryText, resultBox_));
    }
}

}  // namespace zeltara::mailimport
