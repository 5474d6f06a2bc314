#pragma once

#include <optional>
#include <string_view>

#include "ZeltCore/util/Calendar.hpp"
#include "ZeltCore/util/Clock.hpp"

namespace zeltara {

// The application's one "now": every screen that decides something by today asks it, so tests
// and pictures pin it (the "-now YYYY-MM-DD" launch argument) instead of drifting with the real
// date. A plain value; copies read the same source. Any thread.
class AppClock final {
public:
    // The machine's clock.
    AppClock();
    explicit AppClock(zelt::Clock source);

    // Stopped at local noon of `day`, "YYYY-MM-DD"; none when the text is not a real day.
    static std::optional<AppClock> pinnedTo(std::string_view day);

    zelt::Date now() const;
    // Local midnight at the start of today.
    zelt::Date today() const;
    // The source, for the core's operations that take a Clock.
    const zelt::Clock& source() const { return source_; }

private:
    zelt::Clock source_;
};

}  // namespace zeltara
