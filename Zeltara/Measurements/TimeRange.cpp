/*
 * Answers what a chosen period means: its length, first and last day, chart bucket and display
 * text. The presets take their lengths from a fixed table and count back from today, while the
 * custom period is read from the user defaults on each call. Both `customDays` and `setCustom` put
 * the two days in order, so the methods built on `customDays` can rely on from not being after to.
 */
#include "Zeltara/Measurements/TimeRange.hpp"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <array>
#include <memory>

#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "ZeltCore/util/UUID.hpp"

namespace zeltara {
namespace {

// `days` is none for the two cases without a fixed length: all time and the custom period.
struct CaseInfo {
    std::string_view raw;
    std::string_view title;
    std::optional<long long> days;
};

// Indexed by `Case`, so the rows must keep the enum's order. The lengths allow for the longest
// span of their kind: three months reach 31 + 31 + 30 = 92 days, and ten years 3650 + 3 leap days
// = 3653.
constexpr std::array<CaseInfo, 8> caseInfos = {{
    {"1M", "Last month", 31},
    {"3M", "Last 3 months", 92},
    {"1Y", "Last year", 366},
    {"3Y", "Last 3 years", 1096},
    {"5Y", "Last 5 years", 1827},
    {"10Y", "Last 10 years", 3653},
    {"All", "All time", std::nullopt},
    {"Custom", "Custom", std::nullopt},
}};

// The day and abbreviated month (and year) in the locale's own order and spelling.
std::string localeDay(zelt::Date date, bool withYear, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    // A locale that ICU cannot serve still gets a readable date, the ISO day, here and after the
    // two later steps.
    if (U_FAILURE(status)) return zelt::calendar::isoDay(date);
    // "dMMMy" names the wanted fields, not their order; the generator turns it into the locale's
    // own pattern.
    const icu::UnicodeString pattern = generator->getBestPattern(withYear ? u"dMMMy" : u"dMMM", status);
    if (U_FAILURE(status)) return zelt::calendar::isoDay(date);
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status)) return zelt::calendar::isoDay(date);
    icu::UnicodeString out;
    // ICU counts in milliseconds, hence the factor of 1000.
    format.format(static_cast<UDate>(zelt::calendar::seconds(date) * 1000.0), out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

}  // namespace

std::optional<TimeRange> TimeRange::fromRawValue(std::string_view raw) {
    for (std::size_t i = 0; i < caseInfos.size(); ++i) {
        if (caseInfos[i].raw == raw) return TimeRange(static_cast<Case>(i));
    }
    return std::nullopt;
}

const std::vector<TimeRange>& TimeRange::allCases() {
    static const std::vector<TimeRange> cases = {m1, m3, y1, y3, y5, y10, all, custom};
    return cases;
}

const std::vector<TimeRange>& TimeRange::presets() {
    static const std::vector<TimeRange> cases = {m1, m3, y1, y3, y5, y10, all};
    return cases;
}

std::string_view TimeRange::rawValue() const { return caseInfos[value_].raw; }

std::string_view TimeRange::title() const { return caseInfos[value_].title; }

std::optional<long long> TimeRange::days(const PeriodContext& context) const {
    if (value_ != custom) return caseInfos[value_].days;
    const CustomDays period = customDays(context);
    // Both end days count: 1 to 31 March are 30 days apart and make a period of 31.
    return zelt::calendar::wholeDaysBetween(period.from, period.to) + 1;
}

zelt::CalendarComponent TimeRange::bucket(const PeriodContext& context) const {
    switch (value_) {
        case m1:
        case m3:
            return zelt::CalendarComponent::day;
        case y1:
            return zelt::CalendarComponent::weekOfYear;
        case custom: {
            // Holds a value here, because `days` gives a number for every custom period.
            const long long length = *days(context);
            // A custom period gets a bucket that suits its length: 100 days are drawn by day, 101
            // by week and 401 by month.
            if (length <= 100) return zelt::CalendarComponent::day;
            if (length <= 400) return zelt::CalendarComponent::weekOfYear;
            return zelt::CalendarComponent::month;
        }
        default:
            return zelt::CalendarComponent::month;
    }
}

std::string TimeRange::phrase(const PeriodContext& context, std::string_view localeID) const {
    if (value_ == all) return "all time";
    if (value_ == custom) return customText(context, localeID);
    return zelt::text::lower(title());
}

std::optional<zelt::Date> TimeRange::start(const PeriodContext& context) const {
    // This case and the custom one must leave first: their table rows hold no days for the last
    // line to dereference. For a preset, 15 March less 31 days gives 12 February in a common year.
    if (value_ == all) return std::nullopt;
    if (value_ == custom) return customDays(context).from;
    // Plain multiples of 24 hours, not calendar days.
    return zelt::calendar::startOfDay(context.now) - std::chrono::seconds(*caseInfos[value_].days * 86'400);
}

std::optional<std::string> TimeRange::endISO(const PeriodContext& context) const {
    // The other periods set no end day.
    if (value_ != custom) return std::nullopt;
    return zelt::calendar::isoDay(customDays(context).to);
}

TimeRange::CustomDays TimeRange::customDays(const PeriodContext& context) {
    const zelt::Date today = zelt::calendar::startOfDay(context.now);
    const zelt::Date to = Fmt::chartDate(context.defaults.string(customToKey)).value_or(today);
    // Each missing day is replaced separately, and the first day counts back from the resolved
    // last day, not from today: a lone stored end of 2024-05-10 starts the period at 2023-05-10.
    zelt::Date from = Fmt::chartDate(context.defaults.string(customFromKey)).value_or(zelt::calendar::addingYears(to, -1));
    if (from > to) return {to, from};
    return {from, to};
}

std::string TimeRange::customText(const PeriodContext& context, std::string_view localeID) {
    const CustomDays period = customDays(context);
    const icu::Locale locale = localeID.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(localeID).c_str());
    // Within one year, only the last day shows the year; across years both do.
    const bool sameYear = zelt::calendar::localFields(period.from).year == zelt::calendar::localFields(period.to).year;
    return localeDay(period.from, !sameYear, locale) + " \u2013 " + localeDay(period.to, true, locale);
}

void TimeRange::setCustom(UserDefaults& defaults, zelt::Date from, zelt::Date to) {
    const zelt::Date earlier = zelt::calendar::startOfDay(std::min(from, to));
    const zelt::Date later = zelt::calendar::startOfDay(std::max(from, to));
    defaults.set(customFromKey, zelt::calendar::isoDay(earlier));
    defaults.set(customToKey, zelt::calendar::isoDay(later));
    // Written after both days, so whoever reacts to the stamp finds the new period in place. Being
    // random, it changes even when the same days are stored again.
    defaults.set(customStampKey, zelt::uuid::random());
}

}  // namespace zeltara
