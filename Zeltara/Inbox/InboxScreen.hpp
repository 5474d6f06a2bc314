#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QFrame;

namespace zeltara {

class AppModel;
class InboxQueueTable;

// The Inbox & Processing screen: the control row (scan, process or stop, mail, data quality, the
// model in use), the Apple Health banner, the folders the scan could not list, the queue of
// documents that need attention and the activity log. It changes nothing itself: every control calls the model (or, for "Ignore", the
// open library) and every part redraws when the model's state changes. Main thread only.
class InboxScreen final : public QWidget {
    Q_OBJECT
public:
    explicit InboxScreen(AppModel& model, QWidget* parent = nullptr);

private:
    QWidget* buildControlRow();
    QFrame* buildHealthBanner();
    // Where the log file is, which keeps what the libraries said, and a button that shows it.
    QWidget* buildLogFileRow(QWidget* parent);
    // Why the last run stopped early (a refused key, a used-up quota), while it holds.
    QFrame* buildRefusalBanner();
    void showRefusal();
    // The folders the last scan could not list, whose files the queue leaves out.
    QFrame* buildUnlistedBanner();
    void showUnlisted();
    void showControls();
    void showSheetControls();
    void showHealthBanner();
    void showExplanation();
    // The "processPending" launch argument: one run once the library is open, for pictures.
    void processIfAsked();

    AppModel& model_;
    QPushButton* scan_ = nullptr;
    QPushButton* process_ = nullptr;
    QPushButton* stop_ = nullptr;
    QLabel* modelName_ = nullptr;
    QWidget* missingKey_ = nullptr;
    QLabel* missingKeyText_ = nullptr;
    QPushButton* mail_ = nullptr;
    QFrame* banner_ = nullptr;
    QLabel* bannerText_ = nullptr;
    QWidget* bannerProgress_ = nullptr;
    QLabel* bannerStatus_ = nullptr;
    QPushButton* bannerImport_ = nullptr;
    QFrame* refusal_ = nullptr;
    QLabel* refusalText_ = nullptr;
    QFrame* unlisted_ = nullptr;
    QLabel* unlistedText_ = nullptr;
    QLabel* explanation_ = nullptr;
    InboxQueueTable* queue_ = nullptr;
};

}  // namespace zeltara
