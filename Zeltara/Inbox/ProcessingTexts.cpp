/*
 * Turns the model's plain values into what the Inbox shows: the filtered and sorted queue, the
 * labels and help texts, the buttons a row offers and the notes. The functions keep no state and
 * touch no widget, so the same input gives the same text. The screen and the table call them again
 * on each redraw. Which documents wait is decided by AppModel, and queue() and unlistedNote() both
 * ask it.
 */
#include "Zeltara/Inbox/ProcessingTexts.hpp"

#include <algorithm>
#include <string_view>

#include "ZeltCore/tableimport/TableImport.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/DocumentDetail/DocumentBanner.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara {
namespace {

// The length of the separator (space, colon, em dash or hyphen-minus) that `text` begins or,
// with `atEnd`, ends with; 0 for none.
std::size_t separator(std::string_view text, bool atEnd) {
    // In UTF-8 the dash takes three bytes, so it is compared as a string; a test of a single char
    // could not recognise it.
    static constexpr std::string_view emDash = "\u2014";
    if (atEnd ? text.ends_with(emDash) : text.starts_with(emDash)) return emDash.size();
    // front() and back() below are undefined on an empty text.
    if (text.empty()) return 0;
    const char c = atEnd ? text.back() : text.front();
    return c == ' ' || c == ':' || c == '-' ? 1 : 0;
}

std::string_view trimSeparators(std::string_view text) {
    while (const std::size_t length = separator(text, false)) text.remove_prefix(length);
    while (const std::size_t length = separator(text, true)) text.remove_suffix(length);
    return text;
}

}  // namespace

std::vector<DocRow> ProcessingTexts::queue(const std::vector<DocRow>& documents) {
    std::vector<DocRow> rows;
    std::copy_if(documents.begin(), documents.end(), std::back_inserter(rows), AppModel::needsAttention);
    // Stable, so documents with the same file name keep the model's order and do not swap places
    // between rebuilds.
    std::stable_sort(rows.begin(), rows.end(), [](const DocRow& a, const DocRow& b) {
        return zelt::text::compareCodePoints(a.filename, b.filename) < 0;
    });
    return rows;
}

std::string ProcessingTexts::processLabel(std::int64_t processable, std::int64_t pages, std::int64_t uncounted) {
    if (processable <= 0) return "Nothing to process";
    return "Process " + zelt::numbers::integer(processable) + " pending" + Fmt::pagesWaiting(pages, uncounted);
}

std::string ProcessingTexts::processHelp(std::int64_t processable, std::int64_t locked) {
    // With nothing to process the button is disabled, and locked files are a cause the user can
    // remove, so the tooltip says how. In other cases the general text stands.
    if (processable == 0 && locked >= 1) {
        return "The files below are password-protected: open one and enter its password first";
    }
    return "Read every new file with the language model";
}

// A locked row gets Unlock and Ignore, an unsupported one Open and Ignore, and other rows Open and
// Process. Import comes between the two when the file name is one TableImport can inspect and the
// row is not locked.
std::vector<InboxRowAction> ProcessingTexts::rowActions(const DocRow& row) {
    using Kind = InboxRowAction::Kind;
    std::vector<InboxRowAction> actions;
    using zelt::IndexStatus;
    if (row.status == IndexStatus::locked) {
        actions.push_back({Kind::unlock, "Unlock…", "Opens the document, where you can type its password"});
    } else {
        actions.push_back({Kind::open, "Open", "Open the document"});
    }
    // Delimited text is also read as a document: both are offered.
    if (row.status != IndexStatus::locked && zelt::TableImport::canInspect(row.filename)) {
        actions.push_back({Kind::importLog, "Import…", "Read this table as a log of measurements"});
    }
    if (row.status == IndexStatus::unsupported || row.status == IndexStatus::locked) {
        actions.push_back({Kind::ignore, "Ignore", ""});
    } else {
        actions.push_back({Kind::process, "Process", ""});
    }
    return actions;
}

std::string ProcessingTexts::detail(const DocRow& row) {
    // This check comes first because the lines below dereference statusDetail.
    if (!row.statusDetail || row.statusDetail->empty()) return banner::unreadableHint(row);
    if (row.status == zelt::IndexStatus::locked) return "Needs its password — choose Unlock…";
    const std::string& text = *row.statusDetail;
    if (!text.starts_with(row.filename)) return text;
    // The file name has its own column, so it is cut from the front here. For "scan.pdf: is
    // damaged" the name goes, then ": ", then "is ", and the cell reads "Damaged". The view stays
    // valid because it points into the row's own detail text.
    std::string_view rest = trimSeparators(std::string_view(text).substr(row.filename.size()));
    if (rest.starts_with("is ")) rest.remove_prefix(3);
    return zelt::text::upperFirst(rest);
}

std::string ProcessingTexts::explanation(const std::string& medicalFolder) {
    return "Drop new files anywhere in " + medicalFolder +
           " and press Scan (Ctrl+R). Each page is sent to OpenAI for OCR and English translation, then each document "
           "gets one pass that extracts dates, lab values, diagnoses and medications. Results are saved as files next "
           "to the database, so nothing is lost if the index is rebuilt.";
}

// Builds one sentence in three steps: the folders, the effect on the waiting files, and what to do
// next. The wording switches between singular and plural separately for folders and for files.
std::string ProcessingTexts::unlistedNote(const std::vector<zelt::UnlistedFolder>& folders,
                                          const std::vector<DocRow>& documents) {
    if (folders.empty()) return {};
    constexpr std::size_t named = 3;
    std::vector<std::string> shown;
    // Of five folders the first three are named with their reasons and the rest become "and 2
    // more"; with exactly three, nothing is added.
    for (std::size_t i = 0; i < folders.size() && i < named; ++i)
        shown.push_back("\u201C" + zelt::text::toValidUTF8(folders[i].path) + "\u201D (" + folders[i].reason + ")");
    if (folders.size() > named)
        shown.push_back("and " + zelt::numbers::integer(static_cast<std::int64_t>(folders.size() - named)) + " more");
    // Counts the documents that lie in an unlisted folder but would otherwise wait in the queue;
    // imported logs and statuses that need no attention are left out.
    const auto waiting = static_cast<std::int64_t>(std::count_if(documents.begin(), documents.end(), [](const DocRow& row) {
        return row.unlistedFolder && !row.importedLog && AppModel::attentionStatuses().count(row.status) > 0;
    }));
    // `one` concerns the folders and `waiting` the files. One folder with two waiting files
    // therefore gives "in it" together with "cannot be read and are left out here".
    const bool one = folders.size() == 1;
    std::string text = one ? "Zelt cannot list the folder " + shown.front()
                           : "Zelt cannot list " + zelt::text::counted(static_cast<std::int64_t>(folders.size()), "folder") +
                                 " \u2014 " + zelt::text::join(shown, ", ") + " \u2014";
    const std::string in = one ? " in it" : " in them";
    if (waiting == 0) {
        text += ", so the files" + in + " cannot be read.";
    } else if (waiting == 1) {
        text += ", so the waiting file" + in + " cannot be read and is left out here.";
    } else {
        text += ", so the " + zelt::text::counted(waiting, "waiting file") + in + " cannot be read and are left out here.";
    }
    return text + (one ? " Once the folder can be listed, press Scan (Ctrl+R)." : " Once the folders can be listed, press Scan (Ctrl+R).");
}

}  // namespace zeltara
