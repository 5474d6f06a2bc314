#pragma once

// The share package: one zip file with a top folder "Health summary <day>" holding the PDF,
// "Contents.txt" and copies of the chosen source documents. Built straight from the
// originals into a temporary archive beside the destination and moved over it only when
// complete, so nothing private is staged elsewhere and a failure leaves the destination alone.
// Any thread; a call shares nothing with another.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/documents/DocRow.hpp"

namespace zeltara::visitsummary {

// A document the page cites, as the package and the share choices need it.
struct ShareDocument {
    std::string id;
    std::string title;
    std::string filename;
    std::string path;  // relative to the Medical folder
    std::optional<std::string> docDate;

    bool operator==(const ShareDocument&) const = default;
};

// The document rows of the printed identifiers, newest document first (undated last);
// identifiers without a row are left out.
std::vector<ShareDocument> citedDocuments(const std::vector<std::string>& printedIDs,
                                          const std::vector<zelt::DocRow>& rows);

// The names in the package's folder: each file name, made unique by " (2)", " (3)" … before
// the extension (a name without one gets a trailing point after the number).
std::vector<std::string> packageNames(const std::vector<std::string>& filenames);

// "Health summary 2026-12-10.pdf" and ".zip".
std::string proposedPdfName(const std::string& generatedOn);
std::string proposedPackageName(const std::string& generatedOn);
// "2 of 5 documents".
std::string shareCountText(std::size_t chosen, std::size_t total);
struct PackedDocument {
    std::string name;  // in the package
    ShareDocument document;
};

// A chosen document the package does not hold, and why in words ("it is no longer there").
struct LeftOutDocument {
    ShareDocument document;
    std::string reason;

    bool operator==(const LeftOutDocument&) const = default;
};

// "Saved Health summary 2026-12-10.zip (summary + 3 documents)", and after it the chosen
// documents left out, each with its file and why: ". 1 chosen document was left out: Lab
// report (Labs/scan.pdf: it is no longer there)."
std::string packageSavedMessage(const std::string& fileName, int copied,
                                const std::vector<LeftOutDocument>& leftOut = {});
// The log's "Labs/scan.pdf: it is no longer there" of each, joined by "; ".
std::string leftOutLogText(const std::vector<LeftOutDocument>& leftOut);

// The package's read-me: the packed documents, then those chosen and left out with why.
std::string contentsText(const std::string& generatedOn, const std::vector<PackedDocument>& packed,
                         const std::vector<LeftOutDocument>& leftOut = {});

// Writes the package; the documents whose files are missing from the Medical folder or are no
// regular files there (or with no open folder at all) are left out, and added to `leftOut`
// with why when it is given. Returns the number of documents packed. Throws zelt::ZipError,
// also for a document that cannot be read (saying why) or that changed while the package was
// written; the destination is unchanged then and nothing is left beside it.
int writeSharePackage(const std::filesystem::path& destination, const std::string& generatedOn,
                      const std::string& pdfBytes, const std::vector<ShareDocument>& chosen,
                      const std::optional<std::filesystem::path>& medicalFolder,
                      std::vector<LeftOutDocument>* leftOut = nullptr);

}  // namespace zeltara::visitsummary
