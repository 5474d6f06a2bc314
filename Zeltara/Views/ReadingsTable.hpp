#pragma once

// The table under a measurement's trend chart: a header with the count line and two CSV
// buttons, the rows (or an empty state), and an optional note. It shares the selected date
// with the chart. Main thread only.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "Zeltara/Views/DateBinding.hpp"
#include "Zeltara/Views/ReadingsCsv.hpp"

class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace zeltara {

class ReadingRows;
class ReadingsTableModel;
class UserDefaults;

struct ReadingsTableInputs {
    std::vector<Reading> readings;
    bool daily = false;
    QString valueTitle = QStringLiteral("Value");
    QString name;
    QString period;
    std::optional<QString> note;
    bool totals = false;
    // Rows formatted on demand, for a source too large to make every row up front; when set,
    // `readings` is not read.
    std::shared_ptr<const ReadingRows> rows;
};

struct ReadingsTableActions {
    std::function<void()> onShowAll;
    // Opens a document at a page (none: its first).
    std::function<void(const std::string& docID, std::optional<std::int64_t> page)> openLink;
    // Whether the table stands on the screen in front (true outside the screen host).
    std::function<bool()> onSelectedScreen;
};

class ReadingsTable final : public QWidget {
    Q_OBJECT
public:
    ReadingsTable(ReadingsTableInputs inputs, const UserDefaults& defaults, DateBinding* selectedDate,
                  ReadingsTableActions actions, QWidget* parent = nullptr);

    void setInputs(ReadingsTableInputs inputs);

    void copyCSV();
    void exportCSV();
    // Writes the sorted rows to `path` and reports it in the header.
    void saveCSV(const QString& path);
    std::optional<QString> message() const { return message_; }
    std::optional<std::int64_t> selection() const { return selection_; }
    QTableView* table() const { return table_; }
    ReadingsTableModel* model() const { return model_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void selectionChanged();
    void selectedDateChanged();
    void openFirstLink(const Reading& reading);
    void contextMenu(const QPoint& position);
    void cellClicked(const QModelIndex& index);
    void runExportHook();
    std::string sortedCSV() const;

    ReadingsTableInputs inputs_;
    std::shared_ptr<const ReadingRows> rows_;
    const UserDefaults& defaults_;
    QPointer<DateBinding> selectedDate_;
    ReadingsTableActions actions_;
    std::vector<readings::SortKey> sortOrder_{{readings::Column::date, false}};
    std::optional<std::int64_t> selection_;
    std::optional<QString> message_;
    bool shownOnce_ = false;

    QLabel* title_;
    QLabel* subtitle_;
    QLabel* messageLabel_;
    QPushButton* copy_;
    QPushButton* export_;
    QTableView* table_;
    ReadingsTableModel* model_;
    QWidget* empty_;
    QPushButton* showAll_;
    QLabel* note_;
};

}  // namespace zeltara
