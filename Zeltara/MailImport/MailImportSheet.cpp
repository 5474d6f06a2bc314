/*
 * Runs the import dialog: it looks for mailboxes, scans the chosen one, lets the user tick
 * messages, imports them and scans again to show what is left. The state s_ decides what is
 * visible; handlers change s_ and then call render(), which sets the widgets from it, while
 * renderContent() is added where the listed messages may have changed. Slow work runs off the main
 * thread on copies of what it needs, and its result comes back to a method or callback here that
 * updates s_.
 */
#include "Zeltara/MailImport/MailImportSheet.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/mail/MailImportRun.hpp"
#include "ZeltCore/mail/MailImportScan.hpp"
#include "ZeltCore/mail/MailImportStore.hpp"
#include "Zeltara/MailImport/MailJobs.hpp"
#include "Zeltara/MailImport/MailboxPicker.hpp"
#include "Zeltara/MailImport/MailSheetTexts.hpp"
#include "Zeltara/MailImport/ReviewSection.hpp"
#include "Zeltara/MailImport/RulesPopover.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"

namespace zeltara::mailimport {
namespace {

namespace MailImport = zelt::MailImport;

// What the load reads off the main thread.
struct Loaded {
    bool canRead = false;
    // Stays empty when canRead is false; the stored state is loaded in both cases.
    std::vector<MailImport::Mailbox> mailboxes;
    MailImport::State state;
};

const char* const noStoreText =
    "Zelt reads the mail that Thunderbird, Evolution, KMail and mutt keep in your home folder, and found none it can "
    "read. Start Zelt with Zelt_MAIL_ROOT naming a mail folder, then open this window again.";
const char* const noLibraryText = "Open a Medical folder first, then open this window again.";

}  // namespace

MailImportSheet::MailImportSheet(AppModel& model, QWidget* parent, std::optional<MailImport::MailPlaces> places)
    : QDialog(parent), model_(model), places_(places ? std::move(*places) : MailImport::MailPlaces::fromEnvironment()) {
    setObjectName(QStringLiteral("mailImportSheet"));
    setWindowTitle(QStringLiteral("Import from Mail"));
    setFixedSize(900, 640);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    column->addWidget(buildHeader());
    column->addWidget(styledLabel(
        QStringLiteral("Medical e-mail from your mail program is saved as dated text files (with its real attachments) "
                       "in \u201CMail\u201D inside your Medical folder, then read like any other document. Messages "
                       "are sorted on this computer with keyword and sender rules \u2014 no AI \u2014 and nothing in "
                       "your mail program is changed. Legal or financial mail, and mail that seems to be about "
                       "someone else, is never imported."),
        {.text = TextStyle::callout, .color = SystemColor::secondaryText, .wrap = true}, this));

    noAccess_ = new EmptyStateView("lock", QStringLiteral("Zelt can't read your mail program's files"),
                                   QString::fromUtf8(noStoreText), nullptr, this);
    noAccess_->setObjectName(QStringLiteral("noMailAccess"));
    column->addWidget(noAccess_);
    column->addWidget(buildMailboxRow());

    review_ = new ReviewSection(this);
    // A tick goes into s_ first and reaches the screen through render(), so the table and the
    // count on the import button come from the same set.
    review_->onTick = [this](const std::string& id, bool on) {
        s_.tick(id, on);
        render();
    };
    review_->onAll = [this] {
        s_.tickAll();
        render();
    };
    review_->onNone = [this] {
        s_.tickNone();
        render();
    };
    review_->onLeftOutToggled = [this](bool expanded) {
        s_.showLeftOut = expanded;
        render();
    };
    column->addWidget(review_, 1);
    // Stands in for the review while that is hidden. Both have stretch 1 and render() shows
    // exactly one of them, so the bottom bar keeps its place.
    filler_ = new QWidget(this);
    filler_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    column->addWidget(filler_, 1);

    errorRow_ = new QWidget(this);
    auto* errorLine = new QHBoxLayout(errorRow_);
    errorLine->setContentsMargins(0, 0, 0, 0);
    errorLine->setSpacing(6);
    auto* errorIcon = new QLabel(errorRow_);
    errorIcon->setPixmap(symbols::tinted("exclamationmark.triangle", QFontMetrics(look::font(TextStyle::callout)).height(),
                                         look::color(SystemColor::red)));
    errorLine->addWidget(errorIcon, 0, Qt::AlignTop);
    errorText_ = styledLabel(QString(), {.text = TextStyle::callout, .color = SystemColor::red, .wrap = true}, errorRow_);
    errorText_->setObjectName(QStringLiteral("mailImportError"));
    errorLine->addWidget(errorText_, 1);
    column->addWidget(errorRow_);
    column->addWidget(divider(this, SystemColor::separator, 1));
    column->addWidget(buildBottomBar());

    rulesEditor_ = new RulesPopover(*this);
    rulesEditor_->onSave = [this] { saveRulesAndScan(); };
    // The texts are kept even when the user closes without saving, so they are there when the
    // popover opens again; they become rules only in saveRulesAndScan(). The flag is still set
    // here only if the popover was closed by something other than showRules(false), which clears
    // it before hiding.
    rulesEditor_->onClosed = [this] {
        const RulesPopover::Texts texts = rulesEditor_->texts();
        s_.ruleWords = texts.words;
        s_.ruleSubjects = texts.subjects;
        s_.ruleSenders = texts.senders;
        if (s_.showRules) {
            s_.showRules = false;
            render();
        }
    };

    // An import can start or end outside this sheet's own steps, and the import button is disabled
    // while another one runs.
    connect(&MailJobs::of(model_), &MailJobs::importingChanged, this, [this] { render(); });
    // render() touches the widgets made above, so it can't run before they all exist.
    render();
    if (model_.isOpening()) {
        // Asked for at start: the library is not open yet.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = model_.isOpening.onChange(this, [this, connection] {
            if (model_.isOpening()) return;
            // Dropped after the first time, so that a later opening doesn't load again over the
            // user's work. The connection sits in a shared pointer because the lambda that needs
            // it is made before connect returns it.
            QObject::disconnect(*connection);
            load();
        });
    } else {
        load();
    }
}

// A scan's result has no use once the sheet is gone (its job stops it); an import goes on
// (MailJobs).
MailImportSheet::~MailImportSheet() = default;

QWidget* MailImportSheet::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* icon = new QLabel(header);
    const QFont titleFont = look::font(TextStyle::title2);
    icon->setPixmap(symbols::tinted("envelope", QFontMetrics(titleFont).height(), look::color(SystemColor::accent)));
    row->addWidget(icon);
    row->addWidget(styledLabel(QStringLiteral("Import from Mail"), {.text = TextStyle::title2, .weight = QFont::DemiBold},
                               header));
    row->addStretch();
    spinner_ = new QProgressBar(header);
    // An empty range makes the bar show activity without an amount; showScanProgress() sets a real
    // range once a total is known.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(60, 8);
    row->addWidget(spinner_);
    progress_ = styledLabel(QString(), TextStyle::callout, SystemColor::secondaryText, header);
    progress_->setObjectName(QStringLiteral("mailImportProgress"));
    row->addWidget(progress_);
    return header;
}

QWidget* MailImportSheet::buildMailboxRow() {
    mailboxRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(mailboxRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("Mailbox"), mailboxRow_));
    picker_ = new MailboxPicker(mailboxRow_);
    picker_->setObjectName(QStringLiteral("mailboxPicker"));
    picker_->setMaximumWidth(420);
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Filling the picker and render() both block this signal, so it stands for a choice by the
    // user. The index is -1 when nothing is selected.
    connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) select(picker_->itemData(index).toString().toStdString());
    });
    row->addWidget(picker_);
    scanButton_ = new QPushButton(mailboxRow_);
    scanButton_->setObjectName(QStringLiteral("scanMailbox"));
    // Push buttons in a QDialog are auto-default, so Enter could press this one; it is turned off
    // here and on the other buttons so that Enter belongs to the import button.
    scanButton_->setAutoDefault(false);
    connect(scanButton_, &QPushButton::clicked, this, [this] { scan(); });
    row->addWidget(scanButton_);
    row->addStretch();
    rulesButton_ = new QToolButton(mailboxRow_);
    rulesButton_->setObjectName(QStringLiteral("rulesButton"));
    rulesButton_->setText(QStringLiteral("Your rules"));
    rulesButton_->setIcon(symbols::icon("line.3.horizontal.decrease.circle"));
    rulesButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    rulesButton_->setToolTip(QStringLiteral("Subjects, senders and names that are never imported"));
    connect(rulesButton_, &QToolButton::clicked, this, [this] { showRules(!s_.showRules); });
    row->addWidget(rulesButton_);
    return mailboxRow_;
}

QWidget* MailImportSheet::buildBottomBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    cancel_ = new QPushButton(bar);
    cancel_->setObjectName(QStringLiteral("cancelMailImport"));
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel_);
    showInbox_ = new QPushButton(QStringLiteral("Show Inbox"), bar);
    showInbox_->setObjectName(QStringLiteral("showInbox"));
    showInbox_->setAutoDefault(false);
    buttons::makeProminent(*showInbox_);
    // The selection changes before the dialog closes, so the main window already has the new page
    // chosen when accept() returns control to it.
    connect(showInbox_, &QPushButton::clicked, this, [this] {
        model_.selection = SidebarItem::processing;
        accept();
    });
    row->addWidget(showInbox_);
    import_ = new QPushButton(bar);
    import_->setObjectName(QStringLiteral("importMessages"));
    import_->setDefault(true);
    buttons::makeProminent(*import_);
    connect(import_, &QPushButton::clicked, this, [this] { runImport(); });
    row->addWidget(import_);
    return bar;
}

// Needs an open library, because the stored state is read from its folder. Without one the sheet
// stops here, and render() explains it with noLibraryText.
void MailImportSheet::load() {
    if (!model_.library()) {
        s_.noLibrary();
        render();
        return;
    }
    s_.progress = "Looking for mailboxes\u2026";
    render();
    // The lambda gets copies of the places and paths, so the worker touches neither the sheet nor
    // the model.
    runInBackground(
        this,
        [places = places_, paths = model_.library()->paths()] {
            Loaded loaded;
            loaded.canRead = MailImport::canReadMail(places);
            if (loaded.canRead) loaded.mailboxes = MailImport::mailboxes(places);
            loaded.state = MailImport::State::load(paths);
            return loaded;
        },
        [this](Loaded result) { loaded(result.canRead, std::move(result.mailboxes), std::move(result.state)); });
}

void MailImportSheet::loaded(bool canRead, std::vector<MailImport::Mailbox> found, MailImport::State stored) {
    // The state takes over the results together with the mailbox setting from the defaults, and
    // answers whether a scan should start straight away.
    const bool scanNow = s_.loaded(canRead, std::move(found), std::move(stored),
                                   model_.defaults().string(keys::mailImport.name));
    {
        // Clearing the picker and adding the first entry both change its current index, which
        // would call select() for a mailbox nobody chose. render() sets the right entry
        // afterwards.
        const QSignalBlocker quiet(picker_);
        picker_->clear();
        for (const MailImport::Mailbox& box : s_.mailboxes) {
            const std::filesystem::path home = zelt::LibraryPaths::home();
            picker_->addMailbox(qt(pickerEntry(box, home)), qt(box.id()), qt(mailStore(box, home)),
                                plainToolTip(qt(pickerToolTip(box))));
        }
    }
    render();
    if (scanNow) scan();
}

void MailImportSheet::select(const std::string& mailboxID) {
    // A running scan or import keeps its mailbox, and choosing the same one again keeps the
    // messages and ticks already there.
    if (mailboxID == s_.mailboxID || s_.busy()) return;
    s_.select(mailboxID);
    renderContent();
    render();
}

void MailImportSheet::scan() {
    // The library is tested first, so startScan() isn't called without one. The code below
    // dereferences s_.mailbox(), so a true answer from startScan() must mean that a mailbox is
    // chosen.
    if (!model_.library() || !s_.startScan()) return;
    spinner_->setRange(0, 0);
    render();
    // The job works on copies of the mailbox and the state, so rules edited during the scan don't
    // affect it. The sheet is held by a QPointer because a progress step may arrive after it is
    // gone.
    scanJob_.run(
        [self = QPointer<MailImportSheet>(this), mailbox = *s_.mailbox(), paths = model_.library()->paths(),
         state = s_.state](std::stop_token stop) {
            // The progress of a superseded scan is dropped with its result.
            zelt::Progress progress = [self, stop](const zelt::ProgressStep& step) {
                onMainThread(self, [stop, step](MailImportSheet& sheet) {
                    // Tested on the main thread when the step arrives, so a step sent before the
                    // stop but delivered after it is dropped too.
                    if (!stop.stop_requested()) sheet.showScanProgress(step.done, step.total);
                });
            };
            MailImport::ScanResult result = MailImport::scan(mailbox, paths.root() / "Mail", state, progress, stop);
            MailImport::recordRecognised(paths, result.recognised);
            return result;
        },
        [this](MailImport::ScanResult result) { scanned(std::move(result)); });
}

void MailImportSheet::scanned(MailImport::ScanResult result) {
    // A result counts only while the sheet still waits for a scan; in any other phase it would
    // overwrite what is on screen.
    if (s_.phase != Phase::scanning) return;
    // What the scan recorded in the stored state, so the next scan need not record it again.
    s_.state.imported.merge(result.recognised);
    s_.scanned(std::move(result.messages));
    renderContent();
    render();
    // Comes after the rendering, since it may open the rules or start an import from the messages
    // just shown.
    stepForPictures();
}

void MailImportSheet::showScanProgress(std::int64_t done, std::int64_t total) {
    // A total of 0 would set the range to 0 to 0, which is the activity display again. With a
    // total of 200 and 50 done, the bar runs from 0 to 200 and stands at 50.
    if (s_.phase != Phase::scanning || total <= 0) return;
    if (done == total) showMailboxCount(total);  // the scan's last report counts what it read
    spinner_->setRange(0, static_cast<int>(std::min<std::int64_t>(total, 1'000'000'000)));
    spinner_->setValue(static_cast<int>(std::min(done, total)));
}

void MailImportSheet::showMailboxCount(std::int64_t messages) {
    // Mail that arrived since the sheet opened (a "Scan Again" later) shows in the picker's count.
    for (MailImport::Mailbox& box : s_.mailboxes) {
        if (box.id() != s_.mailboxID || box.messageCount == messages) continue;
        box.messageCount = messages;
        // The entry is found by the mailbox id it carries, and just its text is replaced, so the
        // selection stays and select() isn't called.
        const int index = picker_->findData(qt(box.id()));
        if (index >= 0) picker_->setItemText(index, qt(pickerEntry(box, zelt::LibraryPaths::home())));
    }
}

// Imports the ticked messages unless the library is closed, another import runs or nothing is
// ticked. The sheet then stays in the importing phase until the outcome arrives and
// rescanAfterImport() has read the mailbox again.
void MailImportSheet::runImport() {
    MailJobs& jobs = MailJobs::of(model_);
    if (!model_.library() || jobs.importing() || s_.chosen.empty()) return;
    std::vector<MailImport::Message> messages = s_.toImport();
    if (!s_.startImport()) return;
    spinner_->setRange(0, 0);
    // The mailbox the messages were scanned from, which is what they belong to, rather than
    // whatever the picker shows.
    const MailImport::Mailbox mailbox = *s_.scannedMailbox;
    render();
    const bool started = jobs.startImport(std::move(messages), mailbox, this, [this](const MailJobs::Outcome& outcome) {
        if (outcome.failure) {
            rescanAfterImport(std::nullopt, *outcome.failure);
        } else if (outcome.value) {
            rescanAfterImport(outcome.value->result, std::nullopt);
        }
    });
    if (!started) {
        // Without this the sheet would stay in the importing phase, with the spinner running and
        // the import button disabled.
        s_.phase = Phase::review;
        s_.progress.clear();
        render();
    }
}

// Exactly one of result and failure holds a value; the success paths dereference result on that
// ground. Either way the mailbox is read again, so the review lists messages as they stand after
// the import.
void MailImportSheet::rescanAfterImport(std::optional<MailImport::ExportResult> result,
                                        std::optional<std::string> failure) {
    if (!model_.library()) {
        // The library was closed meanwhile: there is nothing to read the mailbox against.
        if (failure) {
            // With no new scan to draw on, the messages already listed and the state at hand are
            // used again.
            s_.importFailed(*failure, s_.messages, s_.state);
        } else {
            s_.imported(*result, s_.state);
            s_.rescanned(s_.messages);
        }
        renderContent();
        render();
        return;
    }
    struct Rescan {
        MailImport::State stored;
        std::vector<MailImport::Message> messages;
    };
    // The stored state holds what the import saved, also when it failed half-way; the rules
    // are the sheet's (a failed save of them leaves them in effect all the same).
    scanJob_.run(
        [mailbox = *s_.scannedMailbox, paths = model_.library()->paths(), rules = s_.state.rules](std::stop_token stop) {
            Rescan rescan;
            rescan.stored = MailImport::State::load(paths);
            // The sheet's rules go into this copy for the scan alone; rescan.stored keeps the
            // rules that were read from the store.
            MailImport::State state = rescan.stored;
            state.rules = rules;
            // No progress function is passed, so the spinner keeps showing activity without an
            // amount.
            MailImport::ScanResult result = MailImport::scan(mailbox, paths.root() / "Mail", state, {}, stop);
            MailImport::recordRecognised(paths, result.recognised);
            // Brings the loaded state in line with what recordRecognised() was just given, as it
            // was read before that.
            rescan.stored.imported.merge(result.recognised);
            rescan.messages = std::move(result.messages);
            return rescan;
        },
        [this, result = std::move(result), failure = std::move(failure)](Rescan rescan) {
            if (failure) {
                s_.importFailed(*failure, std::move(rescan.messages), rescan.stored);
            } else {
                s_.imported(*result, rescan.stored);
                s_.rescanned(std::move(rescan.messages));
            }
            // The list is rebuilt first, because render() then sets the ticks on its rows.
            renderContent();
            render();
        });
}

// Puts the edited rules into effect at once and scans with them, without waiting for the save. If
// the save fails, the error appears in the sheet and the scan carries on.
void MailImportSheet::saveRulesAndScan() {
    const RulesPopover::Texts texts = rulesEditor_->texts();
    s_.ruleWords = texts.words;
    s_.ruleSubjects = texts.subjects;
    s_.ruleSenders = texts.senders;
    s_.applyRuleTexts();
    // Only the rules change in the stored state, so an import recording its messages meanwhile
    // keeps them and the rules alike.
    MailJobs::of(model_).saveRules(s_.state.rules, this, [this](std::optional<std::string> failure) {
        if (!failure) return;
        s_.error = rulesNotSaved(*failure);
        render();
    });
    showRules(false);
    // There may be no mailbox chosen yet; the rules are saved all the same.
    if (s_.mailbox()) scan();
}

void MailImportSheet::showRules(bool shown) {
    // Set before the popover is hidden, so that onClosed finds the flag cleared and doesn't render
    // a second time.
    s_.showRules = shown;
    if (shown) {
        // Filled from the state, so text typed earlier but not saved comes back.
        rulesEditor_->setTexts({s_.ruleWords, s_.ruleSubjects, s_.ruleSenders});
        rulesEditor_->popUnder(*rulesButton_);
    } else {
        rulesEditor_->hide();
    }
    render();
}

// Brings the sheet to a given step after its first scan, when the launch argument mailImportStep
// names one. The step "import" runs a real import of the ticked messages.
void MailImportSheet::stepForPictures() {
    if (steppedForPictures_) return;
    // Set before acting, so a later scan, such as the one after saving rules, doesn't take the
    // step again.
    steppedForPictures_ = true;
    const auto step = model_.defaults().arguments().value("mailImportStep");
    if (!step) return;
    if (*step == "rules") {
        showRules(true);
    } else if (*step == "import") {
        runImport();
    } else if (*step == "leftOut") {
        s_.showLeftOut = true;
        render();
    }
}

void MailImportSheet::renderContent() { review_->showContent(s_); }

// Sets the widgets from s_ and the model without changing either, so it can be called after any
// change, however small.
void MailImportSheet::render() {
    const Phase phase = s_.phase;
    const bool working = phase == Phase::loading || phase == Phase::scanning || phase == Phase::importing;
    spinner_->setVisible(working);
    progress_->setVisible(working);
    progress_->setText(qt(s_.progress));

    noAccess_->setVisible(phase == Phase::noAccess);
    // The same view serves for unreadable mail and for a closed library, so its text is chosen
    // anew each time.
    noAccess_->setTexts(noAccess_->title(), QString::fromUtf8(model_.library() ? noStoreText : noLibraryText));
    mailboxRow_->setVisible(phase != Phase::loading && phase != Phase::noAccess);
    {
        // Setting the index would otherwise emit the signal that calls select(). An id that isn't
        // in the picker gives -1, which selects nothing.
        const QSignalBlocker quiet(picker_);
        picker_->setCurrentIndex(picker_->findData(qt(s_.mailboxID)));
    }
    picker_->setEnabled(!s_.busy());
    scanButton_->setText(actionTitle(scanButton(!s_.messages.empty())));
    scanButton_->setEnabled(s_.mailbox() != nullptr && !s_.busy());

    review_->setVisible(s_.reviewing());
    filler_->setVisible(!s_.reviewing());
    if (s_.reviewing()) review_->showTicks(s_);

    errorRow_->setVisible(s_.error.has_value());
    errorText_->setText(qt(s_.error.value_or("")));

    cancel_->setText(phase == Phase::done ? QStringLiteral("Done") : QStringLiteral("Cancel"));
    // Offered only when the import brought in at least one message.
    showInbox_->setVisible(phase == Phase::done && s_.result && s_.result->messages >= 1);
    const bool importShown = phase == Phase::review || phase == Phase::importing;
    import_->setVisible(importShown);
    import_->setText(actionTitle(importButton(static_cast<std::int64_t>(s_.chosen.size()))));
    // importing() is also true for this sheet's own import, so that phase is left out; the tooltip
    // then appears just for an import started elsewhere.
    const bool otherImport = phase != Phase::importing && MailJobs::of(model_).importing();
    import_->setEnabled(importShown && !s_.chosen.empty() && phase != Phase::importing && !otherImport);
    import_->setToolTip(otherImport ? QStringLiteral("An import is still running.") : QString());
    // Emitted last, so that listeners find the widgets already up to date.
    emit changed();
}

}  // namespace zeltara::mailimport
