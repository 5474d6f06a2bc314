/*
 * Shows the vaccinations as a fixed header above a body that is built anew for each load. The
 * constructor lays out the frame and starts a `ScreenLoad` that runs `loadVaccinations` and hands
 * the result to `setData`, which stores it and calls `rebuild`. `rebuild` replaces the notice, the
 * empty state and the family boxes from `data_` alone. A click on a row goes back out through the
 * model, which opens the entry's document.
 */
#include "Zeltara/Clinical/VaccinationsView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Zeltara/Clinical/LinkRowList.hpp"
#include "Zeltara/Clinical/LinkRows.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::clinical {

VaccinationsView::VaccinationsView(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("vaccinationsView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scrollVertically(*scroll, {.sideways = Qt::ScrollBarAsNeeded});
    outer->addWidget(scroll);
    // Created without a parent; `setWidget` below hands its ownership to the scroll area.
    auto* page = new QWidget;
    auto* pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(20, 16, 20, 20);
    auto* column = new QWidget(page);
    column->setMaximumWidth(900);
    // The column takes the width up to its maximum of 900; beyond that the trailing stretch
    // absorbs the rest, which keeps the column at the leading edge of a wide window.
    pageRow->addWidget(column, 1);
    pageRow->addStretch(0);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(styledLabel(QStringLiteral("Vaccinations"), {TextStyle::title2, std::nullopt, 1, QFont::DemiBold}, column));
    // Starts with the text for an empty list, so the label reads zero for both counts until the
    // first load arrives.
    counts_ = styledLabel(qt(vaccinationCounts({})), TextStyle::body, SystemColor::secondaryText, column);
    counts_->setObjectName(QStringLiteral("vaccinationCounts"));
    header->addWidget(counts_, 0, Qt::AlignBaseline);
    header->addStretch(1);
    layout->addLayout(header);
    layout->addWidget(styledLabel(qt(vaccinationsExplanation), {TextStyle::body, SystemColor::secondaryText, 1, std::nullopt, true}, column));
    // The body has a widget and layout of its own, so `rebuild` can clear it without touching the
    // header and the explanation.
    auto* bodyHost = new QWidget(column);
    body_ = new QVBoxLayout(bodyHost);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(12);
    layout->addWidget(bodyHost);
    layout->addStretch(1);
    scroll->setWidget(page);

    // Created last because its result reaches `rebuild`, which uses `counts_` and `body_`. The
    // reading lambda captures nothing and works only on the context it is given; the view is
    // touched solely in the second callback.
    load_ = new ScreenLoad<VaccinationsData>(
        model_, *this, {},
        [] { return [](const ReadContext& read) { return loadVaccinations(read.db, &read.failures); }; },
        [this](VaccinationsData data) { setData(std::move(data)); });
}

void VaccinationsView::setData(VaccinationsData data) {
    data_ = std::move(data);
    // Set before `rebuild`, so an empty list there means a load found nothing, not that none has
    // finished. It is never reset.
    loaded_ = true;
    rebuild();
}

void VaccinationsView::rebuild() {
    // Without this the boxes of the previous load would stay above the new ones.
    clearLayout(*body_);
    QWidget* host = body_->parentWidget();
    counts_->setText(qt(vaccinationCounts(data_.items)));
    // Comes ahead of the empty state and its early return, so the notice also appears when no
    // vaccination was found, where it may explain why.
    if (const auto notice = lockedNotice(data_.lockedCertificates)) {
        auto* panel = new RoundedPanel(8, SystemColor::orange, 0.12, host);
        panel->setObjectName(QStringLiteral("lockedNotice"));
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(12, 10, 12, 10);
        row->addWidget(iconLabel("lock.doc", qt(*notice), TextStyle::body, std::nullopt, true, panel));
        body_->addWidget(panel);
    }
    if (loaded_ && data_.items.empty()) {
        auto* empty = new EmptyStateView("syringe", QStringLiteral("No vaccinations found"),
                                         QStringLiteral("Nothing in the documents is recorded as a vaccination."),
                                         nullptr, host);
        empty->setMinimumHeight(240);
        body_->addWidget(empty);
        return;
    }
    // The temporary vector lives for the whole loop, and its pointers lead into `data_.items`,
    // which nothing changes meanwhile.
    for (const VaccineFamily& family : families(data_.items)) {
        auto* box = new RoundedPanel(10, SystemColor::secondaryBackground, host);
        box->setObjectName(QStringLiteral("family-") + qt(family.family));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 8, 0, 4);
        column->setSpacing(4);
        auto* head = new QHBoxLayout;
        head->setContentsMargins(12, 0, 12, 0);
        head->addWidget(iconLabel("syringe", qt(family.family), TextStyle::headline, std::nullopt, false, box));
        head->addStretch(1);
        head->addWidget(styledLabel(qt(familyGivenText(family)), TextStyle::callout, SystemColor::secondaryText, box));
        column->addLayout(head);
        column->addWidget(divider(box, SystemColor::separator, 1));
        auto* list = new LinkRowList(96, QStringLiteral("Opens the document"), box);
        std::vector<LinkRow> rows;
        for (const auto* entry : family.entries) rows.push_back(vaccinationLinkRow(*entry));
        list->setRows(std::move(rows));
        // The click handler outlives this call, while the family's pointers lead into data that
        // the next `setData` replaces. It therefore owns copies, in the same order as the rows, so
        // that a row number is also the index of its entry.
        std::vector<zelt::Clinical::Vaccination> entries;
        for (const auto* entry : family.entries) entries.push_back(*entry);
        connect(list, &LinkRowList::activated, this, [this, entries = std::move(entries)](int row) {
            const auto& entry = entries.at(static_cast<std::size_t>(row));
            // Only the first source is considered. An entry without sources, or whose first source
            // has no document id, ignores the click.
            if (entry.sources.empty() || !entry.sources.front().docID) return;
            model_.open(*entry.sources.front().docID, entry.sources.front().page);
        });
        column->addWidget(list);
        body_->addWidget(box);
    }
}

}  // namespace zeltara::clinical
