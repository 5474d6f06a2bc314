#pragma once

// Small xlsx workbooks for the spreadsheet reader's tests, written with libzip: the parts a
// workbook needs plus the shared strings, styles and worksheets the test gives as XML.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelt::test {

struct XlsxBook {
    std::optional<std::vector<std::string>> sharedStrings;  // "xl/sharedStrings.xml" when set
    std::optional<std::string> styles;                      // the whole "xl/styles.xml" when set
    // (entry name, the XML inside <sheetData>) per worksheet, in archive order.
    std::vector<std::pair<std::string, std::string>> sheets;
    // Further entries written as given, after the others.
    std::vector<std::pair<std::string, std::string>> extra;
};

// A style sheet with the custom number formats (id, format code) and one cell format per
// number-format id in `cellFormats`, in order (cell format i uses cellFormats[i]).
std::string xlsxStyles(const std::vector<std::pair<int, std::string>>& numberFormats,
                       const std::vector<int>& cellFormats);

// A whole worksheet part around the rows' XML.
std::string xlsxWorksheet(std::string_view sheetData);

void writeXlsx(const std::filesystem::path& file, const XlsxBook& book);

}  // namespace zelt::test
