/*
 * Builds the sample library's files that are not drawn pages: a spreadsheet log, a presentation
 * stub, Word documents and imported mail. The spreadsheet and Word writers put XML text together
 * from small cell and paragraph helpers and hand it to the test writers; fixZipTimes then runs on
 * the finished archive. exportMail goes another way: it writes mail stores, runs the mail import
 * on two messages and describes the files that came out. Its steps depend on each other, since the
 * facts take their paths from the import's result.
 */
#include "tools/sample-library/SampleFiles.hpp"

#include <cmath>
#include <chrono>
#include <stdexcept>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/mail/MailImportRun.hpp"
#include "ZeltCore/mail/MailImportScan.hpp"
#include "ZeltCore/mail/MailImportState.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/XlsxWriter.hpp"
#include "tools/sample-library/SampleDrawing.hpp"
#include "tools/sample-library/SampleMailStores.hpp"
#include "tools/sample-library/SamplePatient.hpp"
#include "tools/sample-library/ZipTimes.hpp"

namespace zelt::sample {

namespace {

// Works byte by byte, so the bytes of accented UTF-8 letters pass through unchanged. The
// apostrophe stays as it is, which is fine in element text and in attributes with double quotes.
std::string xmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Columns count from 0 and rows from 1: column 5 in row 2 gives F2. The name has a single letter,
// so the column has to stay within 0 to 25.
std::string cellName(int column, int row) { return std::string(1, static_cast<char>('A' + column)) + numbers::integer(row); }

// The text sits in the cell itself as an inline string, so the workbook needs no shared string
// table.
std::string textCell(int column, int row, std::string_view text) {
    return "<c r=\"" + cellName(column, row) + "\" t=\"inlineStr\"><is><t>" + xmlEscaped(text) + "</t></is></c>";
}
// Style 0 is the default and leaves the attribute out; another number picks a cell style by its
// index in the workbook.
std::string numberCell(int column, int row, double value, int style = 0) {
    return "<c r=\"" + cellName(column, row) + "\"" + (style ? " s=\"" + numbers::integer(style) + "\"" : "") + "><v>" +
           numbers::shortest(value) + "</v></c>";
}

// Days since 1899-12-30, the spreadsheet's day zero.
int serialDay(std::chrono::sys_days day) {
    // Starting at 30 December makes up for the 29 February 1900 that spreadsheets count though it
    // never existed. The numbers therefore agree from 1 March 1900 on, which gives 61.
    return static_cast<int>((day - std::chrono::sys_days(std::chrono::year(1899) / 12 / 30)).count());
}

// Reads fixed positions of YYYY-MM-DD and does not look at the separators. Text that is too short
// or has no digits there ends in an exception from substr or stoi.
std::chrono::sys_days isoDay(std::string_view text) {
    const int y = std::stoi(std::string(text.substr(0, 4)));
    const unsigned m = static_cast<unsigned>(std::stoi(std::string(text.substr(5, 2))));
    const unsigned d = static_cast<unsigned>(std::stoi(std::string(text.substr(8, 2))));
    return std::chrono::sys_days(std::chrono::year(y) / m / d);
}

// The facts of an exported e-mail text: its English rendering and what the model extracts.
Document mailText(std::string path, std::string day, std::vector<std::string> english, std::string title,
                  std::string specialty, std::string summary) {
    // The day is copied here because it is moved into primaryDate further down; moving it at this
    // point would leave nothing for that field.
    Document d{std::move(path), Form::other, "sk", day, {}, {}, true};
    d.pages.push_back({{}, {{Block::Kind::text, std::move(english), {}}}});
    Extraction& e = d.extraction;
    e.title = std::move(title);
    e.documentType = "other";
    e.specialty = std::move(specialty);
    e.primaryDate = std::move(day);
    e.language = "sk";
    e.summaryEn = std::move(summary);
    e.checkups = std::vector<ExtractedCheckup>{};
    return d;
}

}  // namespace

// Writes a row for every third day of a 730-day span, 244 rows in all. The row number and the
// reading count advance separately, as a row holds three or four readings.
int writeMeasurementLog(const std::filesystem::path& file) {
    std::string rows = "<row r=\"1\">";
    const std::vector<std::string> headers{"Dátum", "Čas", "Systolický tlak", "Diastolický tlak", "Pulz",
                                           "Váha (kg)", "Poznámka"};
    for (std::size_t c = 0; c < headers.size(); ++c) rows += textCell(static_cast<int>(c), 1, headers[c]);
    rows += "</row>";
    const auto last = isoDay(today) - std::chrono::days(1);
    const auto first = last - std::chrono::days(2 * 365);
    int row = 2;
    int readings = 0;
    for (auto day = first; day <= last; day += std::chrono::days(3)) {
        // The share of the two years gone by, which drives the slow improvement. On day 366 it is
        // 0.501, so with a jitter of 0 the systolic value is 142 - 5.5, rounded to 136, and the
        // diastolic 91 - 4.0, rounded to 87.
        const double t = static_cast<double>((day - first).count()) / (2 * 365.0);
        const std::string key = numbers::integer(serialDay(day));
        const double systolic = std::round(142 - 11 * t + 6 * jitter("sys", key));
        const double diastolic = std::round(91 - 8 * t + 4 * jitter("dia", key));
        const double pulse = std::round(70 + 4 * jitter("pulse", key));
        rows += "<row r=\"" + numbers::integer(row) + "\">" + numberCell(0, row, serialDay(day), 1) +
                textCell(1, row, jitter("time", key) > 0 ? "07:10" : "06:45") + numberCell(2, row, systolic) +
                numberCell(3, row, diastolic) + numberCell(4, row, pulse);
        readings += 3;
        // Seven is no multiple of the three-day step, so each of the two conditions holds on one
        // row in seven, once in 21 days.
        if (std::chrono::weekday(day) == std::chrono::Monday || (day - first).count() % 7 == 0) {
            rows += numberCell(5, row, numbers::roundHalfAway(89.5 - 3.2 * t + 0.6 * jitter("kg", key), 1));
            ++readings;
        }
        // The check uses the rounded value, so a computed 144.5 already earns the note. The cell
        // is named G even when the weight in F is left out, so the columns do not shift.
        if (systolic >= 145) rows += textCell(6, row, "po káve");
        rows += "</row>";
        ++row;
    }
    test::XlsxBook book;
    // The date cells carry style 1 and depend on this list; without a date format they would show
    // the bare serial number.
    book.styles = test::xlsxStyles({}, {0, 14});
    book.sheets = {{"xl/worksheets/sheet1.xml", rows}};
    test::writeXlsx(file, book);
    fixZipTimes(file);
    return readings;
}

void writeUnsupported(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    test::writeZip(file, {{"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
                          {"ppt/presentation.xml", "<?xml version=\"1.0\"?><presentation/>"}});
    fixZipTimes(file);
}

// Only the blocks' lines are read, so a table has to come in as lines; rows kept in a block's
// third member are not written.
void writeDocx(const std::filesystem::path& file, const std::vector<Block>& blocks) {
    std::string body;
    auto paragraph = [&](std::string_view text, bool bold) {
        body += "<w:p><w:r>";
        if (bold) body += "<w:rPr><w:b/></w:rPr>";
        // The xml:space attribute keeps spaces at the ends of a line, which a word processor may
        // otherwise drop.
        body += "<w:t xml:space=\"preserve\">" + xmlEscaped(text) + "</w:t></w:r></w:p>";
    };
    for (const Block& block : blocks) {
        for (const std::string& line : block.lines) {
            paragraph(line, block.kind == Block::Kind::heading || block.kind == Block::Kind::letterhead);
        }
    }
    test::writeDocx(file, body);
    fixZipTimes(file);
}

std::vector<Document> exportMail(const std::filesystem::path& root) {
    Document child = childResult();
    // The PDF has to exist before the mail stores, which take it in as the attachment. Until the
    // import has run, child.path is the attachment's name; afterwards it becomes the path of the
    // exported file.
    const std::string childPDF = pdfBytes(child.pages, false, child.extraction.title);
    const std::filesystem::path inbox = writeMailStores(root / mailStoresFolder, child.path, childPDF);

    // The user imported two messages of the Thunderbird Inbox before; the rest waits there.
    const MailImport::Mailbox mailbox{inbox, "Inbox", "Local Folders", 0, MailImport::MailboxFormat::mbox};
    const LibraryPaths paths(root);
    std::vector<MailImport::Message> chosen;
    // The scan gets a default State, so nothing saved in the library is handed to it. The loop
    // variable is a non-const reference into the scan's own list, which lets the picked messages
    // be moved out.
    for (MailImport::Message& m : MailImport::scan(mailbox, root / "Mail", MailImport::State{}).messages) {
        if (m.id == childResultsID || m.id == followUpID) chosen.push_back(std::move(m));
    }
    std::filesystem::create_directories(paths.dataDir());
    const MailImport::ExportResult result = MailImport::importMessages(chosen, mailbox, paths, false).result;
    // With a message or an attachment lacking, the facts below would describe files that are not
    // there, so the run stops.
    if (result.messages != 2 || !result.missingAttachments.empty()) {
        throw std::runtime_error("the sample mail was not imported whole");
    }
    // The user names the daughter, so what is about her is marked as someone else's.
    MailImport::State::update(paths, [](MailImport::State& state) { state.rules.familyMembers = {"Ema"}; });

    // Finds an exported file by a part of its name, so text the import puts around it does not
    // matter. The first match wins, so the part has to fit one file only.
    auto written = [&](std::string_view part) {
        for (const std::string& name : result.files)
            if (name.find(part) != std::string::npos) return "Mail/" + name;
        throw std::runtime_error("the mail export wrote no file for " + std::string(part));
    };
    std::vector<Document> facts;
    child.path = written(child.path);
    child.form = Form::other;
    child.day = "2026-03-04";
    facts.push_back(child);

    Document first = mailText(written("Výsledky vyšetrenia – Ema.txt"), "2026-03-04",
                              {"E-mail from MUDr. Oľga Mrázová to " + std::string(patientName) + ", 4 March 2026",
                               "Subject: Examination results – Ema",
                               "Hello Mr Hrebeňár, attached are the results of Ema's blood count of 03.03.2026. "
                               "Everything is within range, no follow-up needed.",
                               "Kind regards, MUDr. Oľga Mrázová, paediatrics"},
                              "E-mail: Ema's blood results", "Paediatrics",
                              "The paediatrician sends the blood count of the patient's daughter Ema of 03.03.2026; "
                              "all results are within range.");
    first.extraction.providerName = "MUDr. Oľga Mrázová";
    facts.push_back(first);

    Document second = mailText(
        written("Potvrdenie termínu kontroly.txt"), "2026-10-27",
        {"E-mail from the cardiology nurse to " + std::string(patientName) + ", 27 October 2026",
         "Subject: Confirmation of the follow-up appointment",
         "Hello, we confirm your cardiology follow-up with MUDr. Lucia Beňová on 18.05.2027 at 9:30. Please bring "
         "your home blood pressure log and a list of your medicines.",
         "Nurse of the clinic"},
        "E-mail: cardiology follow-up confirmed", "Cardiology",
        "The cardiology clinic confirms the follow-up with MUDr. Lucia Beňová on 18.05.2027 at 9:30.");
    // The appointment is in ISO form here and as 18.05.2027 in the mail text and summary; all must
    // name the same day.
    second.extraction.dates = {{"2027-05-18", "follow_up_planned", "Cardiology follow-up at 9:30", 1}};
    facts.push_back(second);
    return facts;
}

}  // namespace zelt::sample
