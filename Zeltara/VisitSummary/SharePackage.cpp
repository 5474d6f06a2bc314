/*
 * Packs the health summary PDF, a contents list and the chosen source documents into one zip, and
 * words the messages about it. citedDocuments turns the printed references into documents to
 * choose from. writeSharePackage sorts the chosen ones into present and left out, gets file names
 * for the present ones from packageNames, and writes everything before it commits. The left-out
 * entries carry a reason each, which contentsText puts into the zip and packageSavedMessage and
 * leftOutLogText put into words for the user and the log.
 */
#include "Zeltara/VisitSummary/SharePackage.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "ZeltCore/library/UnreadableWords.hpp"
#include "ZeltCore/platform/ZipWriter.hpp"
#include "ZeltCore/util/NotRegularFileError.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/RegularFile.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara::visitsummary {

namespace {

// The file inside the Medical folder, or nothing when the stored path would lead outside it.
std::optional<std::filesystem::path> fileIn(const std::filesystem::path& folder, const std::string& relative) {
    // Normalised first, so that the test below sees where the path ends up: "a/../b.pdf" becomes
    // "b.pdf" and is accepted, while "a/../../b.pdf" becomes "../b.pdf" and is refused.
    const std::filesystem::path path = std::filesystem::path(relative).lexically_normal();
    if (relative.empty() || path.is_absolute() || path.begin() == path.end() || *path.begin() == "..") {
        return std::nullopt;
    }
    return folder / path;
}

// A stored file name as one plain name.
std::string plainName(const std::string& filename) {
    // Folders in the stored name are dropped: "scans/a.pdf" gives "a.pdf", and "scans/" leaves
    // nothing, so it becomes "document".
    const std::string name = std::filesystem::path(filename).filename().string();
    return name.empty() || name == "." || name == ".." ? "document" : name;
}

}  // namespace

std::vector<ShareDocument> citedDocuments(const std::vector<std::string>& printedIDs,
                                          const std::vector<zelt::DocRow>& rows) {
    std::vector<ShareDocument> documents;
    for (const std::string& id : printedIDs) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&id](const zelt::DocRow& r) { return r.id == id; });
        // A reference whose document has no row any more is passed over.
        if (row == rows.end()) continue;
        documents.push_back({row->id, row->title, row->filename, row->path, row->docDate});
    }
    // Newest first. Dates compare as text, so "2024-05-01" comes before "2023-12-31", and a
    // document without a date counts as "0000" and goes last. The stable sort keeps documents of
    // the same date in the order they were printed.
    std::stable_sort(documents.begin(), documents.end(), [](const ShareDocument& a, const ShareDocument& b) {
        return a.docDate.value_or("0000") > b.docDate.value_or("0000");
    });
    return documents;
}

// Gives each file a name of its own within the package. The result has one name for each input, in
// the same order, which writeSharePackage relies on when it pairs names with files by index.
std::vector<std::string> packageNames(const std::vector<std::string>& filenames) {
    std::vector<std::string> names;
    std::set<std::string> used;
    for (const std::string& stored : filenames) {
        const std::string filename = plainName(stored);
        std::string name = filename;
        const std::size_t dot = filename.rfind('.');
        // A dot in first place belongs to the name and starts no extension.
        const bool hasExtension = dot != std::string::npos && dot > 0;
        const std::string stem = hasExtension ? filename.substr(0, dot) : filename;
        const std::string extension = hasExtension ? filename.substr(dot + 1) : "";
        // Counts up until the name is free: two files called "scan.pdf" become "scan.pdf" and
        // "scan (2).pdf". A later file stored as "scan (2).pdf" finds that taken and becomes "scan
        // (2) (2).pdf".
        for (int n = 2; used.contains(name); ++n) name = stem + " (" + zelt::numbers::integer(n) + ")." + extension;
        used.insert(name);
        names.push_back(name);
    }
    return names;
}

std::string proposedPdfName(const std::string& generatedOn) { return "Health summary " + generatedOn + ".pdf"; }
std::string proposedPackageName(const std::string& generatedOn) { return "Health summary " + generatedOn + ".zip"; }

std::string shareCountText(std::size_t chosen, std::size_t total) {
    return zelt::numbers::integer(static_cast<std::int64_t>(chosen)) + " of " +
           zelt::text::counted(static_cast<std::int64_t>(total), "document");
}

// The count covers the source documents only, as the summary is named beside it. With nothing left
// out the message ends there; otherwise a second sentence gives each title with its path and
// reason.
std::string packageSavedMessage(const std::string& fileName, int copied, const std::vector<LeftOutDocument>& leftOut) {
    std::string message = "Saved " + fileName + " (summary + " + zelt::text::counted(copied, "document") + ")";
    if (leftOut.empty()) return message;
    std::vector<std::string> named;
    for (const LeftOutDocument& entry : leftOut)
        named.push_back(entry.document.title + " (" + zelt::unreadable::fileLine(entry.document.path, entry.reason) + ")");
    return message + ". " +
           zelt::text::counted(static_cast<std::int64_t>(leftOut.size()), "chosen document was",
                               "chosen documents were") +
           " left out: " + zelt::text::join(named, "; ") + ".";
}

// Gives paths and reasons but, unlike the message for the user, no titles.
std::string leftOutLogText(const std::vector<LeftOutDocument>& leftOut) {
    std::vector<std::string> lines;
    for (const LeftOutDocument& entry : leftOut) lines.push_back(zelt::unreadable::fileLine(entry.document.path, entry.reason));
    return zelt::text::join(lines, "; ");
}

std::string contentsText(const std::string& generatedOn, const std::vector<PackedDocument>& packed,
                         const std::vector<LeftOutDocument>& leftOut) {
    std::vector<std::string> lines{
        "Health summary prepared " + generatedOn + " with Zelt (Zeltara).",
        "",
        "Health summary.pdf \u2014 one-page overview compiled automatically from the documents below (machine OCR and "
        "extraction; please verify against the originals).",
        "",
        "Source documents:"};
    // Listed under the name the file has inside the zip, which may carry an added number, so that
    // the reader can find it.
    for (const PackedDocument& entry : packed) {
        lines.push_back("- " + entry.name + " \u2014 " + entry.document.title + " (" +
                        entry.document.docDate.value_or("undated") + ")");
    }
    // The summary cites these too: its reader is told they were meant to be here, and why not.
    if (!leftOut.empty()) lines.insert(lines.end(), {"", "Chosen but not included:"});
    for (const LeftOutDocument& entry : leftOut) {
        // These never got a name in the package, so the stored one is shown.
        lines.push_back("- " + plainName(entry.document.filename) + " \u2014 " + entry.document.title + " (" +
                        entry.document.docDate.value_or("undated") + "): " + entry.reason);
    }
    return zelt::text::join(lines, "\n");
}

int writeSharePackage(const std::filesystem::path& destination, const std::string& generatedOn,
                      const std::string& pdfBytes, const std::vector<ShareDocument>& chosen,
                      const std::optional<std::filesystem::path>& medicalFolder,
                      std::vector<LeftOutDocument>* leftOut) {
    // Each file is looked at through the checked open as it is listed: a pipe, a device or a
    // link to one in its place is left out like a missing file, never waited on or read. Any
    // other failure to open a chosen document fails the package, which would otherwise lack it
    // unnoticed. The zip writer checks each again when it reads it. What is left out is told.
    std::vector<std::pair<std::filesystem::path, ShareDocument>> present;
    std::vector<LeftOutDocument> missing;
    for (const ShareDocument& document : chosen) {
        // Without a folder every chosen document is left out, yet the package is still written
        // with the summary and its contents list.
        if (!medicalFolder) {
            missing.push_back({document, "no library is open"});
            continue;
        }
        const auto file = fileIn(*medicalFolder, document.path);
        if (!file) {
            missing.push_back({document, "its path leads outside the Medical folder"});
            continue;
        }
        try {
            zelt::RegularFile::open(*file);  // and closed again: the writer opens each in turn
        } catch (const zelt::NotRegularFileError&) {
            // The status call follows links, so the reason describes what a link leads to. Its own
            // failure is ignored, since the document is left out either way.
            std::error_code ignored;
            missing.push_back({document, zelt::unreadable::notAFile(std::filesystem::status(*file, ignored).type())});
            continue;
        } catch (const std::filesystem::filesystem_error& error) {
            // Any other failure is the zip writer's to tell when it adds the document.
            if (error.code() == std::errc::no_such_file_or_directory) {
                missing.push_back({document, zelt::unreadable::reasonFor(error.code())});
                continue;
            }
        }
        // From here on the path and its document stay together, and the position in this list also
        // selects the name below.
        present.emplace_back(*file, document);
    }
    std::vector<std::string> filenames;
    for (const auto& [file, document] : present) filenames.push_back(document.filename);
    // Named only after the sorting out, so a document left out uses up no name or number.
    const std::vector<std::string> names = packageNames(filenames);
    std::vector<PackedDocument> packed;
    for (std::size_t i = 0; i < present.size(); ++i) packed.push_back({names[i], present[i].second});

    const std::string top = "Health summary " + generatedOn + "/";
    zelt::ZipWriter zip(destination);
    zip.addFolder(top);
    zip.addBytes(top + "Health summary.pdf", pdfBytes);
    // The list can go in ahead of the documents because what is packed and what is missing is
    // already settled.
    zip.addBytes(top + "Contents.txt", contentsText(generatedOn, packed, missing));
    zip.addFolder(top + "Source documents/");
    for (std::size_t i = 0; i < present.size(); ++i)
        zip.addFile(top + "Source documents/" + names[i], present[i].first);
    // Reached only when every entry was added; an exception before this skips the commit.
    zip.commit();
    // Filled after the commit, so the caller's list is unchanged when writing throws. Entries are
    // added to what it already holds, and a null pointer means the caller does not want them.
    if (leftOut) leftOut->insert(leftOut->end(), missing.begin(), missing.end());
    return static_cast<int>(present.size());
}

}  // namespace zeltara::visitsummary
