#include "ZeltCore/health/ExportText.hpp"

#include <ctime>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::health {
namespace {

bool isASCII(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// UTF-8 with invalid sequences replaced, then the five predefined entities, "&amp;" last so
// that "&amp;lt;" becomes "&lt;".
std::string_view decode(std::string_view raw, Attributes& out) {
    const bool plain = isASCII(raw) || text::isValidUTF8(raw);
    if (plain && raw.find('&') == std::string_view::npos) return raw;
    std::string decoded = plain ? std::string(raw) : text::toValidUTF8(raw);
    if (decoded.find('&') != std::string::npos) {
        decoded = text::replaceAll(std::move(decoded), "&lt;", "<");
        decoded = text::replaceAll(std::move(decoded), "&gt;", ">");
        decoded = text::replaceAll(std::move(decoded), "&quot;", "\"");
        decoded = text::replaceAll(std::move(decoded), "&apos;", "'");
        decoded = text::replaceAll(std::move(decoded), "&amp;", "&");
    }
    return out.keep(std::move(decoded));
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return (a >= 0 ? a : a - (b - 1)) / b; }

std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    std::int64_t year, month, day;
};

Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::string twoDigits(std::int64_t value) {
    std::string text = numbers::integer(value);
    if (text.size() < 2) text.insert(0, 1, '0');
    return text;
}

std::string fourDigits(std::int64_t value) {
    std::string text = numbers::integer(value);
    if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
    return text;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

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
        if (!closed) valueEnd = n;
        const std::string_view name = decode(rawName, out);
        const std::string_view value = decode(line.substr(valueStart, valueEnd - valueStart), out);
        out.set(name, value);
        if (!closed) return;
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
        mix('|');
    }
    return static_cast<std::int64_t>(hash);
}

std::optional<double> epoch(std::string_view text) {
    if (text.size() < 19) return std::nullopt;
    const auto field = [&](std::size_t at, std::size_t length) { return numbers::parseInteger(text.substr(at, length)); };
    const auto year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const auto hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;

    std::string_view zoneText = text.substr(19);
    while (!zoneText.empty() && isBlank(zoneText.front())) zoneText.remove_prefix(1);
    while (!zoneText.empty() && isBlank(zoneText.back())) zoneText.remove_suffix(1);
    std::string zone;
    for (const char c : zoneText) {
        if (c != ':') zone += c;
    }
    std::int64_t offset = 0;
    if (zone.size() == 5) {
        const auto hours = numbers::parseInteger(std::string_view(zone).substr(1, 2));
        const auto minutes = numbers::parseInteger(std::string_view(zone).substr(3, 2));
        if (hours && minutes) {
            offset = *hours * 3600 + *minutes * 60;
            if (zone.front() == '-') offset = -offset;
        }
    }
    const std::int64_t days = daysFromCivil(*year, *month, *day);
    return static_cast<double>(days * 86400 + *hour * 3600 + *minute * 60 + *second - offset);
}

std::string isoString(std::string_view text) {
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
    const long magnitude = offset < 0 ? -offset : offset;
    return fourDigits(local.tm_year + 1900) + "-" + twoDigits(local.tm_mon + 1) + "-" + twoDigits(local.tm_mday) + " " + twoDigits(local.tm_hour) +
           ":" + twoDigits(local.tm_min) + ":" + twoDigits(local.tm_sec) + " " + (offset < 0 ? "-" : "+") +
           twoDigits(magnitude / 3600) + twoDigits(magnitude % 3600 / 60);
}

bool isNewer(std::string_view exportDate, std::string_view lastExportDate) {
    const auto now = epoch(exportDate);
    const auto last = epoch(lastExportDate);
    if (now && last) return *last < *now;
    return text::compareCodePoints(isoString(lastExportDate), isoString(exportDate)) < 0;
}

std::string previousDay(std::string_view day) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::string(day);
    const auto year = numbers::parseInteger(day.substr(0, 4));
    const auto month = numbers::parseInteger(day.substr(5, 2));
    const auto date = numbers::parseInteger(day.substr(8, 2));
    if (!year || !month || !date) return std::string(day);
    return dayText(daysFromCivil(*year, *month, *date) - 1);
}

std::string dayText(std::int64_t days) {
    const Civil civil = civilFromDays(days);
    return fourDigits(civil.year) + "-" + twoDigits(civil.month) + "-" + twoDigits(civil.day);
}

}  // namespace zelt::health
