#include "ZeltCore/health/Result.hpp"

#include <cmath>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zelt::health {

std::string Result::description() const {
    if (alreadyImported) return "This export (" + exportDate + ") was already imported.";
    const auto whole = [](double value) {
        return std::isfinite(value) ? numbers::integer(static_cast<std::int64_t>(std::trunc(value))) : std::string("0");
    };
    return "Apple Health " + mode + " import of export " + exportDate + ": " + text::counted(recordsSeen, "record") +
           " read, " + text::counted(samplesAdded, "new sample") + ", " + text::counted(daysUpdated, "day×type aggregate") +
           " updated, " + text::counted(workoutsAdded, "workout") + ", " + text::counted(ecgAdded, "ECG") + " (" +
           whole(seconds) + "s)";
}

}  // namespace zelt::health
