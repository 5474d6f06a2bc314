/*
 * Shows a document's extracted data as one scrolling column of sections, or an empty state when
 * there is none. The constructor builds everything once: extractedSections supplies the sections,
 * encounters become clickable blocks and other rows become lines with an optional page link.
 * Clicks on either kind end in the choosePage callback, which may be empty, so it is tested before
 * each call.
 */
#include "Zeltara/DocumentDetail/ExtractedDataView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Zeltara/DocumentDetail/ExtractedRows.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara {
namespace {

// An encounter's block: a click anywhere on it opens its first page.
class EncounterBlock final : public QWidget {
public:
    EncounterBlock(const ExtractedRow& row, std::function<void()> open, QWidget* parent)
        : QWidget(parent), open_(std::move(open)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 2, 0, 2);
        column->setSpacing(2);
        auto* top = new QHBoxLayout;
        top->setSpacing(6);
        top->addWidget(styledLabel(QString::fromStdString(row.left), TextStyle::body, SystemColor::secondaryText, this),
                       0, Qt::AlignVCenter);
        QLabel* title = styledLabel(QString::fromStdString(row.middle), TextStyle::body, std::nullopt, this);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        top->addWidget(title, 0, Qt::AlignVCenter);
        top->addStretch(1);
        column->addLayout(top);
        QLabel* summary =
            styledLabel(QString::fromStdString(row.right), TextStyle::callout, SystemColor::secondaryText, this);
        summary->setWordWrap(true);
        column->addWidget(summary);
        // The hand shows only where there is a page to open. The click handler does not test this
        // itself; the callback given to the block does.
        if (row.page) setCursor(Qt::PointingHandCursor);
    }

protected:
    // Qt sends the release to the widget that was pressed even if the pointer has left it, so the
    // rect test lets the user cancel by dragging away. The test of open_ is needed because calling
    // an empty std::function throws.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && open_) open_();
    }

private:
    std::function<void()> open_;
};

// Lays out one line: name, value, side text and, where the row has a page, a link to it. The value
// has the only stretch, so it takes the spare width, and the name's minimum width lines up the
// values of rows with short names.
QWidget* standardRow(const ExtractedRow& row, const std::function<void(std::int64_t)>& choosePage, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(8);
    QLabel* left = styledLabel(QString::fromStdString(row.left), TextStyle::body, std::nullopt, line);
    QFont medium = left->font();
    medium.setWeight(QFont::Medium);
    left->setFont(medium);
    left->setMinimumWidth(120);
    left->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    layout->addWidget(left, 0, Qt::AlignTop);
    // A flagged row has its value and side text in red; the name keeps its usual colour.
    const std::optional<SystemColor> tone = row.flagged ? std::optional(SystemColor::red) : std::nullopt;
    layout->addWidget(selectable(styledLabel(QString::fromStdString(row.middle), TextStyle::body, tone, line)), 1,
                      Qt::AlignTop);
    layout->addWidget(styledLabel(QString::fromStdString(row.right), TextStyle::caption,
                                  row.flagged ? SystemColor::red : SystemColor::secondaryText, line),
                      0, Qt::AlignTop);
    if (row.page) {
        QPushButton* button = buttons::link(QStringLiteral("p.%1").arg(*row.page), TextStyle::caption, line);
        const std::int64_t page = *row.page;
        // The callback and page number are captured by value, because the click comes after this
        // function's references have ended. With the line as context, the connection goes when the
        // line does.
        QObject::connect(button, &QPushButton::clicked, line, [choosePage, page] {
            if (choosePage) choosePage(page);
        });
        layout->addWidget(button, 0, Qt::AlignTop);
    }
    return line;
}

}  // namespace

ExtractedDataView::ExtractedDataView(const std::optional<zelt::Extraction>& extraction,
                                     const std::optional<std::string>& problem,
                                     std::function<void(std::int64_t)> choosePage, QWidget* parent)
    : QWidget(parent), choosePage_(std::move(choosePage)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A problem is shown only when there is no extraction; if both are given, the data wins. This
    // test comes before the plain empty state, which would otherwise present an unreadable file as
    // one not processed yet.
    if (!extraction && problem) {
        layout->addWidget(new EmptyStateView("exclamationmark.triangle", QStringLiteral("The extracted data could not be read"),
                                             QString::fromStdString(*problem), nullptr, this));
        return;
    }
    if (!extraction) {
        layout->addWidget(new EmptyStateView(
            "list.bullet.rectangle", QStringLiteral("No extracted data yet"),
            QStringLiteral("Dates, lab values, diagnoses and medications appear here after processing."), nullptr,
            this));
        return;
    }
    auto* scroll = new QScrollArea(this);
    auto* column = scrollColumn(*scroll, {.margins = {12, 10, 12, 10}, .spacing = 4});
    // Asked for after scrollColumn, since a scroll area has no widget until one is set.
    QWidget* content = scroll->widget();
    for (const ExtractedSection& section : extractedSections(*extraction)) {
        // The column is still empty at the first section, so the gap appears only between
        // sections.
        if (column->count() > 0) column->addSpacing(10);
        column->addWidget(styledLabel(QString::fromStdString(section.header), TextStyle::headline,
                                      SystemColor::secondaryText, content));
        for (const ExtractedRow& row : section.rows) {
            if (row.encounter) {
                // Copied for the click, which comes after the loop's row reference is gone.
                // Capturing this is sound because the block is a descendant of the view and is
                // destroyed with it.
                const auto page = row.page;
                column->addWidget(new EncounterBlock(row, [this, page] {
                    if (page && choosePage_) choosePage_(*page);
                }, content));
            } else {
                // Uses the member, as the constructor's parameter of nearly the same name was
                // moved from.
                column->addWidget(standardRow(row, choosePage_, content));
            }
        }
    }
    // Takes the leftover height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);
    layout->addWidget(scroll);
}

}  // namespace zeltara
