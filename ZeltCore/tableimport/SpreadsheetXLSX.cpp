#include "ZeltCore/tableimport/Spreadsheet.hpp"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>

#include "ZeltCore/tableimport/SpreadsheetArchive.hpp"
#include "ZeltCore/util/Log.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::Spreadsheet {
namespace {

enum class Mode { sharedStrings, styles, worksheet };

// Cell formats 14–22, 27–36, 45–47 and 50–58 are the built-in date and time formats.
bool isBuiltInDateFormat(std::int64_t id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A custom format shows a date or time when, without its quoted literals and bracketed
// colours, locales and elapsed-time markers, it still has a day, a year, an hour or a month name.
bool isDateFormatCode(std::string_view code) {
    static const text::Regex literals(R"("[^"]*"|\[[^\]]*\])");
    const std::string rest = literals.replaceAll(text::lower(code), "");
    for (const char* mark : {"d", "yy", "h", "mmm"}) {
        if (rest.find(mark) != std::string::npos) return true;
    }
    return false;
}

const char* attribute(const XML_Char** attributes, std::string_view name) {
    for (std::size_t i = 0; attributes[i] != nullptr; i += 2) {
        if (name == attributes[i]) return attributes[i + 1];
    }
    return nullptr;
}

std::int64_t integerOr(const char* value, std::int64_t fallback) {
    if (!value) return fallback;
    return numbers::parseInteger(value).value_or(fallback);
}

// Day serials count from 1899-12-30 00:00 UTC; 25569 of them reach 1970-01-01.
double serialToSeconds(double serial) { return (serial - 25569.0) * 86400.0; }

// All state of reading one workbook: the shared strings and date styles gathered from the
// first two parts serve every worksheet after them.
class WorkbookParser final {
public:
    // `file`: the workbook's file name, for messages.
    WorkbookParser(const Limits& limits, std::string file) : budget_(limits), file_(std::move(file)) {}

    Mode mode = Mode::sharedStrings;
    Rows rows;

    // Parses the part `name` to its end. Throws ReadError::damaged when it is not well-formed
    // XML to its end (expat's words go to the log): the rows before the damage are not the
    // sheet. Throws ReadError::unreadable when it declares a document type or passes a limit.
    void parse(std::string_view xml, std::string_view name) {
        if (xml.size() > static_cast<std::size_t>(INT_MAX)) throwTooLarge(budget_.limits().partBytes);
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr), XML_ParserFree);
        if (!parser) throw std::bad_alloc();
        parser_ = parser.get();
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &WorkbookParser::onStart, &WorkbookParser::onEnd);
        XML_SetCharacterDataHandler(parser_, &WorkbookParser::onCharacters);
        XML_SetCdataSectionHandler(
            parser_, [](void* self) { static_cast<WorkbookParser*>(self)->inCDATA_ = true; },
            [](void* self) { static_cast<WorkbookParser*>(self)->inCDATA_ = false; });
        // Workbook parts never declare a document type; one that does is refused before any
        // entity can expand.
        XML_SetStartDoctypeDeclHandler(parser_, [](void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
            auto* reader = static_cast<WorkbookParser*>(self);
            reader->doctype_ = true;
            XML_StopParser(reader->parser_, XML_FALSE);
        });
        inCDATA_ = false;
        doctype_ = false;
        const XML_Status status = XML_Parse(parser_, xml.data(), static_cast<int>(xml.size()), XML_TRUE);
        parser_ = nullptr;
        // Errors cannot cross the parser's C frames; they are raised here instead.
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
        if (doctype_) throw ReadError::unreadable("a part of it declares a document type");
        if (status != XML_STATUS_OK) {
            log::writeLibraryText("Spreadsheet " + file_ + ": " + std::string(name) + ": " +
                                  XML_ErrorString(XML_GetErrorCode(parser.get())) + " at line " +
                                  std::to_string(XML_GetCurrentLineNumber(parser.get())) + ", column " +
                                  std::to_string(XML_GetCurrentColumnNumber(parser.get())));
            throw ReadError::damaged(file_);
        }
    }

private:
    static void onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        static_cast<WorkbookParser*>(self)->guard([&](WorkbookParser& p) { p.start(name, attributes); });
    }
    static void onEnd(void* self, const XML_Char* name) {
        static_cast<WorkbookParser*>(self)->guard([&](WorkbookParser& p) { p.end(name); });
    }
    static void onCharacters(void* self, const XML_Char* data, int length) {
        auto* parser = static_cast<WorkbookParser*>(self);
        if (parser->inText_ && !parser->inCDATA_) parser->text_.append(data, static_cast<std::size_t>(length));
    }

    template <typename Body>
    void guard(Body body) {
        if (failure_) return;
        try {
            body(*this);
        } catch (...) {
            failure_ = std::current_exception();
            XML_StopParser(parser_, XML_FALSE);
        }
    }

    void start(std::string_view name, const XML_Char** attributes) {
        switch (mode) {
            case Mode::sharedStrings:
                if (name == "si") sharedItem_.clear();
                else if (name == "t") beginText();
                break;
            case Mode::styles: startStyle(name, attributes); break;
            case Mode::worksheet:
                if (name == "row") {
                    current_.clear();
                } else if (name == "c") {
                    const char* type = attribute(attributes, "t");
                    cellType_ = type ? type : "";
                    cellStyle_ = integerOr(attribute(attributes, "s"), -1);
                    const char* reference = attribute(attributes, "r");
                    cellRef_ = reference ? reference : "";
                    value_.clear();
                } else if (name == "v" || name == "t") {
                    beginText();
                }
                break;
        }
    }

    void end(std::string_view name) {
        switch (mode) {
            case Mode::sharedStrings:
                if (name == "t") {
                    sharedItem_ += text_;
                    inText_ = false;
                } else if (name == "si") {
                    // Shared strings are held for every sheet: they count against the cells.
                    if (shared_.size() >= budget_.limits().cells) throwTooManyCells(budget_.limits().cells);
                    shared_.push_back(sharedItem_);
                }
                break;
            case Mode::styles:
                if (name == "cellXfs") inCellXfs_ = false;
                break;
            case Mode::worksheet:
                if (name == "v" || name == "t") {
                    value_ += text_;
                    inText_ = false;
                } else if (name == "c") {
                    endCell();
                } else if (name == "row") {
                    budget_.checkRows(rows.size() + 1);
                    budget_.spend(current_.size() + 1);
                    rows.push_back(current_);
                }
                break;
        }
    }

    void beginText() {
        text_.clear();
        inText_ = true;
    }

    void startStyle(std::string_view name, const XML_Char** attributes) {
        if (name == "numFmt") {
            const char* idText = attribute(attributes, "numFmtId");
            const auto id = idText ? numbers::parseInteger(idText) : std::nullopt;
            const char* code = attribute(attributes, "formatCode");
            if (id && code && isDateFormatCode(code)) customDates_.insert(*id);
        } else if (name == "cellXfs") {
            inCellXfs_ = true;
            xfIndex_ = 0;
        } else if (name == "xf" && inCellXfs_) {
            const std::int64_t id = integerOr(attribute(attributes, "numFmtId"), 0);
            if (isBuiltInDateFormat(id) || customDates_.contains(id)) dateStyles_.insert(xfIndex_);
            ++xfIndex_;
            if (static_cast<std::uint64_t>(xfIndex_) > budget_.limits().cells) throwTooManyCells(budget_.limits().cells);
        }
    }

    // The column a reference such as "B7" names, counting A as 1; letters are counted and
    // everything else skipped. Past the column limit the count stops: the row is refused.
    std::uint64_t column() const {
        std::uint64_t column = 0;
        text::forEachCodePoint(cellRef_, [&](UChar32 c, std::size_t, std::size_t) {
            if (c < 0 || !text::isLetter(static_cast<char32_t>(c))) return true;
            column = column * 26 + static_cast<std::uint64_t>(c) - 64;
            if (column > budget_.limits().columns) return false;
            return true;
        });
        return column;
    }

    void endCell() {
        const std::uint64_t at = column();
        budget_.checkColumns(std::max<std::uint64_t>(at, current_.size() + 1));
        if (at > 1 && current_.size() < at - 1) current_.resize(at - 1);
        Cell cell = cellValue();
        // A shared string is copied into every cell that names it: a long one named often adds up.
        if (cell.kind() == Cell::Kind::text) budget_.spendText(std::get<std::string>(cell.value).size());
        current_.push_back(std::move(cell));
    }

    Cell cellValue() const {
        if (value_.empty()) return Cell::empty();
        if (cellType_ == "s") {
            const auto index = numbers::parseInteger(value_);
            if (!index || *index < 0 || static_cast<std::uint64_t>(*index) >= shared_.size()) return Cell::text("");
            return Cell::text(shared_[static_cast<std::size_t>(*index)]);
        }
        if (cellType_ == "str" || cellType_ == "inlineStr") return Cell::text(value_);
        if (cellType_ == "b") return Cell::number(value_ == "1" ? 1 : 0);
        const auto number = numbers::parseDouble(value_);
        if (!number) return Cell::text(value_);
        if (cellStyle_ >= 0 && dateStyles_.contains(cellStyle_)) return Cell::date(serialToSeconds(*number));
        return Cell::number(*number);
    }

    CellBudget budget_;
    std::string file_;
    XML_Parser parser_ = nullptr;
    std::exception_ptr failure_;
    bool inCDATA_ = false;
    bool doctype_ = false;

    std::vector<std::string> shared_;
    std::set<std::int64_t> dateStyles_;
    std::set<std::int64_t> customDates_;
    bool inCellXfs_ = false;
    std::int64_t xfIndex_ = 0;

    std::string text_;
    bool inText_ = false;
    std::string sharedItem_;

    std::string cellType_;
    std::int64_t cellStyle_ = -1;
    std::string cellRef_;
    std::string value_;
    std::vector<Cell> current_;
};

// Worksheet parts by the length of their names, then by name: sheet2.xml before sheet10.xml.
std::vector<std::string> worksheetParts(const std::vector<std::string>& entries) {
    std::vector<std::string> parts;
    for (const std::string& entry : entries) {
        if (entry.starts_with("xl/worksheets/sheet") && entry.ends_with(".xml")) parts.push_back(entry);
    }
    std::sort(parts.begin(), parts.end(), [](const std::string& a, const std::string& b) {
        const std::size_t lengthA = text::graphemeCount(a);
        const std::size_t lengthB = text::graphemeCount(b);
        if (lengthA != lengthB) return lengthA < lengthB;
        return text::compareCodePoints(a, b) < 0;
    });
    return parts;
}

}  // namespace

std::vector<Table> xlsxTables(const std::filesystem::path& file, const Limits& limits) {
    SpreadsheetArchive archive(file, limits, file.filename().string());
    WorkbookParser parser(limits, archive.name());
    // The shared strings and the styles are optional: a workbook without them reads as it is.
    for (const auto& [name, mode] : {std::pair{"xl/sharedStrings.xml", Mode::sharedStrings},
                                     std::pair{"xl/styles.xml", Mode::styles}}) {
        if (!archive.contains(name)) continue;
        parser.mode = mode;
        parser.parse(archive.data(name), name);
    }
    const std::vector<std::string> sheets = worksheetParts(archive.entries());
    if (sheets.empty()) throw ReadError::unreadable("no worksheets found");
    std::vector<Table> tables;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        parser.rows.clear();
        parser.mode = Mode::worksheet;
        parser.parse(archive.data(sheets[i]), sheets[i]);
        tables.push_back(Table{"Sheet " + numbers::integer(static_cast<std::int64_t>(i + 1)), std::move(parser.rows)});
    }
    return tables;
}

}  // namespace zelt::Spreadsheet
