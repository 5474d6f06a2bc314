/*
 * Picks the reader for a spreadsheet by its lowercased extension. Delimited text is loaded and
 * checked here, then split by csvRows into a single table named after the file.
 */
#include "ZeltCore/tableimport/Spreadsheet.hpp"

#include <system_error>

#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::Spreadsheet {
namespace {

// A package folder named with a trailing "/" still has its name.
std::filesystem::path withoutTrailingSlash(const std::filesystem::path& file) {
    // "a/Report.numbers/" has an empty file name, and its parent path is "a/Report.numbers". The
    // root is its own parent, so the loop must stop there.
    std::filesystem::path cleaned = file;
    while (cleaned.has_relative_path() && !cleaned.has_filename()) cleaned = cleaned.parent_path();
    return cleaned;
}

std::vector<Table> delimitedTables(const std::filesystem::path& file, const Limits& limits) {
    const std::string name = file.filename().string();
    std::error_code error;
    // Checked first so that an oversized file is not loaded; a failed size query is left for the
    // read to report.
    const auto size = std::filesystem::file_size(file, error);
    if (!error && size > limits.fileBytes) throwTooLarge(limits.fileBytes);
    const auto bytes = readFile(file);
    if (!bytes) throw FileError("The file \u201C" + name + "\u201D couldn\u2019t be opened.");
    // Repeated on the bytes actually read, as the size query may have failed or the file may have
    // grown.
    if (bytes->size() > limits.fileBytes) throwTooLarge(limits.fileBytes);
    if (!text::isValidUTF8(*bytes)) {
        throw FileError("The file \u201C" + name +
                        "\u201D couldn\u2019t be opened because the text encoding of its contents can\u2019t be "
                        "determined.");
    }
    return {Table{file.stem().string(), csvRows(*bytes, limits)}};
}

}  // namespace

std::string extensionOf(const std::filesystem::path& file) {
    std::string extension = withoutTrailingSlash(file).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    return extension;
}

std::vector<Table> tables(const std::filesystem::path& given, const Limits& limits) {
    const std::filesystem::path file = withoutTrailingSlash(given);
    const std::string extension = extensionOf(file);
    const std::string kind = text::lower(extension);
    if (kind == "numbers") return numbersTables(file, limits);
    if (kind == "xlsx") return xlsxTables(file, limits);
    if (kind == "csv" || kind == "tsv" || kind == "txt") return delimitedTables(file, limits);
    // The error gets the extension as written, not the lowercased form.
    throw ReadError::unsupported(extension);
}

}  // namespace zelt::Spreadsheet
