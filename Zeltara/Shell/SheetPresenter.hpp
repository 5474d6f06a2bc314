#pragma once

#include <QObject>
#include <QPointer>

#include <string>
#include <string_view>
#include <vector>

#include "Zeltara/Shell/SheetRow.hpp"

class QDialog;
class QWidget;

namespace zeltara {

class AppModel;

// Presents each row's sheet over the window while the model asks for it, and closes it when
// the request ends. Closed by the user, a sheet ends its request (the row's `dismiss`); closed
// because its request ended or was replaced, it leaves the model as it is, so a sheet that
// hands over to another (the duplicates sheet to the merge sheet) keeps the new request. The
// rows' names become the model's `availableSheets`. However it closes, a sheet gives the keyboard
// focus back to where it was when the sheet opened. Main thread only.
class SheetPresenter final : public QObject {
    Q_OBJECT
public:
    SheetPresenter(AppModel& model, QWidget& window, std::vector<SheetRow> rows);

    // The open sheet of a row, or none.
    QDialog* sheet(std::string_view row) const;

private:
    struct Open {
        QPointer<QDialog> dialog;
        std::string id;
    };

    void update();
    void updateRow(std::size_t index);
    void finished(std::size_t index, QDialog* dialog);

    AppModel& model_;
    QWidget& window_;
    std::vector<SheetRow> rows_;
    std::vector<Open> open_;  // by row
    bool updating_ = false;
    bool again_ = false;
};

}  // namespace zeltara
