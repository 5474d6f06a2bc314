#pragma once

// The JSON fields of a record type, described once: each record lists its fields in a
// `static constexpr auto jsonFields()` returning a tuple of `jsonField(key, &Record::member)`.
// The writer, the strict reader and (for the model's answers) the output schema are derived
// from that list by util/JSONRecord.hpp, so a key is written in one place only.
//
// What a field holds decides how it is read and written: text, whole number, number, boolean,
// date (ISO text), list of texts, an enum kept as its raw text (util/EnumText.hpp), another
// described record, or a list of them. A std::optional member is optional: left out when
// absent, read as nothing when missing or null; every other member is required, unless it is
// described with `jsonFieldOrDefault`: then a missing or null key leaves it at its default.

#include <span>
#include <string_view>
#include <tuple>

namespace zelt {

template <class Record, class Member>
struct JSONField {
    std::string_view key;  // snake case, as stored
    Member Record::*member;
    // Only for the model's output schema: the texts the model may answer. Reading keeps any text.
    std::span<const std::string_view> choices{};
    bool keepsDefault = false;
};

template <class Record, class Member>
constexpr JSONField<Record, Member> jsonField(std::string_view key, Member Record::*member,
                                              std::span<const std::string_view> choices = {}) {
    return {key, member, choices};
}

template <class Record, class Member>
constexpr JSONField<Record, Member> jsonFieldOrDefault(std::string_view key, Member Record::*member) {
    return {key, member, {}, true};
}

}  // namespace zelt
