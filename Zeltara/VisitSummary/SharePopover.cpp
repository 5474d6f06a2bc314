/*
 * Builds the check boxes through which a person picks the documents for the package. The boxes and
 * the caller share one set of identifiers: a toggle writes straight into the caller's set and then
 * recounts, so there is no result to fetch afterwards. The button closes the popover and calls
 * back without arguments, as the caller's set is up to date by then.
 */
#include "Zeltara/VisitSummary/SharePopover.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::visitsummary {

// The documents are the popover's own copy, but `chosen` stays the caller's and must outlive the
// popover, since every toggle and recount uses it.
SharePopover::SharePopover(std::vector<ShareDocument> cited, std::set<std::string>& chosen,
                           std::function<void()> create, bool popup, QWidget* parent)
    : QFrame(parent, popup ? Qt::Popup : Qt::Widget), cited_(std::move(cited)), chosen_(chosen) {
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setFixedWidth(440);
    // A window of its own (the popup) needs a title of its own among the application's windows.
    setWindowTitle(QStringLiteral("Share with your doctor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(8);
    layout->addWidget(styledLabel(QStringLiteral("Share with your doctor"), TextStyle::headline));
    layout->addWidget(styledLabel(QStringLiteral("Makes one zip file with this summary (PDF) and copies of the documents "
                                                 "it cites. Your originals are not changed. Untick anything you don't "
                                                 "want to hand over."),
                                  LabelStyle{.text = TextStyle::caption, .color = SystemColor::secondaryText, .wrap = true}));

    auto* scroll = new QScrollArea;
    auto* rows = scrollColumn(*scroll, {.spacing = 4});
    for (const ShareDocument& document : cited_) {
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* box = new QCheckBox;
        // Set before the toggled handler is connected: the handler would otherwise run here, with
        // `count_` still null.
        box->setChecked(chosen_.contains(document.id));
        box->setAccessibleName(qt(document.title));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(styledLabel(qt(document.title)));
        texts->addWidget(styledLabel(qt(Fmt::date(document.docDate) + " \u00B7 " + document.filename),
                                     LabelStyle{.text = TextStyle::caption, .color = SystemColor::secondaryText}));
        rowLayout->addWidget(box, 0, Qt::AlignTop);
        rowLayout->addLayout(texts, 1);
        rows->addWidget(row);
        connect(box, &QCheckBox::toggled, this, [this, id = document.id](bool on) {
            if (on) {
                chosen_.insert(id);
            } else {
                chosen_.erase(id);
            }
            refreshCount();
        });
    }
    rows->addStretch();
    scroll->setMaximumHeight(220);
    // A short list shows whole and a long one scrolls: a height hint of 90 gives a minimum of 90,
    // one of 400 is held to 220, the same as the maximum.
    scroll->setMinimumHeight(std::min(220, scroll->widget()->sizeHint().height()));
    layout->addWidget(scroll);

    auto* bottom = new QHBoxLayout;
    count_ = styledLabel(QString(), LabelStyle{.text = TextStyle::caption, .color = SystemColor::secondaryText});
    bottom->addWidget(count_);
    bottom->addStretch();
    auto* createButton = new QPushButton(QStringLiteral("Create Package\u2026"));
    createButton->setDefault(true);
    connect(createButton, &QPushButton::clicked, this, [this, create = std::move(create)] {
        close();
        create();
    });
    bottom->addWidget(createButton);
    layout->addLayout(bottom);
    refreshCount();
}

QString SharePopover::countText() const { return count_->text(); }

// Goes through the cited documents instead of taking the set's size, so an identifier without a
// row here is not counted: three of five cited plus one foreign identifier still give 3 of 5.
void SharePopover::refreshCount() {
    std::size_t ticked = 0;
    for (const ShareDocument& document : cited_) ticked += chosen_.contains(document.id) ? 1 : 0;
    count_->setText(qt(shareCountText(ticked, cited_.size())));
}

}  // namespace zeltara::visitsummary
