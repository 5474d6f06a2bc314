/*
 * Stores the date before emitting, so slots reading value() get the new one.
 */
#include "Zeltara/Views/DateBinding.hpp"

namespace zeltara {

void DateBinding::setValue(std::optional<zelt::Date> value) {
    if (value == value_) return;
    value_ = value;
    emit changed();
}

}  // namespace zeltara
