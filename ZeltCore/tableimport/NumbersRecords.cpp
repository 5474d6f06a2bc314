/*
 * Walks the two record layers of a decompressed part: Protocol Buffers fields within a message,
 * and object records within the stream. Both walks are visitor loops that move a position forward
 * and stop at the first piece that does not fit. The collecting and first-match helpers are built
 * on them, and the record walk uses the field helpers to read each record's header. Fields and
 * messages hold views, so the caller's buffer must outlive them.
 */
#include "ZeltCore/tableimport/NumbersArchive.hpp"

#include <cstdint>
#include <limits>
#include <functional>
#include <optional>

namespace zelt::Spreadsheet {
namespace {

// A field's varint: at most ten bytes, and not cut off by the end.
std::optional<std::uint64_t> fieldVarint(std::string_view bytes, std::size_t& at) {
    // Seven bits per byte, lowest group first: AC 02 gives 44 + (2 << 7) = 300.
    std::uint64_t value = 0;
    // The tenth byte is shifted by 63, so only its lowest bit still fits.
    for (int i = 0; i < 10; ++i) {
        if (at >= bytes.size()) return std::nullopt;
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        value |= static_cast<std::uint64_t>(byte & 0x7Fu) << (7 * i);
        if ((byte & 0x80u) == 0) return value;
    }
    return std::nullopt;
}

// A record length: bits beyond 64 are dropped, and a varint cut off by the end keeps the
// bits read so far.
std::uint64_t streamVarint(std::string_view bytes, std::size_t& at) {
    std::uint64_t value = 0;
    for (unsigned shift = 0; at < bytes.size(); shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        // Shifting a 64-bit value by 64 or more is undefined, so later bytes are consumed without
        // being added.
        if (shift < 64) value |= static_cast<std::uint64_t>(byte & 0x7Fu) << shift;
        if ((byte & 0x80u) == 0) break;
    }
    return value;
}

}  // namespace

void forEachField(std::string_view message, const std::function<bool(const Field&)>& visit) {
    std::size_t at = 0;
    while (at < message.size()) {
        const auto key = fieldVarint(message, at);
        if (!key) break;
        Field field;
        // A key of 18 (0x12) means field 2 with wire type 2.
        field.number = *key >> 3;
        field.wire = static_cast<int>(*key & 7u);
        std::uint64_t length = 0;
        if (field.wire == 0) {
            const auto value = fieldVarint(message, at);
            if (!value) break;
            field.varint = *value;
            if (!visit(field)) return;
            continue;
        }
        if (field.wire == 1) {
            length = 8;
        } else if (field.wire == 5) {
            length = 4;
        } else if (field.wire == 2) {
            const auto value = fieldVarint(message, at);
            if (!value || *value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) break;
            length = *value;
        } else {
            break;  // groups (3, 4) and the undefined types 6 and 7
        }
        // `at` never exceeds the size, so this subtraction cannot wrap, whereas `at + length`
        // could for a huge stated length.
        if (message.size() - at < length) break;
        field.bytes = message.substr(at, static_cast<std::size_t>(length));
        at += static_cast<std::size_t>(length);
        if (!visit(field)) return;
    }
}

std::vector<Field> fields(std::string_view message) {
    std::vector<Field> result;
    forEachField(message, [&](const Field& field) {
        result.push_back(field);
        return true;
    });
    return result;
}

std::optional<Field> firstField(std::string_view message, std::uint64_t number, int wire) {
    std::optional<Field> found;
    forEachField(message, [&](const Field& field) {
        // Returning true moves on to the next field. A field with the right number but another
        // wire type is passed over, and the search continues.
        if (field.number != number || (wire >= 0 && field.wire != wire)) return true;
        found = field;
        return false;
    });
    return found;
}

// Only the first field with the number counts: if it is not a varint the answer is 0, even when a
// varint with that number follows.
std::uint64_t firstVarint(std::string_view message, std::uint64_t number) {
    const auto field = firstField(message, number);
    return field ? field->varint : 0;
}

// A record is a length, a header of that length, then the bodies one after another. The header has
// the identifier in field 1 and one field 2 per body, holding the type (1) and body length (3).
// With body lengths 10 and 4, the bodies start 0 and 10 bytes after the header and the next record
// starts at 14.
void forEachMessage(std::string_view stream, const std::function<void(const Message&)>& visit) {
    std::size_t at = 0;
    while (at < stream.size()) {
        const std::uint64_t infoLength = streamVarint(stream, at);
        if (stream.size() - at < infoLength) break;
        const std::string_view info = stream.substr(at, static_cast<std::size_t>(infoLength));
        at += static_cast<std::size_t>(infoLength);
        const std::uint64_t id = firstVarint(info, 1);
        // Returning false from the visitor ends only the header walk, so this flag carries the
        // stop to the outer loop.
        bool cut = false;
        forEachField(info, [&](const Field& messageInfo) {
            if (messageInfo.number != 2) return true;
            const std::uint64_t length = firstVarint(messageInfo.bytes, 3);
            if (stream.size() - at < length) {
                cut = true;
                return false;
            }
            const std::string_view body = stream.substr(at, static_cast<std::size_t>(length));
            at += static_cast<std::size_t>(length);
            visit(Message{id, firstVarint(messageInfo.bytes, 1), body});
            return true;
        });
        if (cut) return;  // a body past the end ends the whole part
    }
}

std::vector<Message> messages(std::string_view stream) {
    std::vector<Message> result;
    forEachMessage(stream, [&](const Message& message) { result.push_back(message); });
    return result;
}

}  // namespace zelt::Spreadsheet
