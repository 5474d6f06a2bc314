#pragma once

// One pinned measurement on the dashboard: its name, latest value with unit, flag and change,
// and a compact chart of the dashboard's period. The header and any point open it on Labs &
// Vitals. Main thread only.

#include <memory>

#include "Zeltara/Measurements/MetricData.hpp"
#include "Zeltara/Measurements/TimeRange.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"

namespace zeltara {
class AppModel;
}

namespace zeltara::dashboard {

class MetricCard final : public RoundedPanel {
public:
    MetricCard(AppModel& model, std::shared_ptr<const MetricData> data, TimeRange range, QWidget* parent = nullptr);

    const MetricData& data() const { return *data_; }

private:
    AppModel& model_;
    std::shared_ptr<const MetricData> data_;
};

}  // namespace zeltara::dashboard
