/*
 * Matches the stored flag exactly: an unset flag, or "High" with a capital, isn't flagged.
 */
#include "Zeltara/Measurements/ChartPoint.hpp"

namespace zeltara {

bool ChartPoint::isFlagged() const { return flag && (*flag == "high" || *flag == "low" || *flag == "abnormal"); }

}  // namespace zeltara
