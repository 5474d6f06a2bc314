#pragma once

// The medication timeline tab: every medication of the records as one row on a shared time
// axis over the chosen period, with a filter, a period picker, a legend and a line that
// describes the row under the pointer. It reads the snapshot's medication list and recomputes
// on every change of it, of the period or of the filter; nothing is read from the library.
// Main thread only.

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZeltCore/clinical/Medication.hpp"

#include "Zeltara/Clinical/TimelineAxis.hpp"

class QLabel;
class QStackedWidget;

namespace zeltara {
class AppModel;
class EmptyStateView;
class RangePicker;
class SearchField;
}  // namespace zeltara

namespace zeltara::clinical {

class TimelineAxisStrip;
class TimelineRowsView;

class MedicationTimeline final : public QWidget {
    Q_OBJECT
public:
    using OnSelect = std::function<void(const std::string& id)>;
    MedicationTimeline(AppModel& model, int nameWidth, OnSelect onSelect, QWidget* parent = nullptr);

    void setFilter(const std::string& filter);
    void setRange(const std::string& raw);
    // Tests and pictures reach the parts through these.
    TimelineRowsView* rows() const { return rows_; }
    QLabel* caption() const { return caption_; }
    QLabel* line() const { return line_; }
    TimelineAxisStrip* axis() const { return axis_; }
    EmptyStateView* placeholder() const { return placeholder_; }
    bool showsPlaceholder() const;
    const TimelineDomain& domain() const { return domain_; }

private:
    void recompute();
    void showLine();

    AppModel& model_;
    OnSelect onSelect_;
    // The list the rows point into, kept until the next one is shown.
    std::shared_ptr<const std::vector<zelt::Clinical::Medication>> medications_;
    std::string filter_;
    TimelineDomain domain_;
    SearchField* search_;
    QLabel* caption_;
    RangePicker* picker_;
    QStackedWidget* stack_;
    EmptyStateView* placeholder_;
    TimelineAxisStrip* axis_;
    TimelineRowsView* rows_;
    QLabel* line_;
};

}  // namespace zeltara::clinical
