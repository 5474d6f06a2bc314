#pragma once

// The sheet through which the user brings medical e-mail from the mail programs' local stores
// into the "Mail" folder of the Medical folder: it lists the mailboxes, scans the chosen one,
// shows the messages for review, lets the user edit three rules and imports the ticked ones.
//
// Threads: the sheet and its state live on the main thread. Listing, scanning and saving the
// rules run on the thread pool with copies of what they need; only the newest scan's result is
// applied. Imports run through MailJobs, which finishes them when the sheet has closed and lets
// one run at a time.

#include <QDialog>

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "ZeltCore/mail/MailImportScan.hpp"
#include "ZeltCore/mail/MailPlaces.hpp"
#include "Zeltara/Background/NewestJob.hpp"
#include "Zeltara/MailImport/MailSheetState.hpp"

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace zeltara {
class AppModel;
class EmptyStateView;
}  // namespace zeltara

namespace zeltara::mailimport {

class MailboxPicker;
class ReviewSection;
class RulesPopover;

class MailImportSheet final : public QDialog {
    Q_OBJECT
public:
    // `places`: where the mail stores are looked for (the environment's when none).
    explicit MailImportSheet(AppModel& model, QWidget* parent = nullptr,
                             std::optional<zelt::MailImport::MailPlaces> places = std::nullopt);
    ~MailImportSheet() override;

    const MailSheetState& state() const { return s_; }

    // The operations of the sheet's buttons.
    void scan();
    void runImport();
    // "Save and Scan Again".
    void saveRulesAndScan();
    void select(const std::string& mailboxID);
    void showRules(bool shown);

    ReviewSection& review() const { return *review_; }
    RulesPopover& rulesEditor() const { return *rulesEditor_; }

signals:
    // The state changed (after every step; tests wait on it).
    void changed();

private:
    void load();
    void loaded(bool canRead, std::vector<zelt::MailImport::Mailbox> found, zelt::MailImport::State stored);
    void scanned(zelt::MailImport::ScanResult result);
    // Reads the mailbox again once an import has ended, so that what it saved shows as
    // imported; then shows its result or its failure.
    void rescanAfterImport(std::optional<zelt::MailImport::ExportResult> result, std::optional<std::string> failure);
    // Applies the launch arguments' picture hook ("mailImportStep") once the review is shown.
    void stepForPictures();
    void render();
    void renderContent();
    void showScanProgress(std::int64_t done, std::int64_t total);
    // The scanned mailbox's count in the picker, as the scan found it.
    void showMailboxCount(std::int64_t messages);

    QWidget* buildHeader();
    QWidget* buildMailboxRow();
    QWidget* buildBottomBar();

    AppModel& model_;
    zelt::MailImport::MailPlaces places_;
    MailSheetState s_;
    // The scan, or the scan after an import: a new one supersedes the one running.
    NewestJob scanJob_{this};
    bool steppedForPictures_ = false;

    QProgressBar* spinner_ = nullptr;
    QLabel* progress_ = nullptr;
    EmptyStateView* noAccess_ = nullptr;
    QWidget* mailboxRow_ = nullptr;
    MailboxPicker* picker_ = nullptr;
    QPushButton* scanButton_ = nullptr;
    QToolButton* rulesButton_ = nullptr;
    ReviewSection* review_ = nullptr;
    QWidget* filler_ = nullptr;
    QWidget* errorRow_ = nullptr;
    QLabel* errorText_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* showInbox_ = nullptr;
    QPushButton* import_ = nullptr;
    RulesPopover* rulesEditor_ = nullptr;
};

}  // namespace zeltara::mailimport
