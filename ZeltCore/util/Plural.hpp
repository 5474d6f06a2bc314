#pragma once
// Counts shown with their nouns: "1 file", "3 files". Every shown count takes its noun from
// here, so that no text says "1 years" or "2 document".
#include <cstdint>
#include <string>
#include <string_view>

namespace zelt::text {

// The noun for a count: the singular for one (and minus one), else the plural, which is the
// singular with "s" unless given ("entry", "entries").
std::string plural(std::int64_t count, std::string_view singular, std::string_view pluralForm = {});

// The count in plain digits, a space and its noun: "1 file", "12 files".
std::string counted(std::int64_t count, std::string_view singular, std::string_view pluralForm = {});

// The same with the number written by the caller (digits grouped, say): "12 345 files".
std::string counted(std::string_view number, std::int64_t count, std::string_view singular,
                    std::string_view pluralForm = {});

}  // namespace zelt::text
