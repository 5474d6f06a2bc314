/*
 * Builds the screen once, as a splitter with the controls, banners and queue above and the log
 * below, and afterwards only changes the state of those widgets. The build functions create the
 * widgets and leave their changing texts empty; the show functions read the model and fill them
 * in, so building has to come first. Each show function is run once by the constructor and then
 * again on the model signals it depends on. Button clicks call the model or set one of its fields,
 * and the result returns through the same signals.
 */
#include "Zeltara/Inbox/InboxScreen.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "Zeltara/Inbox/ActivityLogView.hpp"
#include "Zeltara/Inbox/InboxQueueTable.hpp"
#include "Zeltara/Inbox/ProcessingTexts.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/HomePath.hpp"
#include "Zeltara/Shared/Workspace.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara {
namespace {

// Shared by the control row's buttons. An empty help text leaves the tooltip unset; a caller that
// needs a coloured icon replaces the plain one afterwards.
QPushButton* button(const QString& title, std::string_view symbol, const QString& help, QWidget* parent) {
    auto* result = new QPushButton(symbols::icon(symbol), actionTitle(title), parent);
    if (!help.isEmpty()) result->setToolTip(help);
    return result;
}

// Makes `banner` a rounded panel on a tint of `tone`, led by the symbol in that tone; gives
// the row that holds the rest.
QHBoxLayout* tintedBanner(QFrame& banner, const QString& name, SystemColor tone, double tint, std::string_view symbol) {
    // The style sheet below selects the banner by this object name, so both must use the same
    // string. Selecting by name also keeps the background off the labels inside the banner.
    banner.setObjectName(name);
    // HexArgb keeps the alpha part of the tint; the default colour name drops it and would give a
    // fully opaque panel.
    banner.setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 8px; }")
                             .arg(name, look::color(tone, tint).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(&banner);
    row->setContentsMargins(10, 8, 10, 8);
    auto* icon = new QLabel(&banner);
    icon->setPixmap(symbols::tinted(symbol, 16, look::color(tone)));
    row->addWidget(icon);
    return row;
}

}  // namespace

InboxScreen::InboxScreen(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("inboxScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, this);
    // Keeps either half from being dragged down to nothing.
    split->setChildrenCollapsible(false);
    outer->addWidget(split);

    auto* upper = new QWidget(split);
    upper->setMinimumHeight(260);
    auto* column = new QVBoxLayout(upper);
    column->setContentsMargins(16, 14, 16, 8);
    column->setSpacing(10);
    column->addWidget(buildControlRow());
    column->addWidget(buildHealthBanner());
    column->addWidget(buildRefusalBanner());
    column->addWidget(buildUnlistedBanner());
    explanation_ = styledLabel(QString(), TextStyle::callout, SystemColor::secondaryText, upper);
    explanation_->setWordWrap(true);
    column->addWidget(explanation_);
    // The queue gets the stretch, so spare height in the upper half goes to the table while the
    // banners and texts keep their own height.
    queue_ = new InboxQueueTable(model_, upper);
    column->addWidget(queue_, 1);
    column->addWidget(styledLabel(QStringLiteral("Double-click a file to open it. Ignored files stay in the folder but are "
                                                 "left out of your health data; manage them under Documents → Ignored."),
                                  TextStyle::caption, SystemColor::secondaryText, upper));
    split->addWidget(upper);

    auto* lower = new QWidget(split);
    auto* logColumn = new QVBoxLayout(lower);
    logColumn->setContentsMargins(16, 8, 16, 12);
    logColumn->setSpacing(4);
    logColumn->addWidget(new ActivityLogView(model_, lower), 1);
    logColumn->addWidget(buildLogFileRow(lower));
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    // The first drawing: the signals connected below report only later changes, so without these
    // calls the texts would stay empty and all banners would show until something changed.
    showControls();
    showSheetControls();
    showHealthBanner();
    showRefusal();
    showUnlisted();
    showExplanation();
    model_.serviceRefusal.onChange(this, [this] { showRefusal(); });
    // The note counts the waiting documents in the unlisted folders as well as naming the folders,
    // so it depends on both signals.
    for (const FieldSignal* signal : {model_.unlistedFolders.signal(), model_.documents.signal()})
        connect(signal, &FieldSignal::changed, this, [this] { showUnlisted(); });
    model_.availableSheets.onChange(this, [this] { showSheetControls(); });
    // The signals showControls() depends on: documents for the counts, scanning and processing for
    // the button states, settings for the key and the model name. A new model value used there
    // needs its signal added here.
    for (const FieldSignal* signal : {model_.documents.signal(), model_.isScanning.signal(), model_.isProcessing.signal(),
                                      model_.settings.signal()}) {
        connect(signal, &FieldSignal::changed, this, [this] { showControls(); });
    }
    model_.pendingHealthExports.onChange(this, [this] { showHealthBanner(); });
    model_.healthImportStatus.onChange(this, [this] { showHealthBanner(); });
    // An open library changes the health export's path from a bare file name to one relative to
    // the library, and may change the folder named in the explanation.
    model_.library.onChange(this, [this] {
        showHealthBanner();
        showExplanation();
        processIfAsked();
    });
    // The library may already be open when the screen is built, in which case the handler above
    // would not run for it.
    processIfAsked();
}

// Stop and Process sit next to each other in the row, and showControls() shows exactly one of
// them. The same holds for the model name and the missing-key note at the right end.
QWidget* InboxScreen::buildControlRow() {
    auto* rowWidget = new QWidget(this);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    scan_ = button(QStringLiteral("Scan folder"), "arrow.clockwise", QString(), rowWidget);
    scan_->setObjectName(QStringLiteral("scanFolder"));
    connect(scan_, &QPushButton::clicked, this, [this] { model_.scan(); });
    row->addWidget(scan_);

    stop_ = button(QStringLiteral("Stop"), "stop.fill", QString(), rowWidget);
    stop_->setObjectName(QStringLiteral("stopProcessing"));
    buttons::makeDestructive(*stop_);
    // Replaces the plain icon that button() set, so that the symbol matches the destructive style;
    // the Process button below does the same in white.
    stop_->setIcon(symbols::tintedIcon("stop.fill", look::color(SystemColor::red)));
    connect(stop_, &QPushButton::clicked, this, [this] { model_.stopProcessing(); });
    row->addWidget(stop_);

    // Title and tooltip stay empty here because they depend on the counts that showControls()
    // reads.
    process_ = button(QString(), "play.fill", QString(), rowWidget);
    process_->setObjectName(QStringLiteral("processPending"));
    buttons::makeProminent(*process_);
    process_->setIcon(symbols::tintedIcon("play.fill", Qt::white));
    connect(process_, &QPushButton::clicked, this, [this] { model_.processPending(); });
    row->addWidget(process_);

    mail_ = button(QStringLiteral("Import from Mail…"), "envelope",
                   QStringLiteral("Bring medical e-mail and its attachments in from your mail program (Shift+Ctrl+M)"), rowWidget);
    // Only a flag on the model is set; this screen does not create the window itself. Data Quality
    // works the same way.
    connect(mail_, &QPushButton::clicked, this, [this] { model_.showMailImport = true; });
    row->addWidget(mail_);
    auto* quality = button(QStringLiteral("Data Quality…"), "checkmark.seal",
                           QStringLiteral("Review values, units, dates and pages that deserve a second look"), rowWidget);
    connect(quality, &QPushButton::clicked, this, [this] { model_.showDataQuality = true; });
    row->addWidget(quality);
    row->addStretch();

    modelName_ = styledLabel(QString(), TextStyle::body, SystemColor::secondaryText, rowWidget);
    modelName_->setObjectName(QStringLiteral("modelName"));
    row->addWidget(modelName_);
    // Icon and text share one container, so that a single setVisible() hides or shows both.
    missingKey_ = new QWidget(rowWidget);
    missingKey_->setObjectName(QStringLiteral("missingKey"));
    auto* keyRow = new QHBoxLayout(missingKey_);
    keyRow->setContentsMargins(0, 0, 0, 0);
    keyRow->setSpacing(4);
    auto* keyIcon = new QLabel(missingKey_);
    keyIcon->setPixmap(symbols::tinted("key", 16, look::color(SystemColor::orange)));
    keyRow->addWidget(keyIcon);
    missingKeyText_ = styledLabel(QString(), TextStyle::body, SystemColor::orange, missingKey_);
    keyRow->addWidget(missingKeyText_);
    row->addWidget(missingKey_);
    return rowWidget;
}

QWidget* InboxScreen::buildLogFileRow(QWidget* parent) {
    auto* rowWidget = new QWidget(parent);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    // The path is read once for this note, while the button below asks the model again at each
    // click.
    const QString file = QString::fromStdString(homeRelativePath(model_.logFile(), zelt::LibraryPaths::home()));
    QLabel* where = styledLabel(QStringLiteral("Technical details (the connection's and the database's own messages) "
                                               "are in the log file, %1.")
                                    .arg(file),
                                TextStyle::caption, SystemColor::secondaryText, rowWidget);
    where->setObjectName(QStringLiteral("logFileNote"));
    where->setWordWrap(true);
    row->addWidget(where, 1);
    auto* show = new QPushButton(actionTitle(QStringLiteral("Show Log File")), rowWidget);
    show->setObjectName(QStringLiteral("showLogFile"));
    show->setFont(look::font(TextStyle::caption));
    show->setToolTip(QStringLiteral("Show the log file in the file manager"));
    connect(show, &QPushButton::clicked, this, [this] {
        const std::filesystem::path file = model_.logFile();
        // With an error code, exists() returns false instead of throwing when the file cannot be
        // checked. That case and a log file not yet written both open the containing folder
        // instead.
        std::error_code error;
        if (std::filesystem::exists(file, error)) {
            workspace::reveal(file);
        } else {
            workspace::openFolder(file.parent_path());
        }
    });
    row->addWidget(show);
    return rowWidget;
}

QFrame* InboxScreen::buildHealthBanner() {
    banner_ = new QFrame(this);
    QHBoxLayout* row = tintedBanner(*banner_, QStringLiteral("healthBanner"), SystemColor::orange, 0.12, "heart.text.square");
    bannerText_ = styledLabel(QString(), TextStyle::body, SystemColor::text, banner_);
    row->addWidget(bannerText_, 1);

    bannerProgress_ = new QWidget(banner_);
    auto* progressRow = new QHBoxLayout(bannerProgress_);
    progressRow->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new QProgressBar(bannerProgress_);
    // Equal minimum and maximum make the bar a busy indicator without a percentage, since the
    // model gives a status text and no count.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(60, 8);
    progressRow->addWidget(spinner);
    bannerStatus_ = styledLabel(QString(), TextStyle::body, SystemColor::secondaryText, bannerProgress_);
    progressRow->addWidget(bannerStatus_);
    row->addWidget(bannerProgress_);

    bannerImport_ = new QPushButton(QStringLiteral("Import New Data"), banner_);
    buttons::makeProminent(*bannerImport_);
    connect(bannerImport_, &QPushButton::clicked, this, [this] {
        // Taking front() of an empty list is undefined, so the list is checked at the click. The
        // first export is the one showHealthBanner() names, so the button imports what the banner
        // shows.
        if (!model_.pendingHealthExports().empty()) model_.importHealth(model_.pendingHealthExports().front(), false);
    });
    row->addWidget(bannerImport_);
    return banner_;
}

QFrame* InboxScreen::buildRefusalBanner() {
    refusal_ = new QFrame(this);
    QHBoxLayout* row = tintedBanner(*refusal_, QStringLiteral("serviceRefusal"), SystemColor::red, 0.10, "key");
    refusalText_ = styledLabel(QString(), TextStyle::body, SystemColor::text, refusal_);
    refusalText_->setWordWrap(true);
    row->addWidget(refusalText_, 1);
    return refusal_;
}

QFrame* InboxScreen::buildUnlistedBanner() {
    unlisted_ = new QFrame(this);
    QHBoxLayout* row =
        tintedBanner(*unlisted_, QStringLiteral("unlistedFolders"), SystemColor::orange, 0.12, "questionmark.folder");
    unlistedText_ = styledLabel(QString(), TextStyle::body, SystemColor::text, unlisted_);
    unlistedText_->setWordWrap(true);
    row->addWidget(unlistedText_, 1);
    return unlisted_;
}

// The note itself decides whether the banner shows: unlistedNote() gives an empty text when there
// are no such folders.
void InboxScreen::showUnlisted() {
    const std::string note = ProcessingTexts::unlistedNote(model_.unlistedFolders(), model_.documents());
    unlisted_->setVisible(!note.empty());
    unlistedText_->setText(QString::fromStdString(note));
}

void InboxScreen::showRefusal() {
    // One copy serves both the visibility and the text. Without a refusal the banner is hidden and
    // its text emptied, so an old reason does not linger in it.
    const auto refusal = model_.serviceRefusal();
    refusal_->setVisible(refusal.has_value());
    refusalText_->setText(QString::fromStdString(refusal.value_or("")));
}

// Redraws the control row from the model's current state, whichever signal called it. While a run
// is on, Stop takes the place of Process, but the hidden button's label is still updated and is
// right when it returns.
void InboxScreen::showControls() {
    scan_->setEnabled(!model_.isScanning());
    const bool processing = model_.isProcessing();
    stop_->setVisible(processing);
    process_->setVisible(!processing);
    const std::int64_t processable = model_.processableCount();
    process_->setText(
        actionTitle(ProcessingTexts::processLabel(processable, model_.pendingPages(), model_.pendingUncounted())));
    process_->setToolTip(QString::fromStdString(ProcessingTexts::processHelp(processable, model_.lockedCount())));
    // Uses the same count as the label: at 0 the button reads "Nothing to process" and is
    // disabled, at 3 it reads "Process 3 pending" with the pages after it and can be clicked.
    process_->setEnabled(processable > 0);

    const bool hasKey = model_.settings().hasAPIKey();
    modelName_->setVisible(hasKey);
    modelName_->setText(QStringLiteral("Model: ") + QString::fromStdString(model_.settings().ocrModel));
    missingKey_->setVisible(!hasKey);
}

void InboxScreen::showSheetControls() {
    const std::set<std::string>& sheets = model_.availableSheets();
    // Nothing is offered that the window cannot open yet.
    mail_->setEnabled(sheets.count("mailImport") > 0);
    // Settings are pointed to only when their window can be opened; otherwise the text names the
    // environment variable.
    missingKeyText_->setText(sheets.count("settings") ? QStringLiteral("Add an OpenAI API key in Settings (Ctrl+,)")
                                                      : QStringLiteral("Add an OpenAI API key: start Zelt with "
                                                                       "OPENAI_API_KEY set"));
}

void InboxScreen::showHealthBanner() {
    const auto& exports = model_.pendingHealthExports();
    banner_->setVisible(!exports.empty());
    // The hidden banner keeps its old contents; they are all set again before it is next useful.
    // The return also protects front() below.
    if (exports.empty()) return;
    const std::filesystem::path& first = exports.front();
    // Without an open library there is no root to shorten the path against, so only the file name
    // is shown.
    const std::string shown = model_.library() ? model_.library()->paths().relative(first) : first.filename().string();
    bannerText_->setText(QStringLiteral("New Apple Health export found: ") + QString::fromStdString(shown));
    const auto& status = model_.healthImportStatus();
    // A status means an import is under way: spinner and status text then replace the import
    // button, so a second import cannot be started from here.
    bannerProgress_->setVisible(status.has_value());
    bannerStatus_->setText(QString::fromStdString(status.value_or("")));
    bannerImport_->setVisible(!status);
}

void InboxScreen::showExplanation() {
    const std::filesystem::path root =
        model_.library() ? model_.library()->paths().root() : zelt::LibraryPaths::locate().root();
    explanation_->setText(QString::fromStdString(ProcessingTexts::explanation(root.string())));
}

void InboxScreen::processIfAsked() {
    // Static, so the run happens once per program start even if the screen is built again.
    static bool asked = false;
    // Returning here leaves `asked` false, so a call that comes before the library is open does
    // not use up the one run.
    if (asked || !model_.library() || !model_.defaults().boolean("processPending")) return;
    // Set before the run starts, so that a library change it causes cannot start a second one
    // through the handler in the constructor.
    asked = true;
    model_.processPending();
}

}  // namespace zeltara
