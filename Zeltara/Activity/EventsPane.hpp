#pragma once

// The heart notifications of the period, newest first, with counts in the header. Main thread only.

#include <QScrollArea>

#include <vector>

#include "ZeltCore/store/Row.hpp"
#include "Zeltara/Measurements/TimeRange.hpp"

namespace zeltara::activity {

class EventsPane final : public QScrollArea {
    Q_OBJECT
public:
    EventsPane(const std::vector<zelt::Row>& events, TimeRange period, const PeriodContext& context,
               QWidget* parent = nullptr);
};

}  // namespace zeltara::activity
