/*
 * Scans element lines for their attributes and converts, compares and hashes text from the export.
 * The scan fills an `Attributes` the caller owns, so one object can serve many lines; the overload
 * returning a map runs the same scan on a scratch object. `iso` writes the spaced date form that
 * `isoString` turns into ISO, and `isNewer` falls back on `isoString` when either date gives no
 * instant. No state is kept between calls.
 */
#include "ZeltCore/health/ExportText.hpp"

#include <ctime>

#include "ZeltCore/util/Calendar.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::health {
namespace {

std::string twoDigits(std::int64_t value) {
    std::string text = numbers::integer(value);
    if (text.size() < 2) text.insert(0, 1, '0');
    return text;
}

}  // namespace

// Skips the element name by starting at the first space. In <a b="1"/> the name b ends at index 4,
// the value spans 6 to 7, and the scan resumes at 8, where the slash ends it.
void attributes(std::string_view line, Attributes& out) {
    out.clear();
    std::size_t i = line.find(' ');
    if (i == std::string_view::npos) return;
    const std::size_t n = line.size();
    for (;;) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= n) return;
        const std::size_t nameStart = i;
        while (i < n && line[i] != '=') {
            if (line[i] == '/' || line[i] == '>') return;
            ++i;
        }
        if (i + 1 >= n) return;  // no "=", or "=" is the last byte
        const std::string_view rawName = line.substr(nameStart, i - nameStart);
        const char quote = line[i + 1];
        if (quote != '"' && quote != '\'') return;
        const std::size_t valueStart = i + 2;
        std::size_t valueEnd = line.find(quote, valueStart);
        const bool closed = valueEnd != std::string_view::npos;
        // A value cut off before its closing quote runs to the end of the line and is kept as the
        // last pair.
        if (!closed) valueEnd = n;
        out.set(out.decode(rawName), line.substr(valueStart, valueEnd - valueStart));
        if (!closed || out.full()) return;
        i = valueEnd + 1;
    }
}

std::map<std::string, std::string> attributes(std::string_view line) {
    Attributes scratch;
    attributes(line, scratch);
    return scratch.toMap();
}

bool isSelfClosing(std::string_view line) {
    std::size_t i = line.size();
    while (i > 1) {
        const char c = line[i - 1];
        if (c == ' ' || c == '\t' || c == '\r') {
            --i;
            continue;
        }
        // For "<a/>" followed by a blank, `i` drops from 5 to 4 and the slash is found at index 2.
        return c == '>' && i >= 3 && line[i - 2] == '/';  // the first byte is never looked at
    }
    return false;
}

std::int64_t fingerprint(std::initializer_list<std::string_view> texts) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    constexpr std::uint64_t prime = 0x100000001b3ULL;
    const auto mix = [&](unsigned char byte) {
        hash ^= byte;
        hash *= prime;
    };
    for (const std::string_view text : texts) {
        for (const char c : text) mix(static_cast<unsigned char>(c));
        // The separator keeps text boundaries in the hash: "ab", "c" and "a", "bc" are mixed as
        // ab|c| and a|bc|.
        mix('|');
    }
    return static_cast<std::int64_t>(hash);
}

std::string isoString(std::string_view text) {
    // "2024-03-05 07:08:09 +0100" becomes "2024-03-05T07:08:09+01:00"; text already in ISO form
    // has a T at index 10 and passes through.
    if (text.size() < 25 || text[10] != ' ' || text[19] != ' ') return std::string(text);
    std::string out;
    out.reserve(25);
    out.append(text.substr(0, 10)).append("T").append(text.substr(11, 8));
    out.append(text.substr(20, 3)).append(":").append(text.substr(23, 2));
    return out;
}

std::string iso(Instant instant) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
    std::tm local{};
    localtime_r(&seconds, &local);
    const long offset = local.tm_gmtoff;
    // The sign is written separately, so the divisions work on a positive number: -12600 seconds
    // gives "-", "03" and "30".
    const long magnitude = offset < 0 ? -offset : offset;
    return ISO::dayText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + " " + twoDigits(local.tm_hour) + ":" +
           twoDigits(local.tm_min) + ":" + twoDigits(local.tm_sec) + " " + (offset < 0 ? "-" : "+") +
           twoDigits(magnitude / 3600) + twoDigits(magnitude % 3600 / 60);
}

bool isNewer(std::string_view exportDate, std::string_view lastExportDate) {
    const auto now = ISO::epochSeconds(exportDate);
    const auto last = ISO::epochSeconds(lastExportDate);
    // Strictly less, so an export of the same moment is not newer.
    if (now && last) return *last < *now;
    return text::compareCodePoints(isoString(lastExportDate), isoString(exportDate)) < 0;
}

std::string previousDay(std::string_view day) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::string(day);
    const auto year = numbers::parseInteger(day.substr(0, 4));
    const auto month = numbers::parseInteger(day.substr(5, 2));
    const auto date = numbers::parseInteger(day.substr(8, 2));
    if (!year || !month || !date) return std::string(day);
    // Going through a day count carries across month and year ends: 2024-03-01 gives 2024-02-29.
    return ISO::dayAfterEpoch(calendar::daysFromCivil(*year, *month, *date) - 1);
}

}  // namespace zelt::health
