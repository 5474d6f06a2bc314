#pragma once

// The dashboard's two top rows: the attention banner (none while nothing waits) and the four
// statistics tiles. Main thread only.

#include <QWidget>

#include "Zeltara/Dashboard/DashboardData.hpp"

namespace zeltara {
class AppModel;
}

namespace zeltara::dashboard {

// None while nothing waits.
QWidget* attentionBannerRow(AppModel& model);
QWidget* statisticsRow(AppModel& model, const DashboardData& data);

}  // namespace zeltara::dashboard
