// The measurement-log import sheet: its texts, and the sheet on the sample library's blood
// pressure and weight log, from the preview to the import.

#include <gtest/gtest.h>

#include <QLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTableWidget>

#include <algorithm>
#include <fstream>

#include "Zeltara/DocumentDetail/DocumentDetailPane.hpp"
#include "Zeltara/DocumentDetail/StatusBanner.hpp"
#include "Zeltara/Inbox/InboxQueueTable.hpp"
#include "Zeltara/Inbox/InboxScreen.hpp"
#include "Zeltara/TableImport/TableImportSheet.hpp"
#include "Zeltara/TableImport/TableImportTexts.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/DamagedZip.hpp"
#include "tests/support/XlsxWriter.hpp"

namespace zeltara::tableimport {
namespace {

namespace fs = std::filesystem;
using test::Harness;
using test::logFileHas;
using test::logHas;
using test::waitUntil;
using zelt::TableImport::Column;
using zelt::TableImport::Reading;

TEST(TableImportTexts, ColumnChipsNameTheRoleUnlessItIsTheHeader) {
    struct Case {
        Column column;
        ColumnChip chip;
    };
    const Case cases[]{
        {{0, "Weight", "Weight", "kg"}, {"Weight \u2192 Weight (kg)", true}},
        {{1, "BP", "blood pressure", "mmHg"}, {"BP \u2192 blood pressure (mmHg)", true}},
        {{2, "Date", "date", ""}, {"Date", true}},
        {{3, "Comment text", "note", ""}, {"Comment text \u2192 note", true}},
        {{4, "Mood", "", ""}, {"Mood: not used", false}},
        {{5, "Dátum", "date", ""}, {"Dátum \u2192 date", true}},
    };
    for (const Case& c : cases) EXPECT_EQ(columnChip(c.column), c.chip) << c.column.header;
}

TEST(TableImportTexts, CellsAndCounts) {
    Reading reading;
    reading.value = 72.456;
    reading.unit = "kg";
    EXPECT_EQ(valueCell(reading), "72.46 kg");
    reading.value = 1234.5;
    EXPECT_EQ(valueCell(reading), "1\u202F234.5 kg");
    EXPECT_EQ(timeCell(reading), "");
    reading.at = "2024-03-05T07:30:00";
    EXPECT_EQ(timeCell(reading), "07:30");
    reading.at = "2024-03-05";
    EXPECT_EQ(timeCell(reading), "");

    EXPECT_EQ(importButton(1), "Import 1 Reading");
    EXPECT_EQ(importButton(250), "Import 250 Readings");
    EXPECT_EQ(doneText(1, 0), "Imported 1 reading.");
    EXPECT_EQ(doneText(9, 3), "Imported 9 readings (3 were already there from another log).");
    EXPECT_EQ(doneText(0, 1), "Imported 0 readings (1 was already there from another log).");
    EXPECT_EQ(logLine(9, "log.xlsx"), "Imported 9 readings from log.xlsx.");
}

#ifdef ZELT_SAMPLE_LIBRARY
const fs::path sampleLog = fs::path(ZELT_SAMPLE_LIBRARY) / "Measurements" / "Domáci tlak a hmotnosť.xlsx";

// A Medical folder holding the sample's measurement log, and its document row.
struct Fixture {
    Harness harness;
    DocRow row;

    explicit Fixture(const fs::path& source = sampleLog, const std::string& name = "Domáci tlak a hmotnosť.xlsx") {
        fs::create_directories(harness.root / "Measurements");
        fs::copy_file(source, harness.root / "Measurements" / name);
        harness.startAndSettle();
        for (const DocRow& doc : harness.model->documents()) {
            if (doc.filename == name) row = doc;
        }
    }
};

TEST(TableImportSheet, PreviewsTheSampleLogAndImportsItOnce) {
    Fixture fixture;
    ASSERT_FALSE(fixture.row.id.empty());
    AppModel& model = *fixture.harness.model;
    TableImportSheet sheet(model, fixture.row);
    sheet.show();
    EXPECT_TRUE(sheet.busy());
    ASSERT_TRUE(waitUntil([&] { return !sheet.busy(); }));
    ASSERT_TRUE(sheet.log());
    EXPECT_FALSE(sheet.error());
    const auto& readings = sheet.log()->readings;
    ASSERT_GT(readings.size(), 200u);
    EXPECT_EQ(sheet.preview().rowCount(), 200);  // the preview stops at 200 readings
    EXPECT_EQ(sheet.preview().item(0, 1)->text(), QString::fromStdString(timeCell(readings[0])));
    QPushButton& import = sheet.importControl();
    EXPECT_EQ(import.text().toStdString(), importButton(static_cast<std::int64_t>(readings.size())));

    import.click();
    // While the import runs a second press starts nothing.
    EXPECT_TRUE(sheet.busy());
    EXPECT_FALSE(import.isEnabled());
    sheet.runImport();
    ASSERT_TRUE(waitUntil([&] { return !sheet.busy(); }));
    ASSERT_TRUE(sheet.done()) << sheet.error().value_or("");
    const std::string added = std::to_string(readings.size());
    EXPECT_EQ(*sheet.done(), "Imported " + added + " readings.");
    EXPECT_TRUE(logHas(model, "Imported " + added + " readings from Domáci tlak a hmotnosť.xlsx."));
    EXPECT_TRUE(import.isHidden());
    int lines = 0;
    for (const std::string& line : model.log()) lines += line.find("readings from") != std::string::npos;
    EXPECT_EQ(lines, 1);

    // Return, the key that imported, now closes the sheet with Done.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_TRUE(sheet.isHidden());
}

// What Qt warns of while it lives (sizes it was asked for and refused, say).
struct QtWarnings {
    static inline std::vector<std::string> seen;
    QtMessageHandler previous;
    QtWarnings() : previous(qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        // The offscreen platform's note on every window shown is no fault of the window.
        if (type == QtDebugMsg || type == QtInfoMsg || text.contains(QStringLiteral("propagateSizeHints"))) return;
        seen.push_back(text.toStdString());
    })) {
        seen.clear();
    }
    ~QtWarnings() { qInstallMessageHandler(previous); }
};

// The log is imported from its row in the Inbox, as the user does it; once it is, the row no
// longer waits there as an unsupported file to import. The sheet takes the height of what it
// shows at every step, asking Qt for no impossible size.
TEST(TableImportSheet, AnImportedLogLeavesTheInbox) {
    Fixture fixture;
    ASSERT_FALSE(fixture.row.id.empty());
    AppModel& model = *fixture.harness.model;
    InboxScreen inbox(model);
    inbox.show();
    auto* queue = inbox.findChild<InboxQueueTable*>();
    ASSERT_NE(queue, nullptr);
    const auto queued = [&] {
        const auto& rows = queue->rows();
        return std::any_of(rows.begin(), rows.end(), [&](const DocRow& row) { return row.id == fixture.row.id; });
    };
    ASSERT_TRUE(queued());
    auto* importRow = inbox.findChild<QPushButton*>(QStringLiteral("row-Import\u2026"));
    ASSERT_NE(importRow, nullptr);
    importRow->click();
    ASSERT_TRUE(model.tableImportDoc());

    QtWarnings warnings;
    TableImportSheet sheet(model, *model.tableImportDoc());  // as the window presents it
    sheet.show();
    EXPECT_GT(sheet.height(), 0);
    ASSERT_TRUE(waitUntil([&] { return !sheet.busy(); }));
    sheet.importControl().click();
    ASSERT_TRUE(waitUntil([&] { return sheet.done().has_value(); })) << sheet.error().value_or("");
    EXPECT_TRUE(waitUntil([&] { return !queued(); }));
    EXPECT_GE(sheet.height(), sheet.layout()->totalHeightForWidth(sheet.width()));
    for (const std::string& warning : warnings.seen) ADD_FAILURE() << warning;
}

// Over a window too low for the preview and the result together, the sheet stays inside the
// window after the import, its content scrolls, and Done is in reach.
TEST(TableImportSheet, StaysInsideASmallWindowAfterTheImport) {
    Fixture fixture;
    ASSERT_FALSE(fixture.row.id.empty());
    QWidget window;
    window.resize(700, 420);
    window.show();
    auto* sheet = new TableImportSheet(*fixture.harness.model, fixture.row, &window);  // as the window presents it
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    ASSERT_TRUE(waitUntil([&] { return !sheet->busy(); }));
    QTest::mouseClick(&sheet->importControl(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet->done().has_value(); })) << sheet->error().value_or("");
    QCoreApplication::processEvents();

    EXPECT_LE(sheet->height(), window.height());
    EXPECT_TRUE(window.geometry().contains(sheet->geometry()))
        << "sheet at y " << sheet->y() << ", " << sheet->height() << " high; window at y " << window.y() << ", "
        << window.height() << " high";
    QPushButton* done = nullptr;
    for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Done")) done = button;
    }
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->isVisible());
    EXPECT_TRUE(sheet->rect().contains(QRect(done->mapTo(sheet, QPoint(0, 0)), done->size())));
    // The result is in the scrolling content, brought into view by scrolling.
    auto* result = sheet->findChild<QLabel*>(QStringLiteral("tableImportDone"));
    ASSERT_NE(result, nullptr);
    auto* scroll = sheet->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    scroll->ensureWidgetVisible(result);
    const QPoint inViewport = result->mapTo(scroll->viewport(), QPoint(0, 0));
    EXPECT_TRUE(scroll->viewport()->rect().intersects(QRect(inViewport, result->size())));
    sheet->reject();
}

// The texts of the document pane's banner, or nothing while it shows none.
QString bannerText(const DocumentDetailPane& pane) {
    QString said;
    if (const StatusBanner* banner = pane.banner()) {
        for (const QLabel* label : banner->findChildren<QLabel*>()) said += label->text();
    }
    return said;
}

// Once imported, the log's document says so rather than that its type cannot be read, and still
// offers "Import…" to read it again after a change.
TEST(TableImportSheet, AnImportedLogReadsAsImportedInItsDocument) {
    Fixture fixture;
    ASSERT_FALSE(fixture.row.id.empty());
    AppModel& model = *fixture.harness.model;
    DocumentDetailPane pane(model);
    pane.show();
    pane.showDocument(QString::fromStdString(fixture.row.id));
    ASSERT_TRUE(waitUntil([&] { return pane.isLoaded() && bannerText(pane).contains(QStringLiteral("can't be read")); }));

    TableImportSheet sheet(model, fixture.row);
    ASSERT_TRUE(waitUntil([&] { return !sheet.busy(); }));
    sheet.importControl().click();
    ASSERT_TRUE(waitUntil([&] { return sheet.done().has_value(); })) << sheet.error().value_or("");
    const QString imported = QString::fromStdString(std::string(banner::importedLogText));
    EXPECT_TRUE(waitUntil([&] { return bannerText(pane) == imported; })) << bannerText(pane).toStdString();
    EXPECT_FALSE(bannerText(pane).contains(QStringLiteral("can't be read"))) << bannerText(pane).toStdString();
    QPushButton* again = nullptr;
    if (pane.banner()) {
        for (QPushButton* button : pane.banner()->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Import…")) again = button;
        }
    }
    ASSERT_NE(again, nullptr);
    model.tableImportDoc = std::nullopt;
    QTest::mouseClick(again, Qt::LeftButton);
    ASSERT_TRUE(model.tableImportDoc());
    EXPECT_EQ(model.tableImportDoc()->id, fixture.row.id);
}

TEST(TableImportSheet, AFileItCannotReadShowsTheReadersMessage) {
    zelt::test::TempDir dir;
    const fs::path odd = dir / "log.xlsx";
    std::ofstream(odd) << "not a workbook";
    Fixture fixture(odd, "Broken log.xlsx");
    ASSERT_FALSE(fixture.row.id.empty());
    TableImportSheet sheet(*fixture.harness.model, fixture.row);
    ASSERT_TRUE(waitUntil([&] { return !sheet.busy(); }));
    EXPECT_FALSE(sheet.log());
    ASSERT_TRUE(sheet.error());
    EXPECT_FALSE(sheet.error()->empty());
    EXPECT_TRUE(sheet.importControl().isHidden());
}
#endif

// A log kept as delimited text, separated by semicolons (.csv) or tabs (.tsv), is listed and
// offered the import beside processing, from its Inbox row and its document, as a workbook is;
// once imported, its document says so and a run of what waits leaves it alone.
TEST(TableImportSheet, ADelimitedTextLogIsOfferedTheImportAsAWorkbookIs) {
    const struct {
        const char* file;
        const char* text;
    } cases[] = {
        {"Measurements/Tlak.csv", "Date;BP;Pulse\n2024-03-01;120/80;70\n2024-03-02;125/85;72\n"},
        {"Measurements/Tlak.tsv", "Date\tBP\tPulse\n2024-03-01\t120/80\t70\n2024-03-02\t125/85\t72\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Harness harness;
        harness.put(c.file, c.text);
        AppModel& model = harness.startAndSettle();
        ASSERT_EQ(model.documents().size(), 1u) << "the scan lists the log";
        const DocRow table = model.documents().front();

        InboxScreen inbox(model);
        inbox.show();
        auto* importRow = inbox.findChild<QPushButton*>(QStringLiteral("row-Import\u2026"));
        ASSERT_NE(importRow, nullptr) << "the Inbox offers only processing";
        EXPECT_NE(inbox.findChild<QPushButton*>(QStringLiteral("row-Process")), nullptr);
        QPushButton* processAll = inbox.findChild<QPushButton*>(QStringLiteral("processPending"));
        ASSERT_NE(processAll, nullptr);
        EXPECT_EQ(processAll->text(), QStringLiteral("Process 1 pending (1 page)"));

        DocumentDetailPane pane(model);
        pane.show();
        pane.showDocument(QString::fromStdString(table.id));
        const auto said = [&] {
            QString text;
            if (const StatusBanner* banner = pane.banner())
                for (const QLabel* label : banner->findChildren<QLabel*>()) text += label->text();
            return text;
        };
        ASSERT_TRUE(
            waitUntil([&] { return pane.isLoaded() && said() == QString::fromUtf8(banner::logImportNewText.data()); }))
            << said().toStdString();

        QTest::mouseClick(importRow, Qt::LeftButton);
        ASSERT_TRUE(model.tableImportDoc());
        EXPECT_EQ(model.tableImportDoc()->id, table.id);
        TableImportSheet sheet(model, *model.tableImportDoc());  // as the window presents it
        sheet.show();
        ASSERT_TRUE(waitUntil([&] { return !sheet.busy(); }));
        ASSERT_TRUE(sheet.log()) << sheet.error().value_or("");
        QTest::mouseClick(&sheet.importControl(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return sheet.done().has_value(); })) << sheet.error().value_or("");
        EXPECT_EQ(*sheet.done(), "Imported 6 readings.");
        EXPECT_TRUE(waitUntil([&] { return said() == QString::fromUtf8(banner::importedLogText.data()); }))
            << said().toStdString();

        EXPECT_TRUE(waitUntil([&] { return processAll->text() == QStringLiteral("Nothing to process"); }))
            << processAll->text().toStdString();
        // No key is set: a run that took the table would say so.
        model.processPending();
        zelt::test::drainJobs();
        QCoreApplication::processEvents();
        EXPECT_FALSE(logHas(model, "before processing"));
    }
}

// A workbook damaged inside, its directory sound: the rows before the damage would read as a
// shorter log. The sheet says the file is damaged, offers no import, and nothing is imported;
// the zip reader's own words are in the log file alone.
TEST(TableImportSheet, ADamagedWorkbookIsAnErrorAndNothingIsImported) {
    Harness harness;
    std::string rows = R"(<row><c r="A1" t="str"><v>Date</v></c><c r="B1" t="str"><v>Weight</v></c></row>)";
    for (int day = 0; day < 360; ++day) {
        const std::string r = std::to_string(day + 2);
        rows += "<row><c r=\"A" + r + "\" t=\"str\"><v>2024-" + (day / 30 < 9 ? "0" : "") +
                std::to_string(day / 30 + 1) + "-" + (day % 28 < 9 ? "0" : "") + std::to_string(day % 28 + 1) +
                "</v></c><c r=\"B" + r + "\"><v>" + std::to_string(70 + (day * 7) % 13) + "." +
                std::to_string(day % 10) + "</v></c></row>";
    }
    zelt::test::XlsxBook book;
    book.sheets = {{"xl/worksheets/sheet1.xml", rows}};
    fs::create_directories(harness.root / "Measurements");
    const fs::path file = harness.root / "Measurements" / "Váha.xlsx";
    zelt::test::writeXlsx(file, book);
    zelt::test::damageZipEntry(file, "xl/worksheets/sheet1.xml");
    AppModel& model = harness.startAndSettle();

    InboxScreen inbox(model);
    inbox.show();
    auto* importRow = inbox.findChild<QPushButton*>(QStringLiteral("row-Import\u2026"));
    ASSERT_NE(importRow, nullptr);
    QTest::mouseClick(importRow, Qt::LeftButton);
    ASSERT_TRUE(model.tableImportDoc());
    TableImportSheet sheet(model, *model.tableImportDoc());  // as the window presents it
    sheet.show();
    ASSERT_TRUE(waitUntil([&] { return !sheet.busy(); }));
    EXPECT_EQ(sheet.error(), "The spreadsheet \u201CVáha.xlsx\u201D could not be read: a part of it is damaged.");
    EXPECT_FALSE(sheet.log()) << sheet.log()->readings.size() << " readings";
    EXPECT_TRUE(sheet.importControl().isHidden());
    EXPECT_EQ(sheet.preview().rowCount(), 0);
    sheet.runImport();
    EXPECT_FALSE(sheet.busy());
    EXPECT_FALSE(sheet.done());
    EXPECT_TRUE(logFileHas(model, "Spreadsheet Váha.xlsx: Cannot read xl/worksheets/sheet1.xml in Váha.xlsx: "));
    EXPECT_FALSE(logHas(model, "Cannot read xl/worksheets/sheet1.xml"));
    EXPECT_FALSE(logHas(model, "Imported"));
}

TEST(TableImportSheet, WithoutALibraryTheFileCannotBeFound) {
    Harness harness;
    AppModel& model = harness.start();  // still opening: no library yet
    DocRow row;
    row.path = "Measurements/log.xlsx";
    row.filename = "log.xlsx";
    TableImportSheet sheet(model, row);
    EXPECT_FALSE(sheet.busy());
    EXPECT_EQ(sheet.error(), "The file could not be found.");
    EXPECT_TRUE(sheet.importControl().isHidden());
    waitUntil([&] { return !model.isOpening(); });
}

}  // namespace
}  // namespace zeltara::tableimport
