/*
 * Builds the widget tree inside each dashboard card from the model's lists and the last load's
 * results. A builder makes a fresh widget on each call and keeps no state, so the screen shows a
 * change by building again and swapping the whole content. Most rows are buttons whose visible
 * labels are their children. Click handlers hold the model by reference, so it must outlive the
 * widgets, and hold copies of the ids or entries they need, because the lists they came from may
 * be gone before the click.
 */
#include "Zeltara/Dashboard/DashboardCards.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ZeltCore/clinical/CalendarExport.hpp"
#include "Zeltara/Dashboard/CardLabels.hpp"
#include "Zeltara/Dashboard/CardRules.hpp"
#include "Zeltara/Dashboard/ImageSummary.hpp"
#include "Zeltara/Dashboard/FlaggedResults.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/CalendarHandOver.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/BadgeRules.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/FlowLayout.hpp"
#include "Zeltara/Views/RowButton.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "Zeltara/Views/Thumbnail.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"
#include "Zeltara/Views/ElidedLabel.hpp"

namespace zeltara::dashboard {
namespace {

// Returns the widget and hands its layout back through `layout`. The widget owns that layout, so
// the caller only adds to it and must not delete it.
QWidget* column(QVBoxLayout*& layout, int spacing = 4) {
    auto* widget = new QWidget;
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

// One clickable line; its children go into `row`.
RowButton* line(const QString& name, const QString& hint, std::function<void()> onClick, QHBoxLayout*& row) {
    // The layout belongs to the button, so labels added to `row` become the button's children and
    // are destroyed with it. The button is also the context of the connection, so the handler goes
    // when the card is rebuilt.
    auto* button = new RowButton(name, hint);
    row = new QHBoxLayout(button);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(8);
    QObject::connect(button, &QPushButton::clicked, button, std::move(onClick));
    return button;
}

void openSource(AppModel& model, const zelt::Clinical::Source& source) {
    // A source without a document leaves the click without effect; the row is still shown.
    if (source.docID) model.open(*source.docID, source.page);
}

}  // namespace

// The fixed width and equal-width digits make the dates of successive rows line up, whatever the
// length of each text. The label belongs to `parent` from the start, and callers then add it to a
// row of that same parent.
QWidget* dateColumn(const std::optional<std::string>& date, int width, Qt::Alignment alignment, TextStyle style,
                    QWidget* parent) {
    QLabel* label = styledLabel(qt(Fmt::date(date)), LabelStyle{style, SystemColor::secondaryText, 1, std::nullopt,
                                                                false, alignment | Qt::AlignTop});
    label->setParent(parent);
    label->setFont(look::tabularDigits(label->font()));
    label->setFixedWidth(width);
    return label;
}

// Each entry becomes an outer line holding a row button and, where the entry offers it, a calendar
// button. The two are siblings rather than nested, so a click on the calendar button does not also
// open the document.
QWidget* upcomingContent(AppModel& model, const std::vector<UpcomingEntry>& upcoming, const CalendarHandOff& handOff) {
    QVBoxLayout* layout = nullptr;
    QWidget* content = column(layout, 2);
    if (upcoming.empty()) layout->addWidget(secondary(QStringLiteral("No future appointments found in your documents.")));
    for (const UpcomingEntry& entry : upcoming) {
        auto* lineWidget = new QWidget;
        auto* outer = new QHBoxLayout(lineWidget);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(6);
        QHBoxLayout* row = nullptr;
        // A missing title becomes an empty text, so the row still shows its date.
        const QString title = qt(entry.title.value_or(""));
        RowButton* button = line(qt(Fmt::date(entry.date)) + QStringLiteral(" ") + title,
                                 QStringLiteral("Opens the document that mentions it"),
                                 [&model, entry] {
                                     if (entry.docID) model.open(*entry.docID, entry.page);
                                 },
                                 row);
        row->addWidget(dateColumn(entry.date, 96, Qt::AlignLeft, TextStyle::body, button), 0, Qt::AlignTop);
        QLabel* text = styledLabel(title, LabelStyle{TextStyle::body, std::nullopt, 1, std::nullopt, true});
        row->addWidget(text, 1, Qt::AlignTop);
        outer->addWidget(button, 1, Qt::AlignTop);
        if (entry.offersCalendar()) {
            auto* add = new QToolButton;
            add->setAutoRaise(true);
            add->setIcon(symbols::icon(calendarHandOver::symbol));
            add->setToolTip(qt(std::string(calendarHandOver::help)));
            add->setAccessibleName(qt(entry.calendarLabel()));
            add->setObjectName(QStringLiteral("calendarButton"));
            QObject::connect(add, &QToolButton::clicked, add, [&model, entry, handOff] {
                // The document is looked up at the click, not when the card is built, so the notes
                // carry its title as of that moment. If the model no longer has it, the notes are
                // made without a title.
                const auto document = model.document(entry.docID);
                const auto documentTitle = document ? std::optional<std::string>(document->title) : std::nullopt;
                // Only a returned message touches the alert; a successful hand-over leaves
                // whatever the model holds there. An entry without a date would pass an empty day.
                if (auto message = handOff(entry.calendarTitle(), entry.date.value_or(""),
                                           zelt::CalendarExport::notes(documentTitle)))
                    model.alertMessage = std::move(message);
            });
            outer->addWidget(add, 0, Qt::AlignTop);
        }
        layout->addWidget(lineWidget);
    }
    // The stretch takes the spare height, so the lines stay together at the top when the card is
    // made as tall as its neighbour.
    layout->addStretch(1);
    return content;
}

QWidget* recentContent(AppModel& model) {
    QVBoxLayout* layout = nullptr;
    QWidget* content = column(layout, 2);
    const std::vector<zelt::DocRow> active = model.activeDocuments();
    // The filter returns its own copies, at most six, and the loop keeps them alive while it runs.
    // The handler then needs only the id, not the row.
    for (const zelt::DocRow& document : recentDocuments(active)) {
        QHBoxLayout* row = nullptr;
        RowButton* button = line(qt(Fmt::date(document.docDate)) + QStringLiteral(" ") + qt(document.title),
                                 QStringLiteral("Opens the document"), [&model, id = document.id] { model.open(id); }, row);
        row->addWidget(dateColumn(document.docDate, 96, Qt::AlignLeft, TextStyle::body, button));
        row->addWidget(oneLine(qt(document.title)), 1);
        if (listsStatusChip(document)) row->addWidget(new StatusChip(document));
        layout->addWidget(button);
    }
    // Tests the unfiltered list: this text is for a library without active documents, not for one
    // whose documents merely lack a date.
    if (active.empty()) layout->addWidget(secondary(QStringLiteral("Documents you add to the Medical folder appear here.")));
    layout->addStretch(1);
    return content;
}

// Lays out up to three studies side by side, each a thumbnail beside its title, summary and
// buttons. There is no text for an empty list, because the screen hides this card when the model
// has no studies.
QWidget* imagingContent(AppModel& model) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const std::vector<zelt::ImagingStudy> studies = model.studies();
    for (std::size_t i = 0; i < std::min<std::size_t>(3, studies.size()); ++i) {
        const zelt::ImagingStudy& study = studies[i];
        // One opener serves the thumbnail and the buttons of a block, which differ only in the
        // mode they pass. It copies the id, since `study` refers into a local list that ends with
        // this call.
        auto open = [&model, id = study.id](std::optional<std::string> mode) { model.openImaging(id, mode); };
        auto* block = new QWidget;
        auto* blockRow = new QHBoxLayout(block);
        blockRow->setContentsMargins(0, 0, 0, 0);
        blockRow->setSpacing(12);

        auto* thumbButton = new RowButton(QStringLiteral("Open ") + qt(study.displayTitle()));
        thumbButton->setFixedSize(96, 96);
        auto* thumbLayout = new QHBoxLayout(thumbButton);
        thumbLayout->setContentsMargins(0, 0, 0, 0);
        const auto path = model.thumbnailPath(study);
        thumbLayout->addWidget(new Thumbnail(path, 400));
        // No mode is passed here, whereas the 3D button below asks for "3d" and the last button
        // for the mode that studyButton chose.
        QObject::connect(thumbButton, &QPushButton::clicked, thumbButton, [open] { open(std::nullopt); });
        blockRow->addWidget(thumbButton, 0, Qt::AlignTop);

        QVBoxLayout* texts = nullptr;
        QWidget* textColumn = column(texts, 5);
        QLabel* title = styledLabel(qt(study.displayTitle()), LabelStyle{TextStyle::body, std::nullopt, 1, QFont::Medium, true});
        // Limits a wrapping title to about two lines: a line spacing of 16 gives a maximum height
        // of 34. Without the limit a long title would push the buttons down.
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(title);
        texts->addWidget(secondary(qt(Fmt::date(study.studyDate) + " \u00B7 " + imageSummary(study)), TextStyle::caption, false));
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(6);
        buttons->setContentsMargins(0, 2, 0, 0);
        // The prominent 3D button appears only for studies that have such a view; the second
        // button is added in either case.
        if (study.has3D()) {
            auto* view3D = new QPushButton(symbols::icon("rotate.3d"), QStringLiteral("Open 3D view"));
            buttons::makeProminent(*view3D);
            QObject::connect(view3D, &QPushButton::clicked, view3D, [open] { open("3d"); });
            buttons->addWidget(view3D);
        }
        const StudyButton choice = studyButton(study);
        auto* second = new QPushButton(symbols::icon(choice.symbol), actionTitle(choice.title));
        QObject::connect(second, &QPushButton::clicked, second, [open, mode = choice.mode] { open(mode); });
        buttons->addWidget(second);
        buttons->addStretch(1);
        texts->addLayout(buttons);
        texts->addStretch(1);
        blockRow->addWidget(textColumn, 1);
        // Equal stretch shares the width between the blocks, so a single study gets the whole
        // card.
        row->addWidget(block, 1, Qt::AlignTop);
    }
    return content;
}

// Shows the first six results in the order given. The caller builds this card only for a list with
// entries, so the explanatory line below never stands alone.
QWidget* flaggedContent(AppModel& model, const std::vector<Analyte>& flagged) {
    QVBoxLayout* layout = nullptr;
    QWidget* content = column(layout, 2);
    for (std::size_t i = 0; i < std::min<std::size_t>(6, flagged.size()); ++i) {
        const Analyte& analyte = flagged[i];
        QHBoxLayout* row = nullptr;
        // The visible row is split over several labels, so the button itself is given one text for
        // the whole result. The analyte's name is copied because it is what the click opens.
        RowButton* button = line(qt(flaggedAccessibleLabel(analyte)), {}, [&model, name = analyte.name] { model.openMetric(name); }, row);
        row->addWidget(oneLine(qt(analyte.name)), 1);
        row->addWidget(new FlagBadge(analyte.latestFlag, false));
        QLabel* value = secondary(qt(analyte.latestText), TextStyle::body, false);
        value->setFont(look::tabularDigits(value->font()));
        row->addWidget(value);
        // Right alignment in a fixed width puts the dates in one column at the card's edge,
        // however wide the values before them are.
        row->addWidget(dateColumn(analyte.last, 84, Qt::AlignRight, TextStyle::caption, button));
        layout->addWidget(button);
    }
    layout->addWidget(secondary(
        QStringLiteral("Latest value of each result from the past three years; flags are the ones printed in your documents."),
        TextStyle::caption));
    layout->addStretch(1);
    return content;
}

// Puts one clickable cell per average into a layout that wraps to further lines when the card is
// narrow.
QWidget* activityContent(AppModel& model, const std::vector<ActivityRecord>& activity) {
    auto* content = new QWidget;
    auto* flow = new FlowLayout(14, 12, content);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const ActivityRecord& record : activity) {
        // The button's text joins the three parts: "Steps", "8,200" and "+300" give "Steps: 8,200,
        // +300". An empty change also drops its comma, leaving "Steps: 8,200".
        auto* button = new RowButton(qt(record.label + ": " + record.value + (record.change.empty() ? "" : ", " + record.change)));
        button->setMinimumWidth(130);
        auto* cell = new QVBoxLayout(button);
        cell->setContentsMargins(4, 3, 4, 3);
        cell->setSpacing(2);
        cell->addWidget(secondary(qt(record.label), TextStyle::caption, false));
        cell->addWidget(styledLabel(qt(record.value), LabelStyle{TextStyle::title2, std::nullopt, 1, QFont::DemiBold}));
        cell->addWidget(secondary(qt(record.change), TextStyle::caption2, false));
        QObject::connect(button, &QPushButton::clicked, button, [&model, type = record.type] {
            // The type is stored before the selection changes, so the chosen measurement is
            // already set when the switch to the activity screen begins.
            model.defaults().set(keys::healthMetric.name, type);
            model.selection = SidebarItem::activity;
        });
        flow->addWidget(button);
    }
    return content;
}

// `loaded` only decides the text of an empty list: it separates "nothing found" from "not read
// yet". Conditions that are present are listed either way.
QWidget* conditionsContent(AppModel& model, bool loaded) {
    QVBoxLayout* layout = nullptr;
    QWidget* content = column(layout, 2);
    const auto conditions = activeConditions(model.conditions());
    if (conditions.empty()) layout->addWidget(secondary(qt(conditionsEmptyText(loaded))));
    for (std::size_t i = 0; i < std::min<std::size_t>(10, conditions.size()); ++i) {
        const auto& condition = conditions[i];
        QHBoxLayout* row = nullptr;
        RowButton* button = line(qt(condition.name), {}, [&model, source = condition.source] { openSource(model, source); }, row);
        // Qt draws a tool tip that looks like HTML as rich text, and the title comes from a
        // document, so it passes through plainToolTip first.
        button->setToolTip(plainToolTip(qt(condition.source.title)));
        row->addWidget(oneLine(qt(condition.name)), 1);
        // Only the suspected status gets a chip here; other active conditions show just their name
        // and date.
        if (condition.status == "suspected")
            row->addWidget(new Chip(QStringLiteral("suspected"), look::color(SystemColor::secondaryText)));
        row->addWidget(secondary(qt(Fmt::date(condition.lastDate)), TextStyle::caption, false));
        layout->addWidget(button);
    }
    // Counts the filtered list, not the ten lines shown: with 13 active conditions the rows stop
    // at ten and this adds "+ 3 more".
    if (const auto more = moreConditionsText(conditions.size())) layout->addWidget(secondary(qt(*more), TextStyle::caption));
    layout->addWidget(secondary(
        QStringLiteral("Active or suspected at the most recent mention; similar wordings are merged."), TextStyle::caption));
    layout->addStretch(1);
    return content;
}

// Built like the conditions card, with the dose as a second text in each row. It lists the first
// ten active medications in the model's order.
QWidget* medicationsContent(AppModel& model, bool loaded) {
    QVBoxLayout* layout = nullptr;
    QWidget* content = column(layout, 2);
    const auto medications = activeMedications(model.medications());
    if (medications.empty()) layout->addWidget(secondary(qt(medicationsEmptyText(loaded))));
    for (std::size_t i = 0; i < std::min<std::size_t>(10, medications.size()); ++i) {
        const auto& medication = medications[i];
        QHBoxLayout* row = nullptr;
        RowButton* button = line(qt(medication.name + ", " + medicationDetail(medication)), {},
                                 [&model, source = medication.source] { openSource(model, source); }, row);
        button->setToolTip(plainToolTip(qt(medication.source.title)));
        QLabel* name = styledLabel(qt(medication.name));
        row->addWidget(name);
        // The detail takes the spare width and is the part that is shortened in a narrow card,
        // while the name keeps its own label. A missing dose appears as "dose not stated", in the
        // button's text as well.
        row->addWidget(oneLine(qt(medicationDetail(medication)), SystemColor::secondaryText), 1);
        if (const auto chip = medicationChip(medication))
            row->addWidget(new Chip(qt(*chip), look::color(SystemColor::secondaryText)));
        row->addWidget(secondary(qt(Fmt::date(medication.lastDate)), TextStyle::caption, false));
        layout->addWidget(button);
    }
    layout->addWidget(secondary(QStringLiteral("As last mentioned in documents from the past two years."), TextStyle::caption));
    layout->addStretch(1);
    return content;
}

}  // namespace zeltara::dashboard
