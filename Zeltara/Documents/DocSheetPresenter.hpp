#pragma once

#include <QObject>
#include <QPointer>

#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace zeltara {

class AppModel;

// Presents the merge sheet and the likely-duplicates sheet over a window while the model's
// document sheet asks for one, and clears the request when the user closes the sheet. A new
// request replaces the open sheet (the duplicates sheet hands a group to the merge sheet this
// way). Rename requests are left to the Documents screen. Main thread only.
//
// The "docSheet" launch argument asks for a sheet once the library is open, for pictures:
// "duplicates", "merge" (the first group of likely duplicates) or "merge:ID,ID,…".
class DocSheetPresenter final : public QObject {
    Q_OBJECT
public:
    DocSheetPresenter(AppModel& model, QWidget& window);

private:
    void present();
    void requestFromLaunchArgument();

    AppModel& model_;
    QWidget& window_;
    QPointer<QDialog> open_;
    std::string openID_;
    bool launchHandled_ = false;
};

}  // namespace zeltara
