#include "ZeltCore/health/Result.hpp"

#include <cmath>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zelt::health {

std::string Result::description() const {
    return description(
        {[](std::int64_t count) { return numbers::integer(count); }, [](const std::string& date) { return date; }});
}

std::string Result::description(const Writing& writing) const {
    const std::string date = writing.date(exportDate);
    if (alreadyImported) return "This export (" + date + ") was already imported.";
    const auto counted = [&](std::int64_t count, std::string_view noun) {
        return text::counted(writing.count(count), count, noun);
    };
    const double wholeSeconds = std::isfinite(seconds) ? std::trunc(seconds) : 0;
    // A full import keeps the recordings it finds stored: "0 ECGs" alone would read as lost.
    const std::string ecgs = ecgKept > 0
                                 ? counted(ecgAdded, "new ECG") + ", " + writing.count(ecgKept) + " already stored"
                                 : counted(ecgAdded, "ECG");
    // A full import over stored samples replaces them: what it stored is not new as such.
    const std::string samples =
        samplesReplaced > 0
            ? counted(samplesAdded, "sample") + " stored in place of " + writing.count(samplesReplaced)
            : counted(samplesAdded, "new sample");
    return "Apple Health " + mode + " import of export " + date + ": " + counted(recordsSeen, "record") + " read, " +
           samples + ", " + counted(daysUpdated, "day×type aggregate") + " updated, " +
           counted(workoutsAdded, "workout") + ", " + ecgs + " (" +
           writing.count(static_cast<std::int64_t>(wholeSeconds)) + "s)";
}

}  // namespace zelt::health
