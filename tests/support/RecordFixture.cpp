/*
 * Builds record, page and extraction values with fixed defaults and stores them through a Library
 * rooted in a temporary folder. put saves a document's files, and add indexes them as well, after
 * which rows and column read the database to show what a document left there.
 */
#include "tests/support/RecordFixture.hpp"

#include <chrono>

#include <nlohmann/json.hpp>

#include "ZeltCore/util/AtomicFile.hpp"

namespace zelt::test {

using namespace std::chrono;

RecordFile makeRecord(const std::string& id, const std::string& path, const std::string& status) {
    const Clock added = [] { return sys_days{2024y / 1 / 2} + 10h; };
    // Pads the id with zeros to the 64 characters of a SHA-256 in hex: "doc1" gets 60 of them. The
    // min keeps the subtraction from wrapping for ids longer than 64, which stay whole.
    const std::string sha = id + std::string(64 - std::min<std::size_t>(64, id.size()), '0');
    RecordFile record(id, sha, path, FileType::pdf, 1000, std::nullopt, added);
    record.status = parse<DocumentStatus>(status).value();
    return record;
}

PageFile makePage(std::int64_t number, std::optional<std::string> language, std::string transcription,
                  std::optional<std::string> translation) {
    PageFile page;
    page.page = number;
    page.source = "vision";
    page.language = std::move(language);
    page.transcription = std::move(transcription);
    page.translationEn = std::move(translation);
    // Taken from Library, so test pages follow its version when that changes.
    page.pipelineVersion = Library::pipelineVersion;
    return page;
}

Extraction makeExtraction(const std::string& title, const std::string& language) {
    Extraction extraction;
    extraction.title = title;
    extraction.documentType = "lab_report";
    extraction.language = language;
    extraction.summaryEn = "Summary of " + title + ".";
    extraction.checkups = std::vector<ExtractedCheckup>{};
    return extraction;
}

// dir_ is declared before library_, so the folder exists before the library is built on it and
// outlives it.
TestLibrary::TestLibrary() : library_(LibraryPaths(dir_.path()), false) {}

void TestLibrary::put(const RecordFile& record, const std::optional<Extraction>& extraction,
                      const std::vector<PageFile>& pages) {
    library_.saveRecord(record);
    if (extraction) library_.write(*extraction, library_.extractionPath(record.id));
    for (const PageFile& page : pages) library_.write(page, library_.pagePath(record.id, page.page));
}

void TestLibrary::add(const RecordFile& record, const std::optional<Extraction>& extraction,
                      const std::vector<PageFile>& pages) {
    put(record, extraction, pages);
    // index gets only the id, so the files have to be saved first.
    library_.index(record.id);
}

void TestLibrary::file(std::string_view relativePath, std::string_view contents) {
    const std::filesystem::path target = library_.paths().absolute(relativePath);
    std::filesystem::create_directories(target.parent_path());
    writeFileAtomically(target, contents);
}

std::int64_t TestLibrary::rows(std::string_view table, std::string_view id) {
    const std::string key = table == "documents" ? "id" : "doc_id";
    // Table and column names are joined into the text because a placeholder can stand only for a
    // value; the id is bound.
    return db().scalar("SELECT COUNT(*) FROM " + std::string(table) + " WHERE " + key + " = ?", {id});
}

std::optional<std::string> TestLibrary::column(std::string_view id, std::string_view name) {
    const auto found = db().query("SELECT " + std::string(name) + " FROM documents WHERE id = ?", {id});
    // No row for the id gives nullopt.
    return found.empty() ? std::nullopt : found.front().string(name);
}

}  // namespace zelt::test
