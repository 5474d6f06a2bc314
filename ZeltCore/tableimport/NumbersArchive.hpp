#pragma once

// The layers of a Numbers document part (".iwa"): chunks of Snappy-compressed data, holding
// length-prefixed object records whose messages are in the Protocol Buffers wire format.
// Damaged data never throws: a malformed chunk, record or field ends the reading of it
// and what was read before stays. Only the output limit throws.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::Spreadsheet {

// The `count` bytes at `at` as a little-endian unsigned integer; the caller checks the bounds.
std::uint64_t littleEndian(std::string_view bytes, std::size_t at, std::size_t count);

// One field of a Protocol Buffers message.
struct Field {
    std::uint64_t number = 0;  // the key shifted right by 3
    int wire = 0;              // the key's low three bits
    std::uint64_t varint = 0;  // a wire-type-0 value; 0 for the other types
    std::string_view bytes;    // the payload of wire types 2, 1 (8 bytes) and 5 (4 bytes)

    bool operator==(const Field&) const = default;
};

// The fields of a message in the order they occur, up to the first malformed one.
std::vector<Field> fields(std::string_view message);
// The same one by one, until `visit` returns false: hostile messages hold millions of tiny
// fields, so readers visit rather than collect.
void forEachField(std::string_view message, const std::function<bool(const Field&)>& visit);
// The first field with the number (and the wire type, unless it is -1).
std::optional<Field> firstField(std::string_view message, std::uint64_t number, int wire = -1);
// The varint of the first field with the number; 0 when there is none.
std::uint64_t firstVarint(std::string_view message, std::uint64_t number);

// One message of an object record: the record's identifier, the message type, its body
// (a slice of the decompressed stream).
struct Message {
    std::uint64_t id = 0;
    std::uint64_t type = 0;
    std::string_view body;

    bool operator==(const Message&) const = default;
};

// Appends the decompression of one Snappy block to `output`; copies refer only to what this
// block wrote. The block's stated length is not used. An element cut off by the end, a copy
// offset of 0 or beyond the output ends the block quietly. Throws ReadError::unreadable when
// `output` would grow past `maxOutput` bytes.
void snappy(std::string_view block, std::string& output, std::uint64_t maxOutput);

// The decompressed stream of a part: its chunks (a byte not read, a 24-bit little-endian
// length, the payload) decompressed in order until one would run past the end.
std::string decompressedStream(std::string_view part, std::uint64_t maxOutput);

// The object records of a decompressed stream, in order; bodies are slices of `stream`.
std::vector<Message> messages(std::string_view stream);
void forEachMessage(std::string_view stream, const std::function<void(const Message&)>& visit);

}  // namespace zelt::Spreadsheet
