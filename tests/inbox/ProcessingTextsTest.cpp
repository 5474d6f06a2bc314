/*
 * Pins the exact wording, filtering and order of what the inbox shows for documents waiting to be
 * processed. Rows are built in memory and handed straight to ProcessingTexts, so no file has to
 * exist under the names used. The status picks the queue membership, the actions and the detail
 * text, and the file extension refines the last two for some statuses. Strings are compared whole,
 * so a change of punctuation or of an ellipsis in the texts fails here too.
 */
#include <gtest/gtest.h>

#include "Zeltara/Inbox/ProcessingTexts.hpp"

namespace zeltara {
namespace {

using zelt::IndexStatus;

// Leaving out the detail gives std::nullopt, which is a different input from an empty string; the
// detail cases below use both.
DocRow row(std::string filename, IndexStatus status, std::optional<std::string> detail = std::nullopt) {
    DocRow r;
    // The id must be built before the next line moves the file name away. Adding the status lets
    // rows with the same file name have different ids.
    r.id = filename + "#" + std::string(zelt::toString(status));
    r.filename = std::move(filename);
    r.status = status;
    r.statusDetail = std::move(detail);
    return r;
}

// Order and duplicates are kept, so one comparison checks both which rows the queue holds and how
// they are sorted.
std::vector<std::string> names(const std::vector<DocRow>& rows) {
    std::vector<std::string> result;
    for (const DocRow& r : rows) result.push_back(r.filename);
    return result;
}

TEST(ProcessingTexts, TheQueueKeepsAttentionStatusesSortedByPlainFileName) {
    // Nine rows go in and seven come out: the processed and the ignored one are dropped. The two
    // a.pdf rows differ in status, and the locked one comes first.
    std::vector<DocRow> documents{row("b.pdf", IndexStatus::new_),         row("A.pdf", IndexStatus::failed),
                                  row("done.pdf", IndexStatus::processed), row("a.pdf", IndexStatus::locked),
                                  row("x.odt", IndexStatus::unsupported),  row("old.pdf", IndexStatus::ignored),
                                  row("10.pdf", IndexStatus::processing),  row("9.pdf", IndexStatus::new_),
                                  row("a.pdf", IndexStatus::new_)};
    const auto queue = ProcessingTexts::queue(documents);
    // Case-sensitive, digits not compared as numbers; equal names keep the documents' order.
    EXPECT_EQ(names(queue), (std::vector<std::string>{"10.pdf", "9.pdf", "A.pdf", "a.pdf", "a.pdf", "b.pdf", "x.odt"}));
    // The names alone can't tell the two a.pdf rows apart, so their statuses show that the sort
    // left them in input order.
    EXPECT_EQ(queue[3].status, IndexStatus::locked);
    EXPECT_EQ(queue[4].status, IndexStatus::new_);
    EXPECT_TRUE(ProcessingTexts::queue({row("done.pdf", IndexStatus::processed)}).empty());
    // A spreadsheet already imported as a measurement log waits for nothing.
    DocRow imported = row("log.xlsx", IndexStatus::unsupported);
    // The flag decides here, not the status: x.odt above is unsupported as well and stays in the
    // queue.
    imported.importedLog = true;
    EXPECT_TRUE(ProcessingTexts::queue({imported}).empty());
}

TEST(ProcessingTexts, TheProcessButtonCountsDocumentsAndPages) {
    // The arguments are the pending documents, their counted pages and, optionally, how many
    // documents have no page count.
    EXPECT_EQ(ProcessingTexts::processLabel(0, 0), "Nothing to process");
    EXPECT_EQ(ProcessingTexts::processLabel(1, 1), "Process 1 pending (1 page)");
    EXPECT_EQ(ProcessingTexts::processLabel(3, 12), "Process 3 pending (12 pages)");
    // Zero pages are still spelled out when no document is reported as uncounted.
    EXPECT_EQ(ProcessingTexts::processLabel(1, 0), "Process 1 pending (0 pages)");
    // Documents whose pages could not be counted (a PDF that does not open) count none.
    EXPECT_EQ(ProcessingTexts::processLabel(2, 0, 2), "Process 2 pending");
    // Two of the three documents are uncounted, so the 4 pages come from the remaining one and are
    // only a lower bound. In the case before, both documents are uncounted and the page part
    // disappears.
    EXPECT_EQ(ProcessingTexts::processLabel(3, 4, 2), "Process 3 pending (at least 4 pages)");

    const std::string read = "Read every new file with the language model";
    const std::string locked = "The files below are password-protected: open one and enter its password first";
    EXPECT_EQ(ProcessingTexts::processHelp(0, 0), read);
    // The password hint appears only when nothing is pending and something is locked. A single
    // pending file, as in the next case, brings back the general text.
    EXPECT_EQ(ProcessingTexts::processHelp(0, 2), locked);
    EXPECT_EQ(ProcessingTexts::processHelp(1, 2), read);
}

TEST(ProcessingTexts, EachRowOffersTheActionsOfItsStatus) {
    // Collects the titles in the order they are offered, so the comparisons below also fix the
    // order of the actions.
    const auto titles = [](const DocRow& r) {
        std::vector<std::string> result;
        for (const InboxRowAction& action : ProcessingTexts::rowActions(r)) result.push_back(action.title);
        return result;
    };
    using Titles = std::vector<std::string>;
    EXPECT_EQ(titles(row("a.pdf", IndexStatus::locked)), (Titles{"Unlock…", "Ignore"}));
    // Upper-case XLSX gets the same actions as a lower-case extension would. Import… depends on
    // the extension: notes.odt has the same status and doesn't get it.
    EXPECT_EQ(titles(row("Readings.XLSX", IndexStatus::unsupported)), (Titles{"Open", "Import…", "Ignore"}));
    EXPECT_EQ(titles(row("log.numbers", IndexStatus::unsupported)), (Titles{"Open", "Import…", "Ignore"}));
    EXPECT_EQ(titles(row("notes.odt", IndexStatus::unsupported)), (Titles{"Open", "Ignore"}));
    // These three statuses share one set of actions. For a .csv file, Import… is inserted between
    // Open and Process.
    for (IndexStatus status : {IndexStatus::new_, IndexStatus::failed, IndexStatus::processing}) {
        EXPECT_EQ(titles(row("a.pdf", status)), (Titles{"Open", "Process"})) << zelt::toString(status);
        // Delimited text may be a log of readings or a document.
        EXPECT_EQ(titles(row("Tlak.csv", status)), (Titles{"Open", "Import…", "Process"})) << zelt::toString(status);
    }
    // The first action of a locked row is Unlock…, as checked at the start of this test.
    EXPECT_EQ(ProcessingTexts::rowActions(row("a.pdf", IndexStatus::locked)).front().help,
              "Opens the document, where you can type its password");
}

TEST(ProcessingTexts, TheHintOfAnUnsupportedFileFollowsItsExtension) {
    const std::string cannot = "This file type can't be read. Export it as PDF to import it, or ignore it.";
    const std::string sheet =
        "Spreadsheet — if it is a log of readings (date + blood pressure, weight, glucose…), choose Import.";
    // Extensions match in any case, and only the part after the last dot counts, so
    // archive.tar.xls is treated as .xls. A name without a dot gets the general text.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Readings.XLSX", sheet},
        {"log.numbers", sheet},
        {"old.xls", "Old Excel format — save it as .xlsx or CSV into the Medical folder to import it."},
        {"talk.PPTX", "Presentation — export it as PDF into the Medical folder to import it."},
        {"talk.key", "Presentation — export it as PDF into the Medical folder to import it."},
        {"letter.pages", "Pages document — export it as PDF or Word to import it."},
        {"notes.odt", cannot},
        {"README", cannot},
        {"folder.xlsx/README", cannot},  // only the last path component has an extension
        {"archive.tar.xls", "Old Excel format — save it as .xlsx or CSV into the Medical folder to import it."},
    };
    // Without a status detail, the "Detail" column shows the hint.
    for (const auto& [name, hint] : cases) {
        EXPECT_EQ(ProcessingTexts::detail(row(name, IndexStatus::unsupported)), hint) << name;
    }
    // The hint belongs to the unsupported status: a failed .xlsx without a detail shows nothing.
    EXPECT_EQ(ProcessingTexts::detail(row("Readings.xlsx", IndexStatus::failed)), "");
}

TEST(ProcessingTexts, TheDetailDropsTheFileNameItBeginsWith) {
    // Begins with a space because it is appended to the file name, giving "scan.pdf is
    // password-protected…".
    const std::string password =
        " is password-protected — enter its password in the document view (or Settings → PDF passwords)";
    struct Case {
        DocRow row;
        std::string detail;
    };
    // A leading file name is removed, then a following " is " or separators, and the first letter
    // is capitalised: "scan.pdf: — timeout - " leaves ": — timeout - ", then "timeout", then
    // "Timeout". The capital also works for a non-ASCII letter (č). A name further inside the text
    // stays. A locked row replaces its detail with a fixed instruction, but shows nothing if it
    // has none.
    const std::vector<Case> cases{
        {row("scan.pdf", IndexStatus::failed, "scan.pdf" + password),
         "Password-protected — enter its password in the document view (or Settings → PDF passwords)"},
        {row("scan.pdf", IndexStatus::locked, "scan.pdf" + password), "Needs its password — choose Unlock…"},
        {row("scan.pdf", IndexStatus::locked), ""},
        {row("scan.pdf", IndexStatus::failed), ""},
        {row("scan.pdf", IndexStatus::failed, ""), ""},
        {row("scan.pdf", IndexStatus::failed, "Timed out reading scan.pdf"), "Timed out reading scan.pdf"},
        {row("scan.pdf", IndexStatus::failed, "scan.pdf: — timeout - "), "Timeout"},
        {row("scan.pdf", IndexStatus::failed, "scan.pdf—čakanie"), "Čakanie"},
        {row("scan.pdf", IndexStatus::failed, "scan.pdf: is"), "Is"},  // "is" without its space stays
        {row("scan.pdf", IndexStatus::failed, "scan.pdf :-"), ""},
        {row("notes.odt", IndexStatus::unsupported),
         "This file type can't be read. Export it as PDF to import it, or ignore it."},
    };
    for (const Case& c : cases) {
        // Printing "(none)" tells a missing detail from an empty one when a case fails.
        EXPECT_EQ(ProcessingTexts::detail(c.row), c.detail) << c.row.statusDetail.value_or("(none)");
    }
}

}  // namespace
}  // namespace zeltara
