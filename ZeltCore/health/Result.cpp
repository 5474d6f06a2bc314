#include "ZeltCore/health/Result.hpp"

#include <cmath>

#include "ZeltCore/util/Numbers.hpp"

namespace zelt::health {

std::string Result::description() const {
    if (alreadyImported) return "This export (" + exportDate + ") was already imported.";
    const auto whole = [](double value) {
        return std::isfinite(value) ? numbers::integer(static_cast<std::int64_t>(std::trunc(value))) : std::string("0");
    };
    return "Apple Health " + mode + " import of export " + exportDate + ": " + numbers::integer(recordsSeen) +
           " records read, " + numbers::integer(samplesAdded) + " new samples, " + numbers::integer(daysUpdated) +
           " day×type aggregates updated, " + numbers::integer(workoutsAdded) + " workouts, " +
           numbers::integer(ecgAdded) + " ECGs (" + whole(seconds) + "s)";
}

}  // namespace zelt::health
