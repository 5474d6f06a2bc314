#pragma once

// The contents of the dashboard's cards, built from what the model and the last load hold.
// Each click goes through the model's navigation. Main thread only.

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Dashboard/ActivityAverages.hpp"
#include "Zeltara/Dashboard/UpcomingEntry.hpp"
#include "Zeltara/Measurements/Analyte.hpp"
#include "Zeltara/Views/Look.hpp"

namespace zeltara {
class AppModel;
}

namespace zeltara::dashboard {

// Hands one event (title, day, notes) to the calendar program: nothing when it was handed
// over, else the message to show.
using CalendarHandOff =
    std::function<std::optional<std::string>(const std::string& title, const std::string& day, const std::string& notes)>;

// The appointments, each with a calendar button when it has a full day; a message of the
// hand-off becomes the model's alert.
QWidget* upcomingContent(AppModel& model, const std::vector<UpcomingEntry>& upcoming, const CalendarHandOff& handOff);
QWidget* recentContent(AppModel& model);
QWidget* imagingContent(AppModel& model);
QWidget* flaggedContent(AppModel& model, const std::vector<Analyte>& flagged);
QWidget* activityContent(AppModel& model, const std::vector<ActivityRecord>& activity);
QWidget* conditionsContent(AppModel& model, bool loaded);
QWidget* medicationsContent(AppModel& model, bool loaded);

// A date in a column of fixed width with equal-width digits.
QWidget* dateColumn(const std::optional<std::string>& date, int width, Qt::Alignment alignment, TextStyle style,
                    QWidget* parent);

}  // namespace zeltara::dashboard
