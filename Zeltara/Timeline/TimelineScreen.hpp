#pragma once

// The timeline screen: the filter bar (filter text, upcoming only, the count, the category
// chips), then every dated entry of the library under pinned year headers, newest first, with
// a rail of years at the right edge for jumping. It loads through the load helper whenever the
// library changes (the newest load wins, so a late one never overwrites a newer one); the
// filters work on the loaded entries alone and query nothing. Main thread only.

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Timeline/TimelineFilters.hpp"
#include "Zeltara/Model/ScreenLoadFwd.hpp"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zeltara {

class AppModel;
class SearchField;
class SectionedList;

namespace timeline {

class CategoryChip;
class TimelineRowPainter;

class TimelineScreen final : public QWidget {
    Q_OBJECT
public:
    explicit TimelineScreen(AppModel& model, QWidget* parent = nullptr);
    ~TimelineScreen() override;

    // What tests read and drive.
    const TimelineEntries& entries() const { return entries_; }
    bool hasLoaded() const { return loaded_; }
    CategoryChoice choice() const;
    TimelineFilter filter() const;
    const std::vector<YearGroup>& groups() const;
    void setSearch(const std::string& text);
    void toggleCategory(TimelineCategory category);
    void setUpcomingOnly(bool on);
    // A click on the rail: the year's header to the top, the first year to the very top.
    void jumpTo(const std::string& year);
    // The row's main action, a click on its calendar button, on its extra chip.
    void openEntry(const TimelineItem& item);
    void addToCalendar(const TimelineItem& item);
    void openExtra(const TimelineExtra& extra);

    ScreenLoad<TimelineEntries>* load() const { return load_; }
    SearchField* field() const { return field_; }
    SectionedList* list() const { return list_; }
    QLabel* countLabel() const { return count_; }
    QWidget* rail() const { return railHost_; }
    const std::vector<CategoryChip*>& chips() const { return chips_; }
    QPushButton* upcomingButton() const { return upcoming_; }

private:
    QWidget* buildBar();
    QWidget* buildBody();
    void loaded(TimelineEntries entries);
    void refresh(bool relayout = false);
    // A filter changed: the entries it leaves are shown from the top.
    void refilter();
    void rebuildRail(const std::vector<YearGroup>& groups);
    void rowClicked(const std::string& id, QPoint position);

    AppModel& model_;
    TimelineEntries entries_;
    bool loaded_ = false;
    std::string search_;
    ScreenLoad<TimelineEntries>* load_ = nullptr;
    SearchField* field_ = nullptr;
    QPushButton* upcoming_ = nullptr;
    QLabel* count_ = nullptr;
    std::vector<CategoryChip*> chips_;
    TimelineRowPainter* painter_ = nullptr;  // owned by the list
    SectionedList* list_ = nullptr;
    QWidget* railHost_ = nullptr;  // the vertical divider and the rail, shown from two years
    QScrollArea* rail_ = nullptr;
    std::vector<std::string> railYears_;
};

}  // namespace timeline
}  // namespace zeltara
