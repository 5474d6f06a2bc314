/*
 * Shows the actions for a selection of several documents above a read-only list of them.
 * setDocuments is the way in: it stores the rows in docs_, passes them to the tag editor,
 * refreshes the buttons and rebuilds the list if it has to. The button handlers read docs_ at the
 * moment of the click, so they act on the latest selection. refreshButtons also runs when the
 * model's isProcessing changes, without a new selection.
 */
#include "Zeltara/Documents/BulkActionsPane.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Documents/DocumentActions.hpp"
#include "Zeltara/Documents/DocumentCommands.hpp"
#include "Zeltara/Documents/TagEditor.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara::documents {
namespace {

QPushButton* actionButton(const QString& title, const char* symbol, QWidget* parent) {
    auto* button = new QPushButton(symbols::icon(symbol), actionTitle(title), parent);
    return button;
}

// One display-only row: date, title over file name, status chip.
QWidget* documentRow(const DocRow& row, QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 3, 0, 3);
    auto* date = styledLabel(QString::fromStdString(Fmt::date(row.docDate)), TextStyle::body,
                             SystemColor::secondaryText, widget);
    // The same width in each row, so the titles line up below one another.
    date->setFixedWidth(100);
    line->addWidget(date);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* title = styledLabel(QString::fromStdString(row.title), TextStyle::body, std::nullopt, widget);
    title->setMinimumWidth(40);
    // Ignored drops the text's own width from the layout, so a long title or file name cannot
    // widen the row and push the status chip out of view. The title still keeps at least 40
    // pixels.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(title);
    auto* file =
        styledLabel(QString::fromStdString(row.filename), TextStyle::caption, SystemColor::secondaryText, widget);
    file->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(file);
    line->addLayout(texts, 1);
    line->addWidget(new StatusChip(row, widget));
    return widget;
}

}  // namespace

BulkActionsPane::BulkActionsPane(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    title_ = styledLabel(QString(), TextStyle::body, std::nullopt, this);
    // The label is styled as body text first and then given the larger font, as the title needs a
    // weight of its own.
    QFont font = look::font(TextStyle::title2);
    font.setWeight(QFont::DemiBold);
    title_->setFont(font);
    column->addWidget(title_);
    // Starts without documents; setDocuments supplies them.
    tags_ = new TagEditor(model_, {}, this);
    column->addWidget(tags_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    process_ = actionButton(QStringLiteral("Process"), "sparkles", this);
    merge_ = actionButton(QStringLiteral("Merge as Versions\u2026"), "square.on.square", this);
    ignore_ = actionButton(QStringLiteral("Ignore"), "eye.slash", this);
    trash_ = actionButton(QStringLiteral("Move to Trash\u2026"), "trash", this);
    // Works on a copy of the button's palette and changes only the text colour, so the rest of the
    // button keeps the look of its neighbours.
    QPalette destructive = trash_->palette();
    destructive.setColor(QPalette::ButtonText, look::color(SystemColor::red));
    trash_->setPalette(destructive);
    for (QPushButton* button : {process_, merge_, ignore_, trash_}) buttons->addWidget(button);
    buttons->addStretch();
    column->addLayout(buttons);
    // The IDs are worked out at the click, and only those that processableIDs picks are passed on,
    // which may be fewer than the selection.
    connect(process_, &QPushButton::clicked, this, [this] { model_.process(processableIDs(docs_)); });
    connect(merge_, &QPushButton::clicked, this, [this] { model_.docSheet = DocSheet::merge(ids()); });
    connect(ignore_, &QPushButton::clicked, this, [this] {
        // The same test gives the button its caption in refreshButtons, so the click does what the
        // button says. Both values are copied into the change, which runs in the background and
        // must not follow a later selection.
        const bool ignore = !allIgnored(docs_);
        const auto targets = ids();
        model_.changeLibrary(
            [targets, ignore](zelt::Library& library, const std::stop_token&) { library.setIgnored(targets, ignore); });
    });
    connect(trash_, &QPushButton::clicked, this, [this] {
        // Targets first, then the flag, so that the confirmation finds the IDs of this selection.
        model_.trashTargets = ids();
        model_.showTrashConfirm = true;
    });

    auto* scroll = new QScrollArea(this);
    listColumn_ = scrollColumn(*scroll, {.scroll = {.sideways = Qt::ScrollBarAsNeeded}});
    list_ = scroll->widget();
    column->addWidget(scroll, 1);
    // Keeps Process in step with a run that starts or ends while the selection stays the same.
    model_.isProcessing.onChange(this, [this] { refreshButtons(); });
}

std::vector<std::string> BulkActionsPane::ids() const {
    std::vector<std::string> ids;
    for (const DocRow& row : docs_) ids.push_back(row.id);
    return ids;
}

void BulkActionsPane::setDocuments(std::vector<DocRow> docs) {
    // The screen passes the selection on every change of the model; the list is rebuilt only
    // when the documents differ.
    const bool same = docs == docs_ && listColumn_->count() > 0;
    docs_ = std::move(docs);
    title_->setText(QString::fromStdString(bulkTitle(docs_.size())));
    tags_->setDocuments(docs_);
    // The title, tags and buttons are brought up to date even when the list stays, because
    // canProcess also depends on the model's state and not only on the rows.
    refreshButtons();
    if (same) return;
    clearLayout(*listColumn_);
    for (const DocRow& row : docs_) listColumn_->addWidget(documentRow(row, list_));
    listColumn_->addStretch();
}

// Needs docs_ to be current, so setDocuments calls it after the move.
void BulkActionsPane::refreshButtons() {
    process_->setEnabled(canProcess(docs_, model_.isProcessing()));
    process_->setToolTip(QString::fromStdString(processHelp(docs_)));
    const bool stop = allIgnored(docs_);
    ignore_->setText(stop ? QStringLiteral("Stop Ignoring") : QStringLiteral("Ignore"));
    ignore_->setIcon(symbols::icon(stop ? "eye" : "eye.slash"));
}

}  // namespace zeltara::documents
