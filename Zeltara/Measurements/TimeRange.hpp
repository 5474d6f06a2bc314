#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Shared/UserDefaults.hpp"

namespace zeltara {

// What a period needs to answer for itself: the shared store of the custom period and the
// current instant.
struct PeriodContext {
    const UserDefaults& defaults;
    zelt::Date now;
};

// The stretch of time a chart, card or dated list shows. The custom period's days live in
// the user defaults, shared by every screen.
class TimeRange final {
public:
    enum Case { m1, m3, y1, y3, y5, y10, all, custom };

    static constexpr std::string_view customFromKey = keys::customRangeFrom.name;
    static constexpr std::string_view customToKey = keys::customRangeTo.name;
    static constexpr std::string_view customStampKey = keys::customRangeStamp.name;

    struct CustomDays {
        zelt::Date from;
        zelt::Date to;
        bool operator==(const CustomDays&) const = default;
    };

    constexpr TimeRange(Case value) : value_(value) {}
    // The case whose raw value is exactly `raw`; none otherwise.
    static std::optional<TimeRange> fromRawValue(std::string_view raw);

    static const std::vector<TimeRange>& allCases();
    // Every case but custom, in the order the shorter/longer commands step through.
    static const std::vector<TimeRange>& presets();

    Case value() const { return value_; }
    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }
    std::string_view title() const;

    std::optional<long long> days(const PeriodContext& context) const;
    zelt::CalendarComponent bucket(const PeriodContext& context) const;
    std::string phrase(const PeriodContext& context, std::string_view localeID = {}) const;
    std::optional<zelt::Date> start(const PeriodContext& context) const;
    std::optional<std::string> endISO(const PeriodContext& context) const;

    // The stored custom period, from never after to; a year up to today when nothing is stored.
    static CustomDays customDays(const PeriodContext& context);
    // The custom period as display text in the given ICU locale (the default locale when empty).
    static std::string customText(const PeriodContext& context, std::string_view localeID = {});
    // Stores a custom period (either order) and a fresh change stamp.
    static void setCustom(UserDefaults& defaults, zelt::Date from, zelt::Date to);

    bool operator==(const TimeRange&) const = default;

private:
    Case value_;
};

}  // namespace zeltara
