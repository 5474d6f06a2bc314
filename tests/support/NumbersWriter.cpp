/*
 * Builds Numbers files from the bottom up. Cell records are packed into tile rows, and tiles,
 * string lists and table models become Protocol Buffers bodies through ProtoMessage. iwaStream
 * puts a length and a header message before each body, iwaPart cuts that stream into chunks and
 * compresses each with snappyCompress, and writeNumbers zips the resulting parts. Objects refer to
 * each other by record id, and string cells to list entries by key, so the ids and keys given to
 * the builders have to agree.
 */
#include "tests/support/NumbersWriter.hpp"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "tests/support/DocumentFixtures.hpp"

namespace zelt::test {
namespace {

std::string littleEndian(std::uint64_t value, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// The tag holds the length minus one, so `bytes` must not be empty. Up to 60 bytes it fits in the
// tag itself; beyond that the tag says how many length bytes follow: 100 bytes give n = 99, tag 60
// << 2 and one byte 99.
std::string literal(std::string_view bytes) {
    const std::size_t n = bytes.size() - 1;
    std::string out;
    if (n < 60) {
        out += static_cast<char>(n << 2);
    } else {
        const std::size_t count = n < (1u << 8) ? 1 : n < (1u << 16) ? 2 : n < (1u << 24) ? 3 : 4;
        out += static_cast<char>((59 + count) << 2);
        out += littleEndian(n, count);
    }
    return out + std::string(bytes);
}

std::string copy(std::size_t offset, std::size_t length) {
    // The two-byte form has three bits for length - 4 and eleven for the offset: offset 300 with
    // length 5 gives 0x25 0x2C. The other forms keep length - 1 in six bits, hence the limit of 64
    // in matchLength.
    if (length >= 4 && length <= 11 && offset < 2048) {
        return std::string(1, static_cast<char>(1 | ((length - 4) << 2) | ((offset >> 8) << 5))) +
               static_cast<char>(offset & 0xFF);
    }
    if (offset < 65536) return static_cast<char>(2 | ((length - 1) << 2)) + littleEndian(offset, 2);
    return static_cast<char>(3 | ((length - 1) << 2)) + littleEndian(offset, 4);
}

// `from` must lie before `at`, which also keeps its reads inside `data`. The match may run past
// `at` into bytes that the copy itself produces.
std::size_t matchLength(std::string_view data, std::size_t from, std::size_t at) {
    std::size_t length = 0;
    while (length < 64 && at + length < data.size() && data[from + length] == data[at + length]) ++length;
    return length;
}

}  // namespace

ProtoMessage& ProtoMessage::varint(std::uint64_t field, std::uint64_t value) {
    // A key is field << 3 with the wire type in the low three bits: 0 here, 2 for bytes, 1 for
    // fixed64 and 5 for fixed32.
    bytes_ += protoVarint(field << 3) + protoVarint(value);
    return *this;
}

ProtoMessage& ProtoMessage::bytes(std::uint64_t field, std::string_view payload) {
    bytes_ += protoVarint((field << 3) | 2) + protoVarint(payload.size());
    bytes_ += payload;
    return *this;
}

ProtoMessage& ProtoMessage::fixed64(std::uint64_t field, std::uint64_t value) {
    bytes_ += protoVarint((field << 3) | 1) + littleEndian(value, 8);
    return *this;
}

ProtoMessage& ProtoMessage::fixed32(std::uint64_t field, std::uint32_t value) {
    bytes_ += protoVarint((field << 3) | 5) + littleEndian(value, 4);
    return *this;
}

ProtoMessage& ProtoMessage::raw(std::string_view bytes) {
    bytes_ += bytes;
    return *this;
}

std::string protoVarint(std::uint64_t value) {
    std::string out;
    // Seven bits go out per byte, lowest first, with the top bit set while more follow: 300
    // becomes 0xAC 0x02.
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    return out + static_cast<char>(value);
}

std::string snappyCompress(std::string_view data) {
    std::string out = protoVarint(data.size());
    std::unordered_map<std::string_view, std::size_t> seen;  // last position of each 4 bytes
    std::size_t pending = 0;                                 // start of the literal not yet written
    std::size_t at = 0;
    // Ten equal bytes show the path: nothing matches at 0, offset 1 matches nine bytes at 1, so a
    // one-byte literal and copy(1, 9) are written.
    while (at < data.size()) {
        std::size_t bestLength = 0;
        std::size_t bestOffset = 0;
        auto consider = [&](std::size_t from) {
            const std::size_t length = matchLength(data, from, at);
            if (length > bestLength) {
                bestLength = length;
                bestOffset = at - from;
            }
        };
        for (std::size_t offset = 1; offset <= 8 && offset <= at; ++offset) consider(at - offset);
        if (at + 4 <= data.size()) {
            const std::string_view key = data.substr(at, 4);
            if (const auto found = seen.find(key); found != seen.end()) consider(found->second);
            // Stored after the lookup, or the position would find itself at offset 0.
            seen[key] = at;
        }
        // The byte stays in the pending literal, which grows until a match of four or more is
        // found or the data ends.
        if (bestLength < 4) {
            ++at;
            continue;
        }
        if (pending < at) out += literal(data.substr(pending, at - pending));
        out += copy(bestOffset, bestLength);
        at += bestLength;
        pending = at;
    }
    if (pending < data.size()) out += literal(data.substr(pending));
    return out;
}

std::string iwaStream(const std::vector<IWARecord>& records) {
    std::string stream;
    for (const IWARecord& record : records) {
        // The nested message carries the body's size, since the length prefix below covers only
        // `info`.
        const std::string info =
            ProtoMessage()
                .varint(1, record.id)
                .message(2, ProtoMessage().varint(1, record.type).varint(3, record.body.size()))
                .str();
        stream += protoVarint(info.size()) + info + record.body;
    }
    return stream;
}

std::string iwaPart(const std::vector<IWARecord>& records, std::size_t chunkSize) {
    const std::string stream = iwaStream(records);
    std::string part;
    for (std::size_t at = 0; at < stream.size(); at += chunkSize) {
        // Chunks are cut without regard to record borders, and each is compressed on its own, so
        // no copy reaches back into an earlier chunk.
        const std::string compressed = snappyCompress(std::string_view(stream).substr(at, chunkSize));
        part += '\0' + littleEndian(compressed.size(), 3) + compressed;
    }
    return part;
}

std::string cellRecord(std::uint32_t flags, std::string_view values) {
    return std::string(8, '\x05') + littleEndian(flags, 4) + std::string(values);
}

std::string numberCell(double value) { return cellRecord(2, littleEndian(std::bit_cast<std::uint64_t>(value), 8)); }

std::string dateCell(double secondsSince2001) {
    return cellRecord(4, littleEndian(std::bit_cast<std::uint64_t>(secondsSince2001), 8));
}

std::string stringCell(std::uint32_t key) { return cellRecord(8, littleEndian(key, 4)); }

std::string decimalCell(std::uint64_t coefficient, std::uint32_t exponentField, bool negative) {
    // The exponent takes bits 49 to 62 of the upper half and the sign bit 63, so exponentField has
    // to stay below 16384. 1.5 is coefficient 15 with exponentField 6175.
    const std::uint64_t high = (std::uint64_t{exponentField} << 49) | (negative ? std::uint64_t{1} << 63 : 0);
    return cellRecord(1, littleEndian(coefficient, 8) + littleEndian(high, 8));
}

std::string tileBody(const std::vector<TileRow>& rows) {
    ProtoMessage tile;
    for (const TileRow& row : rows) {
        std::string storage;
        std::string offsets;
        for (const auto& cell : row.cells) {
            if (!cell) {
                // An empty cell still takes an offset entry, so entry i keeps belonging to cell i.
                offsets += littleEndian(0xFFFF, 2);
                continue;
            }
            // Padding comes before the offset is taken: 13 bytes grow to 16 and the offset written
            // is 4.
            if (row.wide) storage.resize((storage.size() + 3) / 4 * 4, '\0');
            offsets += littleEndian(row.wide ? storage.size() / 4 : storage.size(), 2);
            storage += *cell;
        }
        ProtoMessage message;
        message.varint(1, row.index);
        message.bytes(row.olderFields ? 3 : 6, storage).bytes(row.olderFields ? 4 : 7, offsets);
        if (row.wide) message.varint(8, 1);
        tile.message(5, message);
    }
    return tile.str();
}

std::string tableModelBody(std::string_view name, std::uint64_t rows, std::uint64_t columns,
                           const std::vector<std::uint64_t>& tiles, std::uint64_t stringTable) {
    ProtoMessage storage;
    for (std::uint64_t id : tiles) storage.message(1, ProtoMessage().varint(1, 0).message(2, ProtoMessage().varint(1, id)));
    const ProtoMessage store = ProtoMessage().message(3, storage).message(4, ProtoMessage().varint(1, stringTable));
    return ProtoMessage().varint(1, 7).bytes(8, name).varint(6, rows).varint(7, columns).message(4, store).str();
}

std::string stringListBody(const std::map<std::uint64_t, std::string>& strings) {
    ProtoMessage list;
    list.varint(1, 1);
    for (const auto& [key, text] : strings) list.message(3, ProtoMessage().varint(1, key).varint(2, 1).bytes(3, text));
    return list.str();
}

NumbersParts repeatedTileDocument(const RepeatedTile& shape) {
    const std::vector<TileRow> rows(shape.tileRows, TileRow{0, {stringCell(1)}});
    std::vector<IWARecord> records{{2, 6005, stringListBody({{1, "x"}})}, {3, 6002, tileBody(rows)}};
    const std::vector<std::uint64_t> slots(shape.slots, 3);
    for (std::uint64_t m = 0; m < shape.models; ++m) {
        // Model ids start at 10, clear of the string list's 2 and the tile's 3.
        records.push_back({10 + m, 6001, tableModelBody("T" + std::to_string(m), shape.rows, 1, slots, 2)});
    }
    return {{"Index/Document.iwa", records}};
}

void writeNumbers(const std::filesystem::path& document, const NumbersParts& parts, bool package) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [name, records] : parts) entries.emplace_back(name, iwaPart(records));
    if (!package) {
        writeZip(document, entries);
        return;
    }
    std::filesystem::create_directories(document);
    writeZip(document / "Index.zip", entries);
}

}  // namespace zelt::test
