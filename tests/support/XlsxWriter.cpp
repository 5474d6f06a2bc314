/*
 * Puts together the XML parts of a small workbook as strings and hands them to writeZip as one
 * ordered list of entries. The content types, the package relationships and the workbook part are
 * fixed; shared strings, styles, worksheets and extra entries follow as the book gives them. The
 * workbook part names a single sheet, "Readings", whatever book.sheets holds.
 */
#include "tests/support/XlsxWriter.hpp"

#include "tests/support/DocumentFixtures.hpp"

namespace zelt::test {
namespace {

constexpr std::string_view header = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
constexpr std::string_view mainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// For element text: quotes stay as they are. Working character by character keeps the entities it
// writes from being escaped again, so "a<b & c" becomes "a&lt;b &amp; c".
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

std::string sharedStringsPart(const std::vector<std::string>& strings) {
    std::string xml = std::string(header) + "<sst xmlns=\"" + std::string(mainNamespace) + "\" count=\"" +
                      std::to_string(strings.size()) + "\">";
    // A string's position in the vector is the index by which a cell refers to it, so duplicates
    // must stay. The space attribute keeps blanks at either end of the text.
    for (const std::string& s : strings) xml += "<si><t xml:space=\"preserve\">" + escaped(s) + "</t></si>";
    return xml + "</sst>";
}

}  // namespace

std::string xlsxStyles(const std::vector<std::pair<int, std::string>>& numberFormats,
                       const std::vector<int>& cellFormats) {
    std::string xml = std::string(header) + "<styleSheet xmlns=\"" + std::string(mainNamespace) + "\">";
    // Without custom formats the whole element is left out rather than written with a count of 0.
    if (!numberFormats.empty()) {
        xml += "<numFmts count=\"" + std::to_string(numberFormats.size()) + "\">";
        for (const auto& [id, code] : numberFormats) {
            std::string quoted;
            // The code stands in a double-quoted attribute, which a bare quote would end: 0.0"kg"
            // becomes 0.0&quot;kg&quot;. Other characters go in as given.
            for (char c : code) quoted += c == '"' ? std::string("&quot;") : std::string(1, c);
            xml += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + quoted + "\"/>";
        }
        xml += "</numFmts>";
    }
    // A cell-style list before the cell formats: its xf elements must not be counted.
    xml += "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>";
    xml += "<cellXfs count=\"" + std::to_string(cellFormats.size()) + "\">";
    // With cellFormats {0, 14}, a cell with s="1" gets number format 14.
    for (int id : cellFormats) xml += "<xf numFmtId=\"" + std::to_string(id) + "\" applyNumberFormat=\"1\"/>";
    return xml + "</cellXfs></styleSheet>";
}

// The rows go in unescaped, so the caller gives finished XML.
std::string xlsxWorksheet(std::string_view sheetData) {
    return std::string(header) + "<worksheet xmlns=\"" + std::string(mainNamespace) + "\"><sheetData>" +
           std::string(sheetData) + "</sheetData></worksheet>";
}

void writeXlsx(const std::filesystem::path& file, const XlsxBook& book) {
    std::vector<std::pair<std::string, std::string>> entries{
        {"[Content_Types].xml",
         std::string(header) +
             R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
             R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
             R"(<Default Extension="xml" ContentType="application/xml"/></Types>)"},
        {"_rels/.rels",
         std::string(header) +
             R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
             R"(</Relationships>)"},
        {"xl/workbook.xml", std::string(header) + "<workbook xmlns=\"" + std::string(mainNamespace) +
                                "\"><sheets><sheet name=\"Readings\" sheetId=\"1\"/></sheets></workbook>"},
    };
    // An empty vector still writes the part, with no strings in it; only an unset one leaves it
    // out.
    if (book.sharedStrings) entries.emplace_back("xl/sharedStrings.xml", sharedStringsPart(*book.sharedStrings));
    if (book.styles) entries.emplace_back("xl/styles.xml", *book.styles);
    for (const auto& [name, rows] : book.sheets) entries.emplace_back(name, xlsxWorksheet(rows));
    // Names are not compared with the entries already listed, so an extra entry adds to the list
    // and replaces nothing there.
    for (const auto& entry : book.extra) entries.push_back(entry);
    writeZip(file, entries);
}

}  // namespace zelt::test
