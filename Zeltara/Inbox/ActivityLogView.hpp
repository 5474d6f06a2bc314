#pragma once

#include <QPlainTextEdit>

namespace zeltara {

class AppModel;

// The activity log, oldest line first, selectable for copying; it follows the newest line
// whenever the number of lines changes. Main thread only.
class ActivityLogView final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ActivityLogView(AppModel& model, QWidget* parent = nullptr);

private:
    void showLog();

    AppModel& model_;
    bool shown_ = false;
    std::size_t shownCount_ = 0;
};

}  // namespace zeltara
