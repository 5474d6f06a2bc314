#pragma once

#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace zeltara {

class AppModel;
class RangePicker;
class StandardDefaults;

// The part of the main window's toolbar that follows the selected screen: the visit-summary
// button on the dashboard, the conversation controls on Ask, a period picker on Labs & Vitals
// and on Activity, and nothing on the other screens. Main thread only.
class ScreenToolbar final : public QWidget {
    Q_OBJECT
public:
    ScreenToolbar(AppModel& model, StandardDefaults& defaults, QWidget* parent = nullptr);

    // Rebuilds the row for the current selection (and after a change of what it shows).
    void rebuild();

private:
    void addVisitSummary();
    void addConversationControls();
    void addPeriodPicker(const char* key, const char* fallback);

    AppModel& model_;
    StandardDefaults& defaults_;
    QHBoxLayout* row_ = nullptr;
    QPointer<RangePicker> picker_;
    const char* pickerKey_ = "";
};

}  // namespace zeltara
