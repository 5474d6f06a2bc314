/*
 * Builds a dialog that reads one spreadsheet in the background, previews its readings and imports
 * them on request. The constructor makes the fixed widgets, then calls render and read. Later
 * steps change log_, error_, done_ and busy_ and then call render, which alone decides what is
 * visible and how tall the sheet is. The import does not store the previewed rows: it runs on the
 * file again, through the library's writer, and its finishing step can outlive the sheet.
 */
#include "Zeltara/TableImport/TableImportSheet.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/tableimport/TableImport.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/TableImport/TableImportTexts.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/FlowLayout.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/SheetRoom.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara::tableimport {
namespace {

// How many readings the preview lists.
constexpr std::size_t previewRows = 200;

// An icon and a wrapping text in one colour, whose text can be set later.
QWidget* statusRow(std::string_view symbol, SystemColor color, QLabel*& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* icon = new QLabel(row);
    icon->setPixmap(symbols::tinted(symbol, QFontMetrics(look::font(TextStyle::body)).height(), look::color(color)));
    // Top alignment keeps the icon beside the first line when the text wraps.
    line->addWidget(icon, 0, Qt::AlignTop);
    // The label goes out through the reference parameter so that render can fill it later; the row
    // owns it as its parent.
    text = styledLabel(QString(), {.text = TextStyle::body, .color = color, .wrap = true}, row);
    line->addWidget(text, 1);
    return row;
}

// The layout's height at a width, or its preferred height where nothing in it wraps.
int heightAt(QLayout& layout, int width) {
    // Brings the layout up to date after widgets were shown, hidden or given new text, so the
    // heights below are not stale ones.
    layout.activate();
    const int forWidth = layout.hasHeightForWidth() ? layout.totalHeightForWidth(width) : -1;
    return forWidth > 0 ? forWidth : layout.totalSizeHint().height();
}

// The table takes ownership of the item in setItem. Without a colour the item keeps the table's
// own text colour.
QTableWidgetItem* cell(const std::string& text, bool digits, std::optional<SystemColor> color = std::nullopt) {
    auto* item = new QTableWidgetItem(qt(text));
    // Enabled alone leaves out the editable and selectable flags, so the preview is read-only.
    item->setFlags(Qt::ItemIsEnabled);
    if (digits) item->setFont(look::tabularDigits(look::font(TextStyle::body)));
    if (color) item->setForeground(look::color(*color));
    return item;
}

}  // namespace

TableImportSheet::TableImportSheet(AppModel& model, DocRow doc, QWidget* parent)
    : QDialog(parent), model_(model), doc_(std::move(doc)) {
    setObjectName(QStringLiteral("tableImportSheet"));
    setWindowTitle(QStringLiteral("Import a measurement log"));
    // A fixed width makes the height computable: render asks how tall the wrapped texts become at
    // 620 pixels.
    setFixedWidth(620);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* title = new QWidget(this);
    auto* titleLine = new QHBoxLayout(title);
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(8);
    auto* icon = new QLabel(title);
    icon->setPixmap(symbols::tinted("tablecells", QFontMetrics(look::font(TextStyle::title2)).height(),
                                    look::color(SystemColor::accent)));
    titleLine->addWidget(icon);
    titleLine->addWidget(styledLabel(QStringLiteral("Import a measurement log"),
                                     {.text = TextStyle::title2, .weight = QFont::DemiBold}, title));
    titleLine->addStretch();
    column->addWidget(title);
    column->addWidget(styledLabel(qt(doc_.filename), TextStyle::callout, SystemColor::secondaryText, this));

    // What the file holds and what the import did scroll between the heading and the buttons
    // when the window is too low for all of it.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("tableImportContent"));
    QVBoxLayout* body = scrollColumn(*scroll_, {.margins = {}, .spacing = 12});
    QWidget* content = scroll_->widget();
    column->addWidget(scroll_);

    busyRow_ = new QWidget(content);
    auto* busyColumn = new QVBoxLayout(busyRow_);
    busyColumn->setContentsMargins(30, 30, 30, 30);
    auto* bar = new QProgressBar(busyRow_);
    // A range from 0 to 0 makes Qt show a moving bar without a percentage, as the reading reports
    // no progress.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    busyColumn->addWidget(bar);
    busyColumn->addWidget(styledLabel(QStringLiteral("Reading the spreadsheet\u2026"),
                                      {.text = TextStyle::body, .alignment = Qt::AlignCenter}, busyRow_));
    body->addWidget(busyRow_);

    errorRow_ = statusRow("exclamationmark.triangle", SystemColor::orange, errorText_, content);
    errorText_->setObjectName(QStringLiteral("tableImportError"));
    body->addWidget(errorRow_);

    summary_ = selectable(styledLabel(QString(), {.text = TextStyle::body, .wrap = true}, content));
    summary_->setObjectName(QStringLiteral("tableImportSummary"));
    body->addWidget(summary_);
    chipBox_ = new QWidget(content);
    chips_ = new FlowLayout(6, 5, chipBox_);
    chips_->setContentsMargins(0, 0, 0, 0);
    body->addWidget(chipBox_);

    table_ = new QTableWidget(0, 4, content);
    table_->setObjectName(QStringLiteral("tableImportPreview"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Measurement"),
                                       QStringLiteral("Value")});
    table_->verticalHeader()->hide();
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setShowGrid(false);
    table_->setAlternatingRowColors(true);
    table_->setWordWrap(false);
    // The table keeps this height and scrolls its rows itself, so 200 rows make the sheet no
    // taller than 5 do.
    table_->setFixedHeight(220);
    table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(look::font(TextStyle::body)).height() + 8);
    QHeaderView* header = table_->horizontalHeader();
    header->setHighlightSections(false);
    // Date, time and value take 90 + 50 + 110 = 250 pixels; the measurement's name stretches over
    // what is left.
    for (const auto& [section, width] : {std::pair{0, 90}, std::pair{1, 50}, std::pair{3, 110}}) {
        header->setSectionResizeMode(section, QHeaderView::Fixed);
        header->resizeSection(section, width);
    }
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    body->addWidget(table_);
    footnote_ = styledLabel(QStringLiteral("Readings are stored in the shared units and appear in Labs & Vitals and the "
                                           "visit summary as \u201CManual log\u201D. Importing the file again replaces "
                                           "what came from it before."),
                            {.text = TextStyle::caption, .color = SystemColor::secondaryText, .wrap = true}, content);
    body->addWidget(footnote_);

    doneRow_ = statusRow("checkmark.circle", SystemColor::green, doneText_, content);
    doneText_->setObjectName(QStringLiteral("tableImportDone"));
    body->addWidget(doneRow_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = new QPushButton(this);
    // Push buttons in a dialog are auto-default, so Return would press this one whenever it had
    // the focus. Turned off, Return stays with Import until the import is done.
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel_);
    import_ = new QPushButton(this);
    import_->setObjectName(QStringLiteral("importReadings"));
    import_->setDefault(true);
    buttons::makeProminent(*import_);
    connect(import_, &QPushButton::clicked, this, &TableImportSheet::runImport);
    buttons->addWidget(import_);
    column->addLayout(buttons);

    // busy_ starts as true, so this first render shows the progress row. It comes before read,
    // which without a library sets an error and renders again at once.
    render();
    read();
}

void TableImportSheet::read() {
    if (!model_.library()) {
        busy_ = false;
        error_ = "The file could not be found.";
        render();
        return;
    }
    const std::filesystem::path file = model_.library()->paths().root() / doc_.path;
    // The worker gets copies of the two paths and touches no member of the sheet; only the second
    // function changes the sheet's state.
    runInBackground(
        this,
        [file, path = doc_.path] { return attempt([&] { return zelt::TableImport::inspect(file, path); }); },
        [this](Attempt<zelt::TableImport::Log> outcome) {
            busy_ = false;
            if (outcome.failure) error_ = *outcome.failure;
            if (outcome.value) log_ = std::move(*outcome.value);
            // Summary, chips and rows must be in place before render, which measures them to set
            // the sheet's height.
            showLog();
            render();
        });
}

// Rebuilds the preview from log_. Chips and rows are cleared first, so a call without a log leaves
// both empty and a repeated call adds nothing twice.
void TableImportSheet::showLog() {
    clearLayout(*chips_);
    table_->setRowCount(0);
    if (!log_) return;
    summary_->setText(qt(log_->summary()));
    if (log_->isMeasurementLog()) {
        for (const zelt::TableImport::Column& column : log_->columns) {
            // A column without a header has no name to put on a chip.
            if (column.header.empty()) continue;
            const ColumnChip chip = columnChip(column);
            chips_->addWidget(new Chip(qt(chip.text),
                                       look::color(chip.used ? SystemColor::accent : SystemColor::secondaryText), chipBox_));
        }
    }
    // With 350 readings the table lists the first 200, with 12 it lists 12. The import button
    // counts the whole log, so it still says 350.
    const std::size_t shown = std::min(previewRows, log_->readings.size());
    // The rows must exist before the loop, because setItem does nothing for a row outside the
    // table.
    table_->setRowCount(static_cast<int>(shown));
    for (std::size_t i = 0; i < shown; ++i) {
        const zelt::TableImport::Reading& reading = log_->readings[i];
        const int row = static_cast<int>(i);
        table_->setItem(row, 0, cell(Fmt::date(reading.date), true));
        table_->setItem(row, 1, cell(timeCell(reading), true, SystemColor::secondaryText));
        table_->setItem(row, 2, cell(reading.name, false));
        table_->setItem(row, 3, cell(valueCell(reading), true));
    }
}

// Public, so it can be called without the button and checks each condition itself, returning
// silently when one fails. A failed import leaves done_ empty, so another attempt is possible.
void TableImportSheet::runImport() {
    // One import at a time: the button is disabled while one runs.
    if (busy_ || done_ || !model_.library() || !log_ || log_->readings.empty()) return;
    busy_ = true;
    // Disables the button before the work is handed over.
    render();
    // Path and clock are copied here, on the sheet's thread, because the writer's function must
    // not reach into a sheet that may close meanwhile.
    const std::filesystem::path file = model_.library()->paths().root() / doc_.path;
    const zelt::Clock clock = model_.clock().source();
    // The import's failure is this sheet's to show, not an alert: it is caught here and handed
    // back with the outcome.
    auto outcome = std::make_shared<Attempt<zelt::TableImport::Outcome>>();
    // The two functions share outcome: the writer's fills it, the finishing one reads it. The
    // shared pointer keeps it alive whichever of them is released last.
    model_.changeLibrary(
        [file, clock, outcome](zelt::Library& writer, const std::stop_token& stop) {
            *outcome = attempt([&] { return zelt::TableImport::run(writer, file, clock, {}, stop); });
            // attempt has already caught the stop, so it is thrown anew; otherwise the change path
            // would see a normal end.
            if (outcome->stopped) throw zelt::Cancelled();
        },
        nullptr,
        // Runs also when the sheet has closed: the activity line is written all the same.
        [sheet = QPointer<TableImportSheet>(this), model = &model_, filename = doc_.filename,
         outcome](const AppModel::ChangeOutcome&) {
            // Uses the captured model and filename, not the sheet's members, since this line runs
            // before the check that the sheet still exists.
            if (outcome->value) model->append(logLine(outcome->value->added, filename));
            // The QPointer turns null when the sheet is destroyed; the rest concerns only its
            // display.
            if (!sheet) return;
            sheet->busy_ = false;
            if (outcome->failure) sheet->error_ = *outcome->failure;
            if (outcome->value) sheet->done_ = doneText(outcome->value->added, outcome->value->alreadyThere);
            sheet->render();
            // The import button is gone once the import is done: Return now takes Done.
            if (sheet->done_) {
                sheet->cancel_->setDefault(true);
                sheet->cancel_->setFocus();
            }
        });
}

// Derives the whole display from log_, error_, done_ and busy_, so it can be called any number of
// times and has to be called after each change to them.
void TableImportSheet::render() {
    busyRow_->setVisible(busy_);
    errorRow_->setVisible(error_.has_value());
    errorText_->setText(qt(error_.value_or("")));
    summary_->setVisible(log_.has_value());
    chipBox_->setVisible(log_ && log_->isMeasurementLog());
    // A log without readings still shows its summary, but no table, footnote or Import button.
    const bool hasReadings = log_ && !log_->readings.empty();
    table_->setVisible(hasReadings);
    footnote_->setVisible(hasReadings);
    doneRow_->setVisible(done_.has_value());
    doneText_->setText(qt(done_.value_or("")));
    cancel_->setText(done_ ? QStringLiteral("Done") : QStringLiteral("Cancel"));
    import_->setVisible(!done_ && hasReadings);
    if (hasReadings) import_->setText(actionTitle(importButton(static_cast<std::int64_t>(log_->readings.size()))));
    import_->setEnabled(!busy_);
    // The sheet is as tall as its content at its width, up to the room the window that carries
    // it gives; beyond that the content scrolls and the buttons stay in view. Wrapped texts need
    // the width to know their height; without one in view (while the file is read) there is no
    // height for a width.
    const QMargins margins = layout()->contentsMargins();
    // The margins are not available to the content: 620 - 20 - 20 leaves 580 pixels for the texts
    // to wrap in.
    const int contentHeight = heightAt(*scroll_->widget()->layout(), width() - margins.left() - margins.right());
    // Given its full height first, so that natural is the height of a sheet in which nothing
    // scrolls.
    scroll_->setFixedHeight(contentHeight);
    const int natural = heightAt(*layout(), width());
    const int over = std::max(0, natural - sheetRoom(*this));
    // Only the scroll area gives way. If content of 700 makes the sheet 850 tall and the room is
    // 800, over is 50: the area gets 650 and the sheet 800. The lower bound of 0 covers a room too
    // small even for heading and buttons.
    scroll_->setFixedHeight(std::max(0, contentHeight - over));
    setFixedHeight(natural - over);
    // Comes after the final height is set, since the position depends on it.
    keepInsideWindow(*this);
    // Sent last, so a listener finds texts, visibility and size already settled.
    emit changed();
}

}  // namespace zeltara::tableimport
