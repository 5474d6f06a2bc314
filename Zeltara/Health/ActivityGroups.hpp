#pragma once

// The fixed grouping of the Apple Health type keys the Activity screen lists, and the display
// name of a key. A key is a `type` of the health tables, one of the importer's daily keys, or
// one of the screen keys "BloodPressure", "workouts", "ecg" and "events".

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/store/Row.hpp"

namespace zeltara::activity {

struct TypeGroup {
    std::string title;
    std::vector<std::string> keys;
};

const std::vector<std::string>& activityGroup();
const std::vector<std::string>& heartGroup();
// The five list groups in order.
const std::vector<TypeGroup>& groups();
// The keys of all groups, group after group.
const std::vector<std::string>& allTypes();

// The rows of `health_types` by their `type` (a null type is the empty key); the first row of a
// key wins.
using TypeInfo = std::map<std::string, zelt::Row, std::less<>>;
TypeInfo typeInfo(const std::vector<zelt::Row>& types);
// The row of a key; for "BloodPressure" the systolic member's row.
const zelt::Row* infoOf(const TypeInfo& info, std::string_view key);

// The four screen keys have fixed names; any other key its `name` column, else the name the
// importer's catalogue gives it (every listed key has one), else itself.
std::string displayName(std::string_view key, const TypeInfo& info);

inline constexpr std::string_view stepCount = "HKQuantityTypeIdentifierStepCount";
inline constexpr std::string_view systolic = "HKQuantityTypeIdentifierBloodPressureSystolic";
inline constexpr std::string_view diastolic = "HKQuantityTypeIdentifierBloodPressureDiastolic";

}  // namespace zeltara::activity
