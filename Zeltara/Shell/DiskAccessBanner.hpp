#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;

namespace zeltara {

class AppModel;

// The one-line strip above the screens that tells where the Full Disk Access grant stands and
// offers the next step. Absent (and taking no space) while the model has no notice.
class DiskAccessBanner final : public QFrame {
    Q_OBJECT
public:
    explicit DiskAccessBanner(AppModel& model, QWidget* parent = nullptr);

private:
    void update();

    AppModel& model_;
    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
};

}  // namespace zeltara
