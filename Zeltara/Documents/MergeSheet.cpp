/*
 * Offers the documents as radio buttons and passes the ids, the chosen main version and the Trash
 * option to the model. primary_ carries the choice: the constructor seeds it with the proposal,
 * the radio buttons overwrite it, each rebuild of the rows reads it back, and merge hands it on.
 * The layout, the button group and the Merge button must exist before showChoices first runs, as
 * it uses all three.
 */
#include "Zeltara/Documents/MergeSheet.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "Zeltara/Documents/MergeChoice.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara {
namespace {

// Fusion outlines radio buttons and check boxes a shade darker than the window, which vanishes
// on the dark window; there the outline comes from a lighter shade.
void outlineVisibly(QWidget& control) {
    if (look::current() != Appearance::dark) return;
    QPalette palette = control.palette();
    // Only this control's own palette changes, so the window behind it keeps its colour.
    palette.setColor(QPalette::Window, look::color(SystemColor::tertiaryText).lighter(150));
    control.setPalette(palette);
}

}  // namespace

MergeSheet::MergeSheet(AppModel& model, std::vector<std::string> ids, QWidget* parent)
    : QDialog(parent), model_(model), ids_(std::move(ids)) {
    setObjectName(QStringLiteral("mergeSheet"));
    setWindowTitle(QStringLiteral("Merge as Versions of One Document"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    // Ties the dialog to its layout's size hint, so it grows and shrinks with the rows and
    // showChoices needs no resizing of its own.
    column->setSizeConstraint(QLayout::SetFixedSize);

    column->addWidget(styledLabel(QStringLiteral("Merge as Versions of One Document"), TextStyle::title3, SystemColor::text, this));
    auto* explanation = styledLabel(
        QStringLiteral("Choose the main version. The others are kept as \u201Cother versions\u201D: they stay viewable from "
                       "the main document but are left out of lists, labs, the timeline and Ask, so nothing is counted "
                       "twice. Tags and notes are combined."),
        TextStyle::callout, SystemColor::secondaryText, this);
    explanation->setWordWrap(true);
    // A wrapped label's height depends on its width, so the width is pinned: 560 less the two
    // margins of 20 leaves 520.
    explanation->setFixedWidth(520);
    column->addWidget(explanation);

    auto* picker = new QHBoxLayout;
    picker->setSpacing(12);
    auto* pickerLabel = new QLabel(QStringLiteral("Main version"), this);
    picker->addWidget(pickerLabel, 0, Qt::AlignTop);
    choices_ = new QVBoxLayout;
    choices_->setSpacing(8);
    picker->addLayout(choices_, 1);
    column->addLayout(picker);
    // Radio buttons exclude each other by themselves only among siblings. Each one here sits in
    // its own row widget, so the group is what keeps the choice single.
    group_ = new QButtonGroup(this);

    trashOthers_ = new QCheckBox(QStringLiteral("Move the other versions' files to the Trash"), this);
    outlineVisibly(*trashOthers_);
    column->addWidget(trashOthers_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Keeps Return on Merge even while Cancel has the focus.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    merge_ = new QPushButton(QStringLiteral("Merge"), this);
    merge_->setObjectName(QStringLiteral("merge"));
    merge_->setDefault(true);
    buttons::makeProminent(*merge_);
    connect(merge_, &QPushButton::clicked, this, [this] { merge(); });
    buttons->addWidget(merge_);
    column->addLayout(buttons);

    // The proposal is made once, before the rows are first shown. Later document changes only call
    // showChoices, so they never replace what the user picked.
    primary_ = MergeChoice::proposedMain(ids_, MergeChoice::rows(ids_, model_.documents()));
    showChoices();
    model_.documents.onChange(this, [this] { showChoices(); });
}

// Rebuilds the rows from ids_ and the current documents, and selects the row that matches
// primary_.
void MergeSheet::showChoices() {
    while (QLayoutItem* item = choices_->takeAt(0)) {
        // Deleting a row widget also deletes the radio button and caption inside it.
        delete item->widget();
        delete item;
    }
    // buttons() returns a list of its own, so removing from the group during the loop does not
    // disturb the iteration.
    for (QAbstractButton* button : group_->buttons()) group_->removeButton(button);

    for (const DocRow& row : MergeChoice::rows(ids_, model_.documents())) {
        auto* choice = new QWidget(this);
        auto* lines = new QVBoxLayout(choice);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(1);
        auto* radio = new QRadioButton(actionTitle(row.filename), choice);
        // Set before the signal is connected, so restoring the selection does not run the handler
        // below.
        radio->setChecked(row.id == primary_);
        outlineVisibly(*radio);
        group_->addButton(radio);
        // toggled fires for the button that goes off as well as for the one that goes on; only the
        // latter may write primary_.
        connect(radio, &QRadioButton::toggled, this, [this, id = row.id](bool on) {
            if (on) primary_ = id;
        });
        lines->addWidget(radio);
        auto* caption = styledLabel(QString::fromStdString(MergeChoice::caption(row)), TextStyle::caption,
                               SystemColor::secondaryText, choice);
        // Under the file name, past the radio button's indicator.
        caption->setContentsMargins(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                                        style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing),
                                    0, 0, 0);
        lines->addWidget(caption);
        choices_->addWidget(choice);
    }
    // With no ids at all the proposal is empty, and Merge stays disabled.
    merge_->setEnabled(!primary_.empty());
}

void MergeSheet::merge() {
    if (primary_.empty()) return;
    // ids_ includes the main version itself. The sheet closes right after the request and does not
    // look at the outcome.
    model_.merge(ids_, primary_, trashOthers_->isChecked());
    accept();
}

}  // namespace zeltara
