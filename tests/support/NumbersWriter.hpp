#pragma once

// Small Numbers documents for the spreadsheet reader's tests: Protocol Buffers messages built
// field by field, object records framed into chunks, each chunk compressed by a small Snappy
// encoder (literals, and copies that may overlap what they repeat), parts zipped with libzip.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelt::test {

// A Protocol Buffers message, field by field.
class ProtoMessage final {
public:
    ProtoMessage& varint(std::uint64_t field, std::uint64_t value);
    ProtoMessage& bytes(std::uint64_t field, std::string_view payload);
    ProtoMessage& message(std::uint64_t field, const ProtoMessage& inner) { return bytes(field, inner.str()); }
    ProtoMessage& fixed64(std::uint64_t field, std::uint64_t value);
    ProtoMessage& fixed32(std::uint64_t field, std::uint32_t value);
    // Bytes appended as they are (for damaged messages).
    ProtoMessage& raw(std::string_view bytes);
    const std::string& str() const { return bytes_; }

private:
    std::string bytes_;
};

std::string protoVarint(std::uint64_t value);

// A Snappy block: the length, then literals and copies found greedily (offsets 1 to 8 are
// always tried, so runs become overlapping copies).
std::string snappyCompress(std::string_view data);

// One object record holding one message.
struct IWARecord {
    std::uint64_t id = 0;
    std::uint64_t type = 0;
    std::string body;
};

// The records as the decompressed stream holds them.
std::string iwaStream(const std::vector<IWARecord>& records);
// The stream cut into chunks of at most `chunkSize` bytes, each compressed and framed.
std::string iwaPart(const std::vector<IWARecord>& records, std::size_t chunkSize = 1 << 16);

// Cell records of a tile row's storage.
std::string numberCell(double value);                  // flags 2
std::string dateCell(double secondsSince2001);         // flags 4
std::string stringCell(std::uint32_t key);             // flags 8
// flags 1: coefficient × 10^(exponentField − 6176), negative when `negative`.
std::string decimalCell(std::uint64_t coefficient, std::uint32_t exponentField, bool negative = false);
// Any flags followed by the given value bytes.
std::string cellRecord(std::uint32_t flags, std::string_view values);

struct TileRow {
    std::uint64_t index = 0;
    std::vector<std::optional<std::string>> cells;  // records; nothing writes offset 65535
    bool wide = false;         // offsets in units of 4 bytes (records padded to 4)
    bool olderFields = false;  // storage and offsets in fields 3 and 4 instead of 6 and 7
};

std::string tileBody(const std::vector<TileRow>& rows);
std::string tableModelBody(std::string_view name, std::uint64_t rows, std::uint64_t columns,
                           const std::vector<std::uint64_t>& tiles, std::uint64_t stringTable);
std::string stringListBody(const std::map<std::uint64_t, std::string>& strings);

using NumbersParts = std::vector<std::pair<std::string, std::vector<IWARecord>>>;

// A small document that makes a reader place one tile over and over: `models` tables of
// `rows` × 1 cells, each naming tile 3 in every one of `slots` tile slots; the tile holds
// `tileRows` rows, all at index 0, each with one string cell (key 1, "x" in string list 2).
// Real documents name each tile once. A reader that places the tile for every slot of every
// table resolves models × slots × tileRows strings: 20 million for the default shape, from a
// file of under a kilobyte.
struct RepeatedTile {
    std::uint64_t models = 4;
    std::uint64_t rows = 65'536;
    std::uint64_t slots = 256;
    std::uint64_t tileRows = 20'000;
};
NumbersParts repeatedTileDocument(const RepeatedTile& shape);

// The document's ".iwa" parts (name, records); written as one zip file, or as a package
// folder holding "Index.zip".
void writeNumbers(const std::filesystem::path& document, const NumbersParts& parts, bool package = false);

}  // namespace zelt::test
