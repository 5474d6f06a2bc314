#pragma once

// What the document pane reads in the background for one document: its page files,
// extraction, other versions and, for a PDF not opened yet, the opened preview document.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/store/Extraction.hpp"
#include "ZeltCore/store/PageFile.hpp"
#include "ZeltCore/store/Settings.hpp"
#include "Zeltara/Model/ReadContext.hpp"

class QPdfDocument;

namespace zelt {
class Library;
}

namespace zeltara {

// What the pane asks for when a load starts (taken on the main thread).
struct DocumentLoadRequest {
    std::string id;
    zelt::Settings settings;                 // a copy: its saved PDF passwords open the file
    std::optional<std::filesystem::path> pdfFile;
    // The document's file where it is not a PDF and has not been found readable yet: read once,
    // so that the preview says why it cannot be shown rather than staying empty or naming the
    // file. `onlyWithoutPages`: only when the document has no page files (its preview shows them).
    std::optional<std::filesystem::path> checkFile;
    bool onlyWithoutPages = false;
};

struct DocumentLoadResult {
    std::vector<zelt::PageFile> pages;
    std::optional<zelt::Extraction> extraction;
    std::vector<std::string> versions;
    // Why page files or the extraction that are there did not read, naming them ("Zelt could
    // not read …"); none where every such file read or is not there yet. The pane says this in
    // place of its empty states, which would pass a damaged file for work not done.
    std::optional<std::string> pagesProblem;
    std::optional<std::string> extractionProblem;
    // Opened on the worker and handed to the main thread; none when there was no file to open
    // or it would not open (unreadable, or locked with no working password).
    std::shared_ptr<QPdfDocument> pdf;
    // Whether the document's file was looked at (the PDF or the file asked for), and if so
    // why it cannot be read, in the scan's words ("Cannot read scan.pdf: permission denied");
    // none where it reads (a PDF that does not open then is damaged or locked).
    bool fileChecked = false;
    std::optional<std::string> fileProblem;
};

using DocumentLoader = std::function<DocumentLoadResult(const ReadContext&, const DocumentLoadRequest&)>;

// Reads from the load's library in this order: pages, extraction, versions (a failed query
// gives none), the PDF, then why the document's file cannot be read. Never throws. Runs on a
// worker thread; the PDF it returns already belongs to the main thread.
DocumentLoadResult loadDocument(const ReadContext& read, const DocumentLoadRequest& request);

// "Zelt could not read this document’s extraction.json (damaged) in “Zelt/Data/records/…”.",
// naming each of `names` (files within the document's record folder, "pages" for its folder of
// pages that did not list) with why it does not read: a failure of the disk or the system in
// words, otherwise "damaged". None when `names` is empty. Reads each named file; any thread.
std::optional<std::string> unreadableRecordFiles(const zelt::Library& library, const std::string& id,
                                                 const std::vector<std::string>& names);

// The PDF opened with no password or, when it is protected, with the first candidate (the one
// in its name, then the saved ones) that opens it; none otherwise (a named pipe in the file's
// place included, which is never waited on). Any thread.
std::shared_ptr<QPdfDocument> openPreviewPDF(const std::filesystem::path& file, const zelt::Settings& settings);

}  // namespace zeltara
