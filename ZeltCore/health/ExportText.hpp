#pragma once

// Pure functions on the raw text of the health export: the attributes of one element line,
// whether it closes itself, row fingerprints, and the export's dates.
//
// The export writes dates as "yyyy-MM-dd HH:mm:ss +hhmm"; the database keeps the ISO form
// "yyyy-MM-ddTHH:mm:ss+hh:mm". Both are read as instants by ISO::epochSeconds.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ZeltCore/health/Attributes.hpp"
#include "ZeltCore/util/Clock.hpp"

namespace zelt::health {

// A scanner over bytes, not an XML parser: `line` starts at the element's "<". Never fails;
// what cannot be read ends the scan with the pairs gathered so far.
void attributes(std::string_view line, Attributes& out);
std::map<std::string, std::string> attributes(std::string_view line);

// Whether the element ends with "/>", trailing blanks and carriage returns aside.
bool isSelfClosing(std::string_view line);

// 64-bit FNV-1a over the texts, each followed by "|"; the stored `key` of samples and
// workouts, so it must never change.
std::int64_t fingerprint(std::initializer_list<std::string_view> texts);

// The export's form turned into ISO; any other text comes back unchanged.
std::string isoString(std::string_view text);

// `instant` in the export's form in the machine's time zone.
std::string iso(Instant instant);

// Whether an export dated `exportDate` is newer than one dated `lastExportDate`. Both are
// compared as instants, so the same moment written with two offsets is the same; when either
// cannot be read, their ISO texts are compared.
bool isNewer(std::string_view exportDate, std::string_view lastExportDate);

// The calendar day before a "yyyy-MM-dd" day; a text that is no such day comes back unchanged.
std::string previousDay(std::string_view day);

}  // namespace zelt::health
