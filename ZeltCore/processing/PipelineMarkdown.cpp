// The readable Markdown renderings of a processed document, beside its record files.

#include <filesystem>
#include <string_view>

#include "ZeltCore/processing/Pipeline.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace {

// The argument is unsigned so that bytes of 0x80 and above, which make up non-ASCII UTF-8 letters,
// fail the three ranges and are then not found in the list. The same happens to a space, "%", "?"
// and "#", so a file name holding them cannot start a query, a fragment or an escape.
bool allowedInURLPath(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) != std::string_view::npos;
}

// Percent-encodes every byte outside the characters a URL path allows; slashes stay.
std::string percentEncodedPath(std::string_view path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (const char c : path) {
        // Plain char may be signed; without the cast a byte such as 0xC4 could be negative and its
        // shifted value would index outside the hex digits.
        const auto byte = static_cast<unsigned char>(c);
        if (allowedInURLPath(byte)) {
            encoded += c;
        } else {
            // One byte becomes three characters, high half first: "č" is the bytes C4 8D and comes
            // out as "%C4%8D".
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

// Both renderings share this block; `english` changes the title suffix and the words about
// translation. The path appears twice: made valid UTF-8 as the visible label, but with its
// original bytes encoded in the link, so that the link still names the real file.
std::string headingBlock(const RecordFile& record, const std::optional<Extraction>& extraction,
                         const std::string& ocrModel, const std::string& day, bool english) {
    const std::string grave = "`";
    std::string block = "# " + (extraction ? extraction->title : record.filename);
    if (english) block += " (English)";
    block += "\n\n";
    // The record folder lies four levels below the Medical folder.
    block += "- Source document: [" + grave + text::toValidUTF8(record.path) + grave + "](../../../../" +
             percentEncodedPath(record.path) + ")\n";
    block += "- SHA-256: " + grave + record.sha256 + grave + "\n";
    // The order of the test matters: the date is looked at only when an extraction exists, and
    // either one missing gives "unknown".
    block += "- Document date: " +
             (extraction && extraction->primaryDate ? *extraction->primaryDate : std::string("unknown")) + "\n";
    block += "- Generated: " + day + " by " + ocrModel + " (machine OCR" + (english ? " + translation" : "") +
             "). Verify important details against the original.\n";
    return block;
}

}  // namespace

Pipeline::Markdown Pipeline::markdown(const RecordFile& record, const std::vector<PageFile>& pages,
                                      const std::optional<Extraction>& extraction, const std::string& ocrModel,
                                      const std::string& day) {
    Markdown markdown;
    markdown.english = headingBlock(record, extraction, ocrModel, day, true);
    if (extraction) markdown.english += "\n> " + extraction->summaryEn + "\n";
    markdown.original = headingBlock(record, extraction, ocrModel, day, false);
    for (const PageFile& page : pages) {
        const std::string number = std::to_string(page.page);
        // An absent and an empty translation count alike. Such a page shows its transcription, so
        // the English rendering has a section for each page given.
        const bool translated = page.translationEn && !page.translationEn->empty();
        markdown.english += "\n## Page " + number + "\n\n" + (translated ? *page.translationEn : page.transcription) + "\n";
        markdown.original += "\n## Page " + number + " (" + page.language.value_or("?") + ")\n\n" +
                             page.transcription + "\n";
    }
    return markdown;
}

// The extraction is loaded from the library, not passed in, so it must be stored before this call
// to appear. Both texts are complete before the folder is touched.
void Pipeline::writeMarkdown(const RecordFile& record, const std::vector<PageFile>& pages) const {
    const Markdown texts = markdown(record, pages, library_.loadExtraction(record.id), settings().ocrModel,
                                    ISO::day(environment_.clock()));
    const std::filesystem::path folder = library_.paths().recordDir(record.id);
    std::filesystem::create_directories(folder);
    writeFileAtomically(folder / "document.en.md", texts.english);
    writeFileAtomically(folder / "document.md", texts.original);
}

}  // namespace zelt
