/*
 * Shows a document's page texts as a scrolling list, or one message when there is no text to show.
 * The constructor picks the case once, and only buildList sets scroll_ and column_, so a null
 * scroll_ means that a message is on display. Entries are built in page order in batches, driven
 * by scrolling or by a jump to a page further down. Clicking a page number only reports it through
 * choosePage; the highlight moves when setCurrentPage is called. page_, built_ and entries_ tie
 * these paths together.
 */
#include "Zeltara/DocumentDetail/PageTextPane.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Zeltara/DocumentDetail/DocumentBanner.hpp"
#include "Zeltara/DocumentDetail/PageTextView.hpp"
#include "Zeltara/DocumentDetail/PaneRules.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara {
namespace {

// Entries are built this many at a time, as the list scrolls towards its end.
constexpr std::size_t batch = 12;

}  // namespace

PageTextPane::PageTextPane(const DocRow& row, std::vector<zelt::PageFile> pages, std::string tab, std::int64_t page,
                           std::optional<std::string> processBlocked, const std::string& lockedNote,
                           std::optional<std::string> pagesProblem, Actions actions, QWidget* parent)
    : QWidget(parent),
      pages_(std::move(pages)),
      tab_(std::move(tab)),
      page_(page),
      pagesProblem_(std::move(pagesProblem)),
      actions_(std::move(actions)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // This asks pages_ and not the parameter, which the initialiser list has already moved from.
    switch (pane::chooseTextCase(row, pages_.empty())) {
        case pane::TextCase::locked:
            layout->addWidget(new EmptyStateView("lock.doc", QStringLiteral("Password-protected"),
                                                 QString::fromStdString(lockedNote), nullptr, this));
            break;
        case pane::TextCase::unreadable:
            layout->addWidget(new EmptyStateView(row.importedLog ? "tablecells" : "questionmark.folder",
                                                 row.importedLog ? QStringLiteral("Imported as a measurement log")
                                                                 : QStringLiteral("This file type is not read"),
                                                 QString::fromStdString(banner::unreadableHint(row)), nullptr, this));
            break;
        case pane::TextCase::pages:
            layout->addWidget(buildList());
            break;
        case pane::TextCase::notTranscribed: {
            // Page files that are there but did not read are no work left undone: say which.
            if (pagesProblem_) {
                layout->addWidget(new EmptyStateView("exclamationmark.triangle",
                                                     QStringLiteral("The page text could not be read"),
                                                     QString::fromStdString(*pagesProblem_), nullptr, this));
                break;
            }
            auto* process = new QPushButton(QStringLiteral("Process Now"));
            process->setObjectName(QStringLiteral("processNow"));
            // The button is on exactly when no reason against processing was given; the same
            // reason goes into the message and the tooltip below.
            process->setEnabled(!processBlocked);
            connect(process, &QPushButton::clicked, this, [this] {
                if (actions_.process) actions_.process();
            });
            QString message = QStringLiteral("Run OCR + translation to get searchable text for this document.");
            // A button that is off says why, where the user looks for it.
            if (processBlocked) {
                message += QStringLiteral("\n\n") + QString::fromStdString(*processBlocked);
                process->setToolTip(QString::fromStdString(*processBlocked));
            }
            layout->addWidget(
                new EmptyStateView("text.viewfinder", QStringLiteral("Not transcribed yet"), message, process, this));
            break;
        }
    }
}

QWidget* PageTextPane::buildList() {
    scroll_ = new QScrollArea(this);
    column_ = scrollColumn(*scroll_, {.margins = {12, 10, 12, 10}, .spacing = 18});
    QWidget* content = scroll_->widget();
    // Reached only when some pages did read, so the problem stands as a note above them rather
    // than replacing them.
    if (pagesProblem_) {
        QLabel* note = styledLabel(QString::fromStdString(*pagesProblem_), TextStyle::caption, SystemColor::orange, content);
        note->setObjectName(QStringLiteral("pagesProblem"));
        note->setWordWrap(true);
        column_->addWidget(note);
    }
    if (pane::showsEnglishNote(pages_, tab_)) {
        column_->addWidget(iconLabel("info.circle",
                                     QStringLiteral("Original is in English — showing the transcription."),
                                     TextStyle::caption, SystemColor::secondaryText, true, content));
    }
    // The stretch must be in place before the first buildEntries, which inserts each entry just
    // ahead of the column's last item. Without it, entries would go in before whatever came last.
    column_->addStretch(1);
    buildEntries(batch);
    // Fires within one viewport height of the end: with a maximum of 3000 and a viewport of 600,
    // from 2400 on. New entries lengthen the range, so the next batch waits until the user scrolls
    // further.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= scroll_->verticalScrollBar()->maximum() - scroll_->viewport()->height()) buildEntries(built_ + batch);
    });
    // A lower page number needs no scrolling at the start, and buildEntries has already
    // highlighted its entry if it is the current one. The timer reads page_ when it runs, so a
    // page set in the meantime wins.
    if (page_ >= 2) {
        // The first showing lands on the current page without animation, once laid out.
        QTimer::singleShot(0, this, [this] { scrollTo(page_, true); });
    }
    return scroll_;
}

// upTo is a total and not a number to add: with 12 built, 24 adds up to 12 more, and 12 or less
// adds nothing. built_ only grows, so no page is built twice.
void PageTextPane::buildEntries(std::size_t upTo) {
    QWidget* content = scroll_->widget();
    while (built_ < pages_.size() && built_ < upTo) {
        const zelt::PageFile& page = pages_[built_++];
        auto* entry = new RoundedPanel(6, SystemColor::accent, 0.06, content);
        // The highlight is set while building too, since the current page may have had no entry
        // when it was chosen.
        entry->setFill(page.page == page_ ? std::optional(SystemColor::accent) : std::nullopt);
        auto* rows = new QVBoxLayout(entry);
        rows->setContentsMargins(8, 6, 8, 6);
        rows->setSpacing(6);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        QPushButton* number = buttons::link(QStringLiteral("Page %1").arg(page.page), TextStyle::caption, entry);
        QFont font = number->font();
        font.setWeight(QFont::DemiBold);
        number->setFont(font);
        // The click comes long after this loop step, so the handler keeps the number itself and
        // not a reference to the page.
        const std::int64_t which = page.page;
        connect(number, &QPushButton::clicked, this, [this, which] {
            if (actions_.choosePage) actions_.choosePage(which);
        });
        top->addWidget(number);
        if (page.handwriting) top->addWidget(new Chip(QStringLiteral("handwriting"), look::color(SystemColor::secondaryText), entry));
        if (page.legibilityNotes) {
            const QString notes = QString::fromStdString(*page.legibilityNotes);
            QLabel* label = styledLabel(QString(), TextStyle::caption2, SystemColor::orange, entry);
            // The label is made empty first so that its own font can measure the cut at 420
            // pixels. The tooltip keeps the full notes.
            label->setText(QFontMetrics(label->font()).elidedText(notes, Qt::ElideRight, 420));
            label->setToolTip(notes);
            top->addWidget(label);
        }
        top->addStretch(1);
        rows->addLayout(top);
        // The tab is applied here, as each entry is built; tab_ is not changed afterwards, so
        // entries built later show the same kind of text.
        rows->addWidget(new PageTextView(pane::pageText(page, tab_), entry));
        // Before the stretch that keeps the entries at the top.
        column_->insertWidget(column_->count() - 1, entry);
        entries_[page.page] = entry;
    }
}

void PageTextPane::setCurrentPage(std::int64_t page, bool instantly) {
    // The old highlight has to be cleared before page_ changes, as page_ is the key to it. find is
    // used because the old page may have no entry yet, and indexing would add an empty one.
    if (auto old = entries_.find(page_); old != entries_.end() && old->second) old->second->setFill(std::nullopt);
    page_ = page;
    // With a message in place of the list there is nothing to scroll; the page is only remembered.
    if (!scroll_) return;
    scrollTo(page, instantly);
}

void PageTextPane::scrollTo(std::int64_t page, bool instantly) {
    std::size_t position = 0;
    while (position < pages_.size() && pages_[position].page != page) ++position;
    if (position == pages_.size()) return;  // no entry of that number: nowhere to scroll
    // Everything before the target is built as well, since its place depends on the entries above
    // it. A target at index 29 with 12 built builds up to 41, leaving some entries below it to
    // scroll into.
    if (position >= built_) buildEntries(position + batch);
    // The guarded pointer turns null if the panel is deleted before the timer below runs.
    QPointer<RoundedPanel> entry = entries_[page];
    if (!entry) return;
    // Set at once rather than in the timer, so the highlight does not wait for layout or
    // animation.
    entry->setFill(SystemColor::accent);
    // Wait for the layout of newly built entries before reading the entry's place.
    QTimer::singleShot(0, this, [this, entry, instantly] {
        if (!entry || !scroll_) return;
        QScrollBar* bar = scroll_->verticalScrollBar();
        // Leaves 10 pixels above the entry. The last entries cannot reach the top, so the target
        // is capped at the end of the range.
        const int target = std::min(entry->y() - 10, bar->maximum());
        if (instantly) {
            bar->setValue(target);
            return;
        }
        // No start value is set, so the animation begins wherever the bar stands. It deletes
        // itself when it ends, and the pane owns it if it is closed before that.
        auto* animation = new QPropertyAnimation(bar, "value", this);
        animation->setDuration(250);
        animation->setEndValue(target);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

}  // namespace zeltara
