#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Zeltara/Shared/Color.hpp"
#include "ZeltCore/util/Calendar.hpp"

namespace zeltara::timeline {

// The state of a preventive check-up's due date: "overdue" before today, "book now" up to
// three months ahead, "due" after that.
struct CheckupDue {
    enum class State { overdue, soon, notYet };

    State state = State::notYet;

    CheckupDue(const std::optional<std::string>& dueDate, zelt::Date now);

    std::string_view text() const;
    Color color() const;

    // The text with its first "yyyy-MM-dd" day in display form; later days stay as they are.
    static std::string readable(std::string_view text);
};

}  // namespace zeltara::timeline
