/*
 * Builds the sheet from a fixed frame (heading, scrolling list, empty state, Done) and a list of
 * cards that is thrown away and rebuilt on each change. groups_ holds the candidates the model
 * found and skipped_ the keys of dismissed groups; showGroups filters the first by the second and
 * makes one card per remaining group. It runs at construction, when the candidates arrive, when
 * the documents change and after a dismissal. From a card, control goes back to the model, either
 * to open a document or to start a merge.
 */
#include "Zeltara/Documents/LikelyDuplicatesSheet.hpp"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "Zeltara/Documents/DuplicateGroups.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/ElidedLabel.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/SheetRoom.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara {
namespace {

// The most the list of groups takes before it scrolls.
constexpr int duplicatesListHeight = 480;

// Its fixed height stands in for the list, which is hidden whenever this view shows.
QWidget* emptyState(QWidget* parent) {
    auto* view = new EmptyStateView("checkmark.circle", QStringLiteral("No likely duplicates"), QString(), nullptr, parent);
    view->setObjectName(QStringLiteral("noDuplicates"));
    view->setFixedHeight(160);
    return view;
}

}  // namespace

LikelyDuplicatesSheet::LikelyDuplicatesSheet(AppModel& model, QWidget* parent) : QDialog(parent), model_(model) {
    setObjectName(QStringLiteral("duplicatesSheet"));
    setWindowTitle(QStringLiteral("Likely Duplicates"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(640);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    column->addWidget(styledLabel(QStringLiteral("Likely Duplicates"), TextStyle::title3, SystemColor::text, this));
    column->addWidget(styledLabel(
        QStringLiteral("Same file name with a different extension, or the same date and type with a very similar title."),
        TextStyle::callout, SystemColor::secondaryText, this));

    scroll_ = new QScrollArea(this);
    cards_ = scrollColumn(*scroll_, {.spacing = 10});
    column->addWidget(scroll_);
    empty_ = emptyState(this);
    column->addWidget(empty_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done);
    column->addLayout(buttons);

    // groups_ is still empty at this first call, so the sheet starts with the empty state and
    // switches to cards once candidates are found.
    showGroups();
    model_.documents.onChange(this, [this] { showGroups(); });
    // Once per presentation; the answer is dropped when the sheet has closed meanwhile.
    model_.duplicateCandidates([sheet = QPointer<LikelyDuplicatesSheet>(this)](std::vector<std::vector<std::string>> found) {
        if (!sheet) return;
        sheet->groups_ = std::move(found);
        sheet->showGroups();
    });
}

// Deletes the old cards at once, not deferred, so it must not be called directly from the click of
// a button on a card.
void LikelyDuplicatesSheet::showGroups() {
    // takeAt gives up the layout item but leaves its widget alone, so both are deleted here. The
    // closing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = cards_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto visible = DuplicateGroups::visible(groups_, skipped_);
    for (const auto& group : visible) cards_->addWidget(card(group));
    // Takes up spare height below the cards, so that they stay packed at the top.
    cards_->addStretch();
    // Visibility is settled before anything is measured, because a hidden widget takes no room in
    // the dialog's layout.
    scroll_->setVisible(!visible.empty());
    empty_->setVisible(visible.empty());
    // The scroll area is as tall as its cards, up to its maximum and to what the screen (and
    // the window that carries the sheet) leaves it; the rest scrolls, Done stays in view.
    const int cards = std::min(duplicatesListHeight, scroll_->widget()->sizeHint().height());
    scroll_->setFixedHeight(cards);
    adjustSize();
    // height() is the whole dialog after adjustSize. With cards 900 high the list first gets 480;
    // if the dialog then comes to 700 and the room is 600, over is 100 and the list shrinks to
    // 380.
    const int over = std::max(0, height() - sheetRoom(*this));
    if (over > 0) {
        scroll_->setFixedHeight(std::max(0, cards - over));
        adjustSize();
    }
    // Comes last because the position depends on the final size.
    keepOnScreen(*this);
}

QWidget* LikelyDuplicatesSheet::card(const std::vector<std::string>& group) {
    // Made without a parent; adding the card to cards_ hands it to the widget that layout manages.
    auto* panel = new RoundedPanel(8, SystemColor::secondaryBackground);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    for (const std::string& id : group) {
        // An id without a document gets no row, yet the key and the merge below still use the
        // whole group.
        if (const auto row = model_.document(id)) column->addWidget(documentRow(*row, panel));
    }
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* notDuplicates = new QPushButton(QStringLiteral("Not Duplicates"), panel);
    // Push buttons in a dialog are auto-default and would take Return from Done when focused; the
    // other buttons on the cards switch this off too.
    notDuplicates->setAutoDefault(false);
    // A dismissal is remembered by key, not by position, so it still holds after groups_ is
    // replaced or the cards are rebuilt.
    const std::string key = DuplicateGroups::key(group);
    // Deferred: the card that holds the button is rebuilt.
    connect(notDuplicates, &QPushButton::clicked, this, [this, key] {
        skipped_.insert(key);
        QMetaObject::invokeMethod(this, [this] { showGroups(); }, Qt::QueuedConnection);
    });
    actions->addWidget(notDuplicates);
    auto* merge = new QPushButton(QStringLiteral("Merge\u2026"), panel);
    merge->setAutoDefault(false);
    buttons::makeProminent(*merge);
    // The group is captured by value: the reference points into a list local to showGroups, which
    // is gone by the time of a click.
    connect(merge, &QPushButton::clicked, this, [this, group] { model_.docSheet = DocSheet::merge(group); });
    actions->addWidget(merge);
    column->addLayout(actions);
    return panel;
}

QWidget* LikelyDuplicatesSheet::documentRow(const DocRow& row, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* date = styledLabel(QString::fromStdString(Fmt::date(row.docDate)), TextStyle::body, SystemColor::secondaryText, line);
    // The same width in each row lines up the titles of a card.
    date->setFixedWidth(100);
    layout->addWidget(date, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new ElidedLabel(QString::fromStdString(row.title), line));
    texts->addWidget(styledLabel(QString::fromStdString(DuplicateGroups::caption(row)), TextStyle::caption,
                            SystemColor::secondaryText, line));
    // The text column takes all spare width.
    layout->addLayout(texts, 1);
    auto* open = new QPushButton(QStringLiteral("Open"), line);
    open->setFlat(true);
    open->setAutoDefault(false);
    open->setCursor(Qt::PointingHandCursor);
    QPalette linkPalette = open->palette();
    linkPalette.setColor(QPalette::ButtonText, look::color(SystemColor::accent));
    open->setPalette(linkPalette);
    // Copies the id, since the row belongs to a temporary in card and does not outlive the
    // building of the card.
    connect(open, &QPushButton::clicked, this, [this, id = row.id] {
        model_.open(id);
        accept();
    });
    layout->addWidget(open, 0, Qt::AlignVCenter);
    return line;
}

}  // namespace zeltara
