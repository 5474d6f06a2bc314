#pragma once

#include <QPointer>
#include <QWidget>

#include <string_view>

class QHBoxLayout;

namespace zeltara {

class AppModel;
struct DefaultsKey;
class RangePicker;
class StandardDefaults;

// The part of the main window's toolbar that follows the selected screen: what the screen's
// row of the screen table asks for (the visit-summary button, the conversation controls, a
// period picker on the screen's stored period, or nothing). Main thread only.
class ScreenToolbar final : public QWidget {
    Q_OBJECT
public:
    ScreenToolbar(AppModel& model, StandardDefaults& defaults, QWidget* parent = nullptr);

    // Rebuilds the row for the current selection (and after a change of what it shows).
    void rebuild();

private:
    void addVisitSummary();
    void addConversationControls();
    void addPeriodPicker(const DefaultsKey& key);

    AppModel& model_;
    StandardDefaults& defaults_;
    QHBoxLayout* row_ = nullptr;
    QPointer<RangePicker> picker_;
    std::string_view pickerKey_;
};

}  // namespace zeltara
