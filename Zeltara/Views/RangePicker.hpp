#pragma once

// The period picker: a row of fixed periods and a button that opens a small editor for a
// custom period between two dates. It edits the host's period text (through a callback) and,
// when a custom period is applied, the shared custom dates in the user defaults. Main thread only.

#include <QWidget>
#include <functional>
#include <string>

#include "Zeltara/Measurements/TimeRange.hpp"

class QButtonGroup;
class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace zeltara {

class RangePicker final : public QWidget {
    Q_OBJECT
public:
    RangePicker(std::string raw, UserDefaults& defaults, std::function<zelt::Date()> now,
                std::function<void(const std::string&)> onRawChanged, QWidget* parent = nullptr);

    const std::string& raw() const { return raw_; }
    void setRaw(std::string raw);

    // The editor, as its button opens it: the dates reloaded from the stored custom period.
    void openEditor();
    bool editing() const;
    // "This year" (offset 0) and "Last year" (offset −1): 1 January to now or to 31 December.
    static TimeRange::CustomDays quickChoice(int offset, zelt::Date now);
    void chooseQuickly(int offset);
    void setEditedDates(zelt::Date from, zelt::Date to);
    void apply();        // "Show": stores the dates and switches to the custom period
    void showAllTime();  // "Show All Time"
    void cancel();
    QFrame* editor() const { return editor_; }
    QToolButton* customButton() const { return custom_; }

private:
    void refresh();
    void changeRaw(const std::string& raw);
    void editedDatesChanged();

    std::string raw_;
    UserDefaults& defaults_;
    std::function<zelt::Date()> now_;
    std::function<void(const std::string&)> onRawChanged_;
    QButtonGroup* segments_;
    QToolButton* custom_;
    QFrame* editor_;
    QDateEdit* from_;
    QDateEdit* to_;
    QLabel* swapNote_;
    QPushButton* showAll_;
};

}  // namespace zeltara
