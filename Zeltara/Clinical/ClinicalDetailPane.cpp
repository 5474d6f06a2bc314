/*
 * Builds a stack of two pages once, a placeholder and a scrolling column, and afterwards refills
 * only parts of it. Each showItem call with an item discards the header widgets and makes new
 * ones, while the mention list below them is permanent and gets new rows through setMentions. The
 * two calls are independent, so both are needed to keep header and mentions on the same item.
 * Clicks act on the AppModel: a list row opens a document page, and the action buttons switch the
 * sidebar screen.
 */
#include "Zeltara/Clinical/ClinicalDetailPane.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Zeltara/Clinical/ClinicalTexts.hpp"
#include "Zeltara/Clinical/DoseHistoryTexts.hpp"
#include "Zeltara/Clinical/LinkRowList.hpp"
#include "Zeltara/Clinical/LinkRows.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/Conversation.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/FlowLayout.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara::clinical {
namespace {

// A rounded box on the secondary background holding a painted list.
QWidget* boxed(QWidget* list, QWidget* parent) {
    auto* box = new RoundedPanel(8, SystemColor::secondaryBackground, parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(list);
    // Both lists are created without a parent and get their owner here, so the box deletes its
    // list along with itself. The dose list therefore goes when the header section around it goes.
    list->setParent(box);
    return box;
}

QPushButton* smallButton(std::string_view symbol, const QString& title, QWidget* parent) {
    auto* button = new QPushButton(symbols::icon(symbol), actionTitle(title), parent);
    button->setFont(look::font(TextStyle::callout));
    // Fixed in both directions, so the buttons keep the size their content needs and the stretch
    // ending the action row takes the spare width.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

}  // namespace

ClinicalDetailPane::ClinicalDetailPane(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("clinicalDetail"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);
    empty_ = new EmptyStateView("list.bullet.rectangle", QStringLiteral("Select an item"),
                                QStringLiteral("Every mention is listed with the document and page it comes from."),
                                nullptr, stack_);
    // The first page added to a QStackedWidget becomes the current one, so the pane starts on the
    // placeholder before any showItem call.
    stack_->addWidget(empty_);

    scroll_ = new QScrollArea(stack_);
    auto* column = scrollColumn(*scroll_, {.margins = {20, 16, 20, 20}, .spacing = 12,
                                           .scroll = {.sideways = Qt::ScrollBarAsNeeded}});
    // Must follow scrollColumn, which is what gives the scroll area the widget fetched here.
    content_ = scroll_->widget();
    // The header has a host widget and layout of its own so that rebuildHeader can empty it
    // without touching the heading, mention list and caption further down the column.
    auto* headerHost = new QWidget(content_);
    header_ = new QVBoxLayout(headerHost);
    header_->setContentsMargins(0, 0, 0, 0);
    header_->setSpacing(12);
    column->addWidget(headerHost);

    heading_ = styledLabel(QString(), TextStyle::headline, std::nullopt, content_);
    heading_->setObjectName(QStringLiteral("mentionsHeading"));
    column->addWidget(heading_);
    mentionList_ = new LinkRowList(92, QStringLiteral("Open this page of the document"));
    mentionList_->setObjectName(QStringLiteral("mentionList"));
    // The row number is an index into mentions_, which holds because setMentions builds the rows
    // from that vector in the same order. Activating a mention without a docID does nothing.
    connect(mentionList_, &LinkRowList::activated, this, [this](int row) {
        const MentionRow& mention = mentions_.at(static_cast<std::size_t>(row));
        if (mention.docID) model_.open(*mention.docID, mention.page);
    });
    column->addWidget(boxed(mentionList_, content_));
    column->addWidget(styledLabel(
        QStringLiteral("Names, doses and statuses are machine-extracted from the documents. Similar wordings and "
                       "brand/generic names are grouped automatically; the wordings above show exactly what was "
                       "grouped."),
        {TextStyle::caption, SystemColor::secondaryText, 1, std::nullopt, true}, content_));
    column->addStretch(1);
    stack_->addWidget(scroll_);
    setMinimumWidth(380);
}

bool ClinicalDetailPane::showsPlaceholder() const { return stack_->currentWidget() == empty_; }

// Only the item's id is kept after the call. With no item just the page is switched: the last
// header and mentions stay built behind the placeholder until the next calls replace them.
void ClinicalDetailPane::showItem(const ClinicalItem* item, ClinicalTab tab, const zelt::Clinical::Medication* medication) {
    if (!item) {
        // Forgetting the id makes the next item count as new, even when it is the one shown
        // before.
        itemName_.reset();
        stack_->setCurrentWidget(empty_);
        return;
    }
    // Has to be compared before itemName_ is overwritten. Despite its name it holds the id, and
    // while it is empty it equals no id, so the first item counts as new.
    const bool sameItem = itemName_ == item->id;
    itemName_ = item->id;
    rebuildHeader(*item, tab, medication);
    stack_->setCurrentWidget(scroll_);
    // A refresh of the same item keeps the reader's scroll position; only a different item goes
    // back to the top.
    if (!sameItem) scroll_->ensureVisible(0, 0);
}

void ClinicalDetailPane::rebuildHeader(const ClinicalItem& item, ClinicalTab tab,
                                       const zelt::Clinical::Medication* medication) {
    clearLayout(*header_);
    QWidget* host = header_->parentWidget();
    // The old list belonged to the header just cleared. The pointer stays null unless doseHistory
    // runs at the end, so doseList() returns null for an item without a dose section.
    doseList_ = nullptr;

    auto* title = selectable(styledLabel(qt(item.name), {TextStyle::title2, std::nullopt, 1, QFont::DemiBold, true}, host));
    title->setObjectName(QStringLiteral("itemTitle"));
    header_->addWidget(title);

    auto* chips = new QWidget(host);
    chips->setObjectName(QStringLiteral("itemChips"));
    auto* flow = new FlowLayout(6, 6, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const DetailChip& chip : detailChips(item)) flow->addWidget(new Chip(qt(chip.text), look::color(chip.color), chips));
    header_->addWidget(chips);

    if (item.note) {
        header_->addWidget(iconLabel("info.circle", qt(*item.note), TextStyle::callout, SystemColor::secondaryText, true, host));
    }
    // A single wording means nothing was grouped, so the block is left out. The names "Aspirin"
    // and "ASA" would give one selectable label with two bulleted lines.
    if (item.names.size() >= 2) {
        header_->addWidget(styledLabel(QStringLiteral("Written in the documents as"),
                                       {TextStyle::caption, SystemColor::secondaryText, 1, QFont::DemiBold}, host));
        QStringList lines;
        for (const std::string& name : item.names) lines << QStringLiteral("• ") + qt(name);
        auto* wordings = selectable(styledLabel(lines.join(QLatin1Char('\n')), TextStyle::callout, std::nullopt, host));
        wordings->setObjectName(QStringLiteral("wordings"));
        header_->addWidget(wordings);
    }

    // In a widget of its own: clearing the header deletes widgets, not those of nested layouts.
    auto* actionRow = new QWidget(host);
    auto* actions = new QHBoxLayout(actionRow);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    // askButton() returns null when the button is not built. The condition is tested only during a
    // rebuild, so a key added later shows its effect at the next showItem.
    ask_ = nullptr;
    // Hidden until the assistant can take the question (an API key, and the Ask screen there).
    if (model_.settings().hasAPIKey() && model_.conversation().acceptsQuestions()) {
        ask_ = smallButton("bubble.left.and.text.bubble.right", QStringLiteral("Ask about this"), actionRow);
        ask_->setObjectName(QStringLiteral("askAboutThis"));
        // The question is made now and captured by value, because the item reference may no longer
        // be valid when the button is clicked.
        connect(ask_, &QPushButton::clicked, this, [this, question = askQuestion(item.name)] {
            model_.selection = SidebarItem::ask;
            model_.conversation().send(question);
        });
        actions->addWidget(ask_);
    }
    search_ = smallButton("magnifyingglass", QStringLiteral("Search documents"), actionRow);
    search_->setObjectName(QStringLiteral("searchDocuments"));
    // The request text is stored before the selection changes, so it is already in place for
    // whatever reacts to the switch to the search screen.
    connect(search_, &QPushButton::clicked, this, [this, text = searchRequestText(item.name)] {
        model_.searchRequest = text;
        model_.selection = SidebarItem::search;
    });
    actions->addWidget(search_);
    actions->addStretch(1);
    header_->addWidget(actionRow);

    if (tab == ClinicalTab::medications && medication && showsDoseHistory(*medication)) {
        header_->addWidget(doseHistory(*medication));
    }
}

// Builds the section under the header's host, so the next rebuild clears it with the rest, and
// sets doseList_ as a side effect.
QWidget* ClinicalDetailPane::doseHistory(const zelt::Clinical::Medication& medication) {
    auto* section = new QWidget(header_->parentWidget());
    section->setObjectName(QStringLiteral("doseHistory"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(6);
    column->addWidget(styledLabel(QStringLiteral("Dose history"), TextStyle::headline, std::nullopt, section));
    doseList_ = new LinkRowList(92, QString());
    doseList_->setObjectName(QStringLiteral("doseList"));
    std::vector<LinkRow> rows;
    for (std::size_t i = 0; i < medication.doseHistory.size(); ++i) {
        rows.push_back(doseLinkRow(medication.doseHistory[i]));
        rows.back().divider = dividerAfter(medication.doseHistory, i);
    }
    doseList_->setRows(std::move(rows));
    // The handler keeps its own copy of the history, since the medication reference lasts only for
    // this call. Row numbers match it because the rows above were built in the same order; an
    // entry without a docID opens nothing.
    connect(doseList_, &LinkRowList::activated, this, [this, history = medication.doseHistory](int row) {
        const auto& source = history.at(static_cast<std::size_t>(row)).source;
        if (source.docID) model_.open(*source.docID, source.page);
    });
    column->addWidget(boxed(doseList_, section));
    column->addWidget(styledLabel(qt(doseHistoryCaption),
                                  {TextStyle::caption, SystemColor::secondaryText, 1, std::nullopt, true}, section));
    return section;
}

void ClinicalDetailPane::setMentions(std::vector<MentionRow> mentions) {
    // Stored first, as the heading's count and the rows are both derived from the member, which
    // the click handler indexes later.
    mentions_ = std::move(mentions);
    heading_->setText(qt(clinical::mentionsHeading(mentions_.size())));
    std::vector<LinkRow> rows;
    rows.reserve(mentions_.size());
    for (const MentionRow& mention : mentions_) rows.push_back(mentionLinkRow(mention));
    mentionList_->setRows(std::move(rows));
}

QStringList ClinicalDetailPane::chipTexts() const {
    QStringList texts;
    // Finds the chips by the object name given in rebuildHeader, so the two must change together.
    // Before the first header is built nothing is found and the list is empty.
    if (auto* chips = content_->findChild<QWidget*>(QStringLiteral("itemChips"))) {
        for (auto* chip : chips->findChildren<Chip*>()) texts << chip->accessibleName();
    }
    return texts;
}

}  // namespace zeltara::clinical
