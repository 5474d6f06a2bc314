/*
 * Reads the tables of a Numbers document, given as a single archive or as a package directory with
 * Index.zip inside. Each table part is decompressed and split into messages, and DocumentReader
 * files their contents by message id. Tables are put together only after the last part, so a model
 * may come before the tiles and strings it names. One budget covers what is gathered on the way, a
 * second the finished grids.
 */
#include "ZeltCore/tableimport/Spreadsheet.hpp"

#include <bit>
#include <cmath>
#include <map>
#include <set>
#include <system_error>

#include "ZeltCore/tableimport/NumbersArchive.hpp"
#include "ZeltCore/tableimport/SpreadsheetArchive.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::Spreadsheet {
namespace {

constexpr std::uint64_t tableModelType = 6001;
constexpr std::uint64_t tileType = 6002;
constexpr std::uint64_t stringListType = 6005;
constexpr std::uint64_t rowsPerTile = 256;
constexpr double secondsFrom1970To2001 = 978307200.0;

// A table as its model message describes it, with ids that are resolved only in assemble. The
// position of an id in tiles decides which rows that tile fills.
struct Model {
    std::string name;
    std::uint64_t rows = 0;
    std::uint64_t columns = 0;
    std::vector<std::uint64_t> tiles;
    std::uint64_t stringTable = 0;
};

// A text cell whose string list may not have been read yet. The row counts from the start of its
// tile, not of the table.
struct PendingString {
    std::uint64_t row = 0;
    std::size_t column = 0;
    std::uint32_t key = 0;
};

// Gives 0 when fewer than four bytes remain. Comparing the position with the size first keeps the
// subtraction from wrapping; f64 does the same for eight bytes.
std::uint32_t u32(std::string_view bytes, std::size_t at) {
    if (at > bytes.size() || bytes.size() - at < 4) return 0;
    return static_cast<std::uint32_t>(littleEndian(bytes, at, 4));
}

double f64(std::string_view bytes, std::size_t at) {
    if (at > bytes.size() || bytes.size() - at < 8) return 0;
    return std::bit_cast<double>(littleEndian(bytes, at, 8));
}

// The integer-coefficient layout of IEEE 754 decimal128: coefficient in bits 0–112, biased
// exponent in 113–126, sign in 127; the other encodings are read by the same split.
Cell decimal128(std::string_view bytes, std::size_t at) {
    // A value cut short becomes an empty cell, so it can't pass for a real zero.
    if (at > bytes.size() || bytes.size() - at < 16) return Cell::empty();
    const std::uint64_t low = littleEndian(bytes, at, 8);
    const std::uint64_t high = littleEndian(bytes, at + 8, 8);
    // The lower 49 bits of the high word are coefficient bits 64–112, hence the factor 2^64.
    // Coefficients beyond the precision of a double are rounded.
    const double coefficient = static_cast<double>(high & ((std::uint64_t{1} << 49) - 1)) * 18446744073709551616.0 +
                               static_cast<double>(low);
    // The stored exponent is 6176 too high: a field of 6175 means -1, so a coefficient of 725
    // gives 725 / 10 = 72.5.
    const int exponent = static_cast<int>((high >> 49) & 0x3FFFu) - 6176;
    // Dividing by a power of ten keeps 725e-1 at exactly 72.5.
    double value = exponent < 0 ? coefficient / std::pow(10.0, -exponent) : coefficient * std::pow(10.0, exponent);
    if ((high >> 63) != 0) value = -value;
    return Cell::number(value);
}

// Collects models, tiles and string lists in any order, then joins them by id. Pass every message
// to read first and call tables once: placed_ and built_ are not reset, so a second call would
// leave out tiles already placed.
class DocumentReader final {
public:
    explicit DocumentReader(const Limits& limits) : gathered_(limits), built_(limits) {}

    void read(const Message& message) {
        if (message.type == tableModelType) readModel(message.body);
        else if (message.type == tileType) readTile(message.id, message.body);
        else if (message.type == stringListType) readStrings(message.id, message.body);
    }

    std::vector<Table> tables() {
        std::vector<Table> result;
        for (const Model& model : models_) result.push_back(assemble(model));
        return result;
    }

private:
    void readModel(std::string_view body) {
        Model model;
        if (const auto name = firstField(body, 8, 2)) model.name = text::toValidUTF8(name->bytes);
        model.rows = firstVarint(body, 6);
        model.columns = firstVarint(body, 7);
        // Within this nested field, field 3 lists the tiles and field 4 refers to the string list.
        // Tiles keep the order of listing, and an entry without a reference takes up no slot.
        if (const auto store = firstField(body, 4, 2)) {
            forEachField(store->bytes, [&](const Field& part) {
                if (part.number == 3) {
                    forEachField(part.bytes, [&](const Field& entry) {
                        if (entry.number != 1) return true;
                        if (const auto reference = firstField(entry.bytes, 2)) {
                            // Counted as it is met: one model may list millions of references.
                            gathered_.spend(1);
                            model.tiles.push_back(firstVarint(reference->bytes, 1));
                        }
                        return true;
                    });
                } else if (part.number == 4 && part.wire == 2) {
                    model.stringTable = firstVarint(part.bytes, 1);
                }
                return true;
            });
        }
        // Every table and tile reference is held until the end: each counts as a cell.
        gathered_.spend(1);
        models_.push_back(std::move(model));
    }

    void readTile(std::uint64_t id, std::string_view body) {
        forEachField(body, [&](const Field& row) {
            if (row.number == 5) readTileRow(id, row.bytes);
            return true;
        });
    }

    void readTileRow(std::uint64_t tile, std::string_view row) {
        const std::uint64_t index = firstVarint(row, 1);
        // Fields 6 and 7 are preferred; 3 and 4 serve only when those are absent.
        auto storageField = firstField(row, 6);
        if (!storageField) storageField = firstField(row, 3);
        auto offsetsField = firstField(row, 7);
        if (!offsetsField) offsetsField = firstField(row, 4);
        const std::string_view storage = storageField ? storageField->bytes : std::string_view();
        const std::string_view offsets = offsetsField ? offsetsField->bytes : std::string_view();
        const auto wideField = firstField(row, 8);
        const bool wide = wideField && wideField->varint != 0;

        // Offsets take two bytes per column, so 20 bytes mean 10 columns. The count is checked and
        // charged before the reserve, with one more for the row itself so that rows without
        // columns cost something too.
        const std::size_t count = offsets.size() / 2;
        gathered_.checkColumns(count);
        gathered_.spend(count + 1);
        std::vector<Cell> cells;
        cells.reserve(count);
        for (std::size_t k = 0; k < count; ++k) {
            const auto offset = static_cast<std::size_t>(littleEndian(offsets, 2 * k, 2));
            // 0xFFFF marks a column without a value. It still gets an empty cell, because a cell's
            // place in the vector is its column.
            if (offset == 0xFFFF) {
                cells.push_back(Cell::empty());
                continue;
            }
            // Wide rows count offsets in units of four bytes: 30 means byte 120.
            cells.push_back(cell(storage, wide ? offset * 4 : offset, tile, index, k));
        }
        cellsByTile_[tile][index] = std::move(cells);
    }

    // Decodes one cell: a twelve-byte header with the flags at byte 8, then the values whose flags
    // are set, in flag order. Each value present must be stepped over to find the next: with flags
    // 1 and 8 set, the string key lies at start + 12 + 16. When several are present, the last one
    // read wins.
    Cell cell(std::string_view storage, std::size_t start, std::uint64_t tile, std::uint64_t row, std::size_t column) {
        if (start > storage.size() || storage.size() - start < 12) return Cell::empty();
        const std::uint32_t flags = u32(storage, start + 8);
        std::size_t at = start + 12;
        Cell result = Cell::empty();
        if (flags & 1u) at += 16;
        if (flags & 2u) {
            result = Cell::number(f64(storage, at));
            at += 8;
        }
        if (flags & 4u) {
            result = Cell::date(secondsFrom1970To2001 + f64(storage, at));
            at += 8;
        }
        if (flags & 8u) {
            // The empty text is a placeholder that assemble replaces once the string lists are
            // known.
            result = Cell::text("");
            pending_[tile].push_back(PendingString{row, column, u32(storage, at)});
        }
        // The decimal counts only when no double, date or string came with it.
        if ((flags & 1u) && !(flags & 2u) && result.kind() == Cell::Kind::empty) return decimal128(storage, start + 12);
        return result;
    }

    void readStrings(std::uint64_t id, std::string_view body) {
        std::map<std::uint64_t, std::string> list;
        forEachField(body, [&](const Field& entry) {
            if (entry.number != 3) return true;
            const auto textField = firstField(entry.bytes, 3, 2);
            if (!textField) return true;
            gathered_.spend(1);
            list[firstVarint(entry.bytes, 1)] = text::toValidUTF8(textField->bytes);
            return true;
        });
        // An empty list is not stored, so it can't displace an earlier one with the same id.
        if (!list.empty()) strings_[id] = std::move(list);
    }

    Table assemble(const Model& model) {
        // The checks bound both factors before they are multiplied, and the charge comes before
        // the grid is allocated. A table of 1,000 rows and 10 columns costs 1,000 × 11 + 1 =
        // 11,001 cells.
        built_.checkRows(model.rows);
        built_.checkColumns(model.columns);
        built_.spend(model.rows * (model.columns + 1) + 1);
        const auto columns = static_cast<std::size_t>(model.columns);
        Rows grid(static_cast<std::size_t>(model.rows), std::vector<Cell>(columns));
        const std::map<std::uint64_t, std::string>* strings = nullptr;
        if (const auto found = strings_.find(model.stringTable); found != strings_.end()) strings = &found->second;

        for (std::size_t t = 0; t < model.tiles.size(); ++t) {
            // Slot t starts at row 256 × t, so row 5 of the tile in slot 2 lands in table row 517.
            // Slots starting past the declared rows are ignored.
            const std::uint64_t first = rowsPerTile * t;
            if (first >= model.rows) break;
            // A tile belongs to one slot of one table. Placing it again for every slot and every
            // table that names it would cost slots × tables × its rows, unbounded by the file.
            if (!placed_.insert(model.tiles[t]).second) continue;
            const std::uint64_t room = model.rows - first;  // rows of the table from this tile on
            if (const auto tile = cellsByTile_.find(model.tiles[t]); tile != cellsByTile_.end()) {
                for (const auto& [index, cells] : tile->second) {
                    if (index >= room) break;  // rows are in index order
                    auto& target = grid[static_cast<std::size_t>(first + index)];
                    // Cells past the declared columns are dropped; where the tile's row is
                    // shorter, the grid keeps its empty cells.
                    for (std::size_t k = 0; k < cells.size() && k < columns; ++k) target[k] = cells[k];
                }
            }
            // Must follow the copying of cells, which would otherwise put the placeholders back
            // over the texts. A key without an entry leaves a cell of empty text, not one of
            // Kind::empty.
            if (const auto pending = pending_.find(model.tiles[t]); pending != pending_.end()) {
                for (const PendingString& string : pending->second) {
                    if (string.row >= room || string.column >= columns) continue;
                    std::string text;
                    if (strings) {
                        if (const auto entry = strings->find(string.key); entry != strings->end()) text = entry->second;
                    }
                    // Each cell holds its own copy: many cells naming one long text add up.
                    built_.spendText(text.size());
                    grid[static_cast<std::size_t>(first + string.row)][string.column] = Cell::text(std::move(text));
                }
            }
        }
        return Table{model.name, std::move(grid)};
    }

    CellBudget gathered_;  // cells and strings read from tiles and lists
    CellBudget built_;     // cells of the assembled tables
    std::vector<Model> models_;
    // Keyed by tile id, then by row within the tile. The ids in pending_ are those of tiles too,
    // while strings_ goes by the ids of string lists.
    std::map<std::uint64_t, std::map<std::uint64_t, std::vector<Cell>>> cellsByTile_;
    std::map<std::uint64_t, std::vector<PendingString>> pending_;
    std::map<std::uint64_t, std::map<std::uint64_t, std::string>> strings_;
    std::set<std::uint64_t> placed_;  // tiles already put into a table
};

// Style sheet and view state parts are left out by name, which spares decompressing them.
bool isTablePart(const std::string& name) {
    return name.ends_with(".iwa") && name.find("Stylesheet") == std::string::npos &&
           name.find("ViewState") == std::string::npos;
}

}  // namespace

std::vector<Table> numbersTables(const std::filesystem::path& document, const Limits& limits) {
    std::error_code error;
    // With an error_code a failed lookup yields false instead of throwing, and the path is then
    // opened as an archive itself.
    const bool package = std::filesystem::is_directory(document, error);
    // A package named with a trailing "/" is still called by its own name.
    const std::filesystem::path named = document.has_filename() ? document : document.parent_path();
    SpreadsheetArchive archive(package ? document / "Index.zip" : document, limits, named.filename().string());
    std::vector<std::string> parts;
    for (const std::string& entry : archive.entries()) {
        if (isTablePart(entry)) parts.push_back(entry);
    }
    if (parts.empty()) throw ReadError::unreadable("no table data found");

    DocumentReader reader(limits);
    std::uint64_t decompressed = 0;
    for (const std::string& part : parts) {
        const std::string stream = decompressedStream(archive.data(part), limits.partBytes);
        decompressed += stream.size();
        // The part limit holds for each part alone; this sum bounds them together. With the
        // default limits, four parts of 128 MB just fit into 512 MB and one more byte is refused.
        if (decompressed > limits.documentBytes) throwTooLarge(limits.documentBytes);
        // The stream lasts for one pass of the loop, so the reader has to keep copies and no views
        // into it.
        forEachMessage(stream, [&](const Message& message) { reader.read(message); });
    }
    return reader.tables();
}

}  // namespace zelt::Spreadsheet
