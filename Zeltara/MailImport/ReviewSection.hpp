#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QTableView;
class QVBoxLayout;

namespace zeltara {
class EmptyStateView;
class FlowLayout;
}  // namespace zeltara

namespace zeltara::mailimport {

class CandidateTableModel;
class LeftOutDisclosure;
struct MailSheetState;

// The part of the mail import sheet that shows what a scan found and what an import did: the
// counts, the import's outcome, the table of messages to tick and the messages left out. It
// changes nothing itself: the ticks and the disclosure go to the sheet through the callbacks.
// Main thread only.
class ReviewSection final : public QWidget {
    Q_OBJECT
public:
    explicit ReviewSection(QWidget* parent = nullptr);

    // The messages or the import's result changed.
    void showContent(const MailSheetState& state);
    // The ticks, the phase or the disclosure changed.
    void showTicks(const MailSheetState& state);

    std::function<void(const std::string& id, bool on)> onTick;
    std::function<void()> onAll;
    std::function<void()> onNone;
    std::function<void(bool expanded)> onLeftOutToggled;

    QTableView* table() const { return table_; }
    CandidateTableModel* tableModel() const { return model_; }
    LeftOutDisclosure* leftOut() const { return leftOut_; }

private:
    void showResult(const MailSheetState& state);

    FlowLayout* chips_;
    QWidget* resultBox_;
    QVBoxLayout* resultLines_;
    QWidget* tickRow_;
    QTableView* table_;
    CandidateTableModel* model_;
    EmptyStateView* empty_;
    LeftOutDisclosure* leftOut_;
};

}  // namespace zeltara::mailimport
