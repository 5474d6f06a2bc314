/*
 * Builds the settings dialog section by section and moves values between its fields and the stored
 * settings. Showing the window starts a background read; its result passes through formFrom() into
 * fill(), which unlocks the fields and sets loaded_, and save() does nothing until that has
 * happened. Save takes the fields through form(), merges them into freshly loaded settings off the
 * main thread, then puts the result in the model. The flags loaded_, saving_ and rebuilding_ keep
 * these steps apart. Library, rebuild and backup state comes from the model's signals, which
 * refresh the lines concerned while the window exists.
 */
#include "Zeltara/Settings/SettingsWindow.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Model/BackupController.hpp"
#include "Zeltara/Model/BackupTexts.hpp"
#include "Zeltara/Model/ByteCount.hpp"
#include "Zeltara/Model/KeyTest.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Settings/SettingsTexts.hpp"
#include "Zeltara/Shared/DamagedDatabaseTexts.hpp"
#include "Zeltara/Shared/HomePath.hpp"
#include "Zeltara/Shared/Workspace.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/FolderDialog.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"
#include "Zeltara/Views/ElidedLabel.hpp"

namespace zeltara {

using namespace settings;
namespace fs = std::filesystem;

namespace {

std::string s(const QString& text) { return text.toStdString(); }

// Wraps, so a long note grows downwards instead of widening the fixed-size window.
QLabel* noteLabel(std::string_view text, QWidget* parent) {
    return styledLabel(qt(text), {.text = TextStyle::caption, .color = SystemColor::secondaryText, .wrap = true}, parent);
}

// A section: its title over a rounded panel holding its rows.
QWidget* section(const QString& title, QVBoxLayout** rows) {
    // Created without a parent: the caller has to put the returned block into a layout, which then
    // adopts it. `rows` is handed back through the pointer, and the builders reach the panel
    // itself with rows->parentWidget().
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(styledLabel(title, TextStyle::headline, std::nullopt, block));
    auto* panel = new RoundedPanel(10, SystemColor::secondaryBackground, block);
    *rows = new QVBoxLayout(panel);
    (*rows)->setContentsMargins(14, 12, 14, 12);
    (*rows)->setSpacing(10);
    layout->addWidget(panel);
    return block;
}

// A titled row: the title leading, the content trailing.
QHBoxLayout* labelled(const QString& title, QWidget* content, QVBoxLayout& rows, QWidget* parent) {
    // `content` may be null, which leaves a row with a title and no buddy. The stretch between the
    // two pushes the content to the trailing edge.
    auto* row = new QHBoxLayout;
    // With a buddy, a label reads "&" as a mnemonic mark, as a button does.
    auto* label = styledLabel(actionTitle(title), TextStyle::body, std::nullopt, parent);
    row->addWidget(label);
    row->addStretch(1);
    if (content) row->addWidget(content);
    rows.addLayout(row);
    if (content) label->setBuddy(content);
    return row;
}

QLineEdit* lineEdit(const char* name, bool secret, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    if (secret) field->setEchoMode(QLineEdit::Password);
    field->setMinimumWidth(300);
    return field;
}

QPushButton* button(const QString& title, const char* name, QWidget* parent) {
    auto* result = new QPushButton(actionTitle(title), parent);
    result->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, so one holding the focus
    // would take Return away from Save. Switching that off here leaves Save as the dialog's
    // default.
    result->setAutoDefault(false);
    return result;
}

// Puts `entries` (value, title) into a picker and selects `current`.
void fillCombo(QComboBox& combo, const std::vector<std::pair<std::string, std::string>>& entries,
               const std::string& current) {
    combo.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Pickers are refilled on each load, so the old entries go first; otherwise they would pile
    // up. Titles are what the user sees, the item data holds the stored value: the voice "marin"
    // is shown as "Marin" and still read back as "marin".
    combo.clear();
    for (const auto& [value, title] : entries) combo.addItem(qt(title), qt(value));
    // findData() gives -1 for a value that is not among the entries, and the picker then has no
    // selection. Callers avoid this by building the list so that it contains `current`, as
    // pickerEntries() and effortEntries() do.
    combo.setCurrentIndex(combo.findData(qt(current)));
}

// For model ids, which are shown exactly as they are stored.
std::vector<std::pair<std::string, std::string>> sameTitles(const std::vector<std::string>& values) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& value : values) entries.emplace_back(value, value);
    return entries;
}

// Reads the item's data, not its title. A picker without a selection gives an empty string, which
// is one reason the form must not be saved before fill() has run.
std::string comboValue(const QComboBox* combo) { return s(combo->currentData().toString()); }

}  // namespace

// Joins date, size and, where it applies, " · encrypted" with middle dots, then adds whatever
// BackupTexts::incomplete() says about files left out or a damaged database. Without a record the
// line is "Never".
QString lastBackupText(const std::optional<BackupRecord>& last) {
    if (!last) return QStringLiteral("Never");
    std::string text = BackupTexts::dateAndTime(last->date, false) + " · " + byteCount(last->bytes);
    if (last->encrypted) text += " · encrypted";
    return qt(text + BackupTexts::incomplete(last->leftOut, last->damagedDatabase));
}

// The two actions that reach outside the window, as replaceable functions: asking for a folder and
// revealing a file. A caller of the other constructor can pass its own, and an empty function
// turns the action into a no-op, as changeFolder() and showDataFolder() check.
SettingsWindow::Desktop SettingsWindow::systemDesktop() {
    Desktop desktop;
    desktop.chooseFolder = [](QWidget& parent) {
        return zeltara::chooseFolder(parent, qt(texts::changeFolderMessage), QStringLiteral("Use This Folder"));
    };
    desktop.reveal = [](const fs::path& file) { workspace::reveal(file); };
    return desktop;
}

SettingsWindow::SettingsWindow(AppModel& model, QWidget* parent) : SettingsWindow(model, systemDesktop(), parent) {}

SettingsWindow::SettingsWindow(AppModel& model, Desktop desktop, QWidget* parent)
    : QDialog(parent), model_(model), desktop_(std::move(desktop)), keyTest_(new KeyTest(model, this)) {
    // The sections are built before the model's signals are connected, because the handlers below
    // use widgets that the builders create: backupSection_, recordsFolder_, rebuild_ and
    // rebuildStatus_.
    setWindowTitle(QStringLiteral("Settings"));
    setObjectName(QStringLiteral("settingsWindow"));
    setFixedSize(kSize);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    auto* column = scrollColumn(*scroll, {.margins = {20, 20, 20, 20}, .spacing = 18});
    // The scrolled widget holds all six sections, so load() can disable the whole form with one
    // call. The Save button lies outside it and has to be switched separately.
    formArea_ = scroll->widget();
    column->addWidget(buildOpenAI());
    column->addWidget(buildChat());
    column->addWidget(buildVoice());
    column->addWidget(buildPasswords());
    column->addWidget(buildBackup());
    column->addWidget(buildLibrary());
    column->addStretch(1);
    outer->addWidget(scroll, 1);

    // Outside the scroll area, so Save stays in view however far the form is scrolled.
    auto* saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(20, 10, 20, 14);
    saveRow->addStretch(1);
    save_ = new QPushButton(QStringLiteral("Save"), this);
    save_->setObjectName(QStringLiteral("save"));
    save_->setDefault(true);
    buttons::makeProminent(*save_);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    saveRow->addWidget(save_);
    outer->addLayout(saveRow);

    // Follows the model while the window is open; buildBackup() applies the same condition once
    // for the start.
    model_.availableSheets.onChange(this, [this] { backupSection_->setVisible(model_.availableSheets().count("backup") > 0); });
    model_.isRebuilding.onChange(this, [this] { showRebuilding(); });
    // Opening or closing a library changes both the folder that is shown and whether a rebuild is
    // possible, so both are refreshed together.
    model_.library.onChange(this, [this] {
        recordsFolder_->setFullText(qt(recordsFolderText()));
        showRebuilding();
    });
    // Damaged, or moved or deleted: the error says which.
    for (const FieldSignal* signal : {model_.databaseDamaged.signal(), model_.loadError.signal()})
        connect(signal, &FieldSignal::changed, this, [this] { showRebuilding(); });
    // Sets the button and the note for the state at construction, without waiting for a first
    // signal.
    showRebuilding();
}

// Builds the key, the models, the parallel page count and the key test. The notes start empty and
// the account picker hidden: showSecretsPlace() and fillPicker() give them content once there is
// something to say.
QWidget* SettingsWindow::buildOpenAI() {
    QVBoxLayout* rows = nullptr;
    QWidget* block = section(QStringLiteral("OpenAI"), &rows);
    QWidget* panel = rows->parentWidget();
    apiKey_ = lineEdit("apiKey", true, panel);
    apiKey_->setPlaceholderText(QStringLiteral("sk-…"));
    labelled(QStringLiteral("API key"), apiKey_, *rows, panel);
    auto* keyring = new QWidget(panel);
    auto* keyringRow = new QHBoxLayout(keyring);
    keyringRow->setContentsMargins(0, 0, 0, 0);
    keyringNote_ = noteLabel("", keyring);
    keyringNote_->setObjectName(QStringLiteral("keyringNote"));
    auto* lock = new QLabel(keyring);
    // The lock icon takes the height of the caption font, so it matches the first line of the note
    // beside it; the top alignment below keeps it there when the note wraps.
    const int iconSize = QFontMetrics(look::font(TextStyle::caption)).height();
    lock->setPixmap(symbols::tinted("lock.shield", iconSize, look::color(SystemColor::secondaryText)));
    keyringRow->addWidget(lock, 0, Qt::AlignTop);
    keyringRow->addWidget(keyringNote_, 1);
    rows->addWidget(keyring);
    blockedNote_ = iconLabel("exclamationmark.triangle", qt(texts::keychainBlocked), TextStyle::caption,
                             SystemColor::orange, true, panel);
    blockedNote_->setObjectName(QStringLiteral("keychainBlockedNote"));
    // Hidden until fill() learns from the loaded settings whether the saved key is blocked.
    blockedNote_->hide();
    rows->addWidget(blockedNote_);
    ocrModel_ = lineEdit("ocrModel", false, panel);
    labelled(QStringLiteral("OCR & translation model"), ocrModel_, *rows, panel);
    extractionModel_ = lineEdit("extractionModel", false, panel);
    labelled(QStringLiteral("Extraction model"), extractionModel_, *rows, panel);
    // Title and picker sit in a widget of their own rather than a bare layout, so that the row can
    // be hidden and shown as one.
    pickerRow_ = new QWidget(panel);
    auto* pickerLayout = new QHBoxLayout(pickerRow_);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    auto* pickerTitle = styledLabel(QStringLiteral("Pick from your account"), TextStyle::body, std::nullopt, pickerRow_);
    picker_ = new QComboBox(pickerRow_);
    picker_->setObjectName(QStringLiteral("pickFromAccount"));
    picker_->setMinimumWidth(300);
    pickerTitle->setBuddy(picker_);
    pickerLayout->addWidget(pickerTitle);
    pickerLayout->addStretch(1);
    pickerLayout->addWidget(picker_);
    pickerRow_->hide();
    rows->addWidget(pickerRow_);
    // While the picker is shown, the extraction model follows the OCR model.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        // `activated` is sent for a user's choice but not when code changes the index, so
        // fillPicker() can select an entry without overwriting the two model fields. Setting the
        // text here does not come back through the handler below either, since textEdited ignores
        // setText().
        ocrModel_->setText(picker_->itemText(index));
        extractionModel_->setText(picker_->itemText(index));
    });
    // Runs for typing only. When the typed text equals a listed id the picker selects it,
    // otherwise findText() gives -1 and the picker shows no choice.
    connect(ocrModel_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // isVisibleTo() asks whether the row would be visible if this window were, so the answer
        // depends on the row's own hidden state and not on whether the window is on screen. With
        // the row hidden, the two models are edited independently.
        if (pickerRow_->isVisibleTo(this)) extractionModel_->setText(text);
        picker_->setCurrentIndex(picker_->findText(text));
    });
    concurrency_ = new QSpinBox(panel);
    concurrency_->setObjectName(QStringLiteral("concurrency"));
    // The spin box also clamps values set by code: setValue(12) would show 8, and form() would
    // then read 8 back.
    concurrency_->setRange(minConcurrency, maxConcurrency);
    concurrency_->setPrefix(QStringLiteral("Pages in parallel: "));
    // A placeholder matching the default in Form; fill() replaces it with the stored number.
    concurrency_->setValue(4);
    rows->addWidget(concurrency_, 0, Qt::AlignLeft);
    auto* testRow = new QHBoxLayout;
    auto* testButton = button(QStringLiteral("Test key & list models"), "testKey", panel);
    connect(testButton, &QPushButton::clicked, this, [this] { test(); });
    testRow->addWidget(testButton, 0, Qt::AlignTop);
    message_ = styledLabel(QString(), {.text = TextStyle::caption, .color = SystemColor::secondaryText, .wrap = true}, panel);
    message_->setObjectName(QStringLiteral("message"));
    testRow->addWidget(message_, 1);
    rows->addLayout(testRow);
    // Names the settings file where it really is, once the settings have said so.
    settingsFileNote_ = noteLabel("", panel);
    settingsFileNote_->setObjectName(QStringLiteral("settingsFileNote"));
    rows->addWidget(settingsFileNote_);
    return block;
}

// Builds the chat section. Its values are provisional until the first load fills them.
QWidget* SettingsWindow::buildChat() {
    QVBoxLayout* rows = nullptr;
    QWidget* block = section(QStringLiteral("Ask (chat)"), &rows);
    QWidget* panel = rows->parentWidget();
    chatModel_ = lineEdit("chatModel", false, panel);
    labelled(QStringLiteral("Chat model"), chatModel_, *rows, panel);
    effort_ = new QComboBox(panel);
    effort_->setObjectName(QStringLiteral("chatEffort"));
    // Gives the picker its entries and a width before the settings are read; fill() builds the
    // list again around the stored effort.
    fillCombo(*effort_, effortEntries("low"), "low");
    labelled(QStringLiteral("Reasoning effort"), effort_, *rows, panel);
    saveChats_ = new QCheckBox(QStringLiteral("Keep conversations on this computer"), panel);
    saveChats_->setObjectName(QStringLiteral("saveChats"));
    rows->addWidget(saveChats_);
    rows->addWidget(noteLabel(texts::chatNote, panel));
    return block;
}

QWidget* SettingsWindow::buildVoice() {
    QVBoxLayout* rows = nullptr;
    QWidget* block = section(QStringLiteral("Voice (OpenAI Realtime)"), &rows);
    QWidget* panel = rows->parentWidget();
    // The three pickers of this section stay empty until fill(), because their entries depend on
    // the stored values: a stored model or voice that is not in the built-in list has to be added
    // to it.
    realtimeModel_ = new QComboBox(panel);
    realtimeModel_->setObjectName(QStringLiteral("realtimeModel"));
    labelled(QStringLiteral("Voice model"), realtimeModel_, *rows, panel);
    voice_ = new QComboBox(panel);
    voice_->setObjectName(QStringLiteral("realtimeVoice"));
    labelled(QStringLiteral("Voice"), voice_, *rows, panel);
    transcription_ = new QComboBox(panel);
    transcription_->setObjectName(QStringLiteral("transcriptionModel"));
    labelled(QStringLiteral("Transcription"), transcription_, *rows, panel);
    pushToTalk_ = new QCheckBox(QStringLiteral("Push to talk (hold a button instead of automatic voice detection)"), panel);
    pushToTalk_->setObjectName(QStringLiteral("pushToTalk"));
    rows->addWidget(pushToTalk_);
    rows->addWidget(noteLabel(texts::voiceNote, panel));
    return block;
}

QWidget* SettingsWindow::buildPasswords() {
    QVBoxLayout* rows = nullptr;
    QWidget* block = section(QStringLiteral("Password-protected PDFs"), &rows);
    QWidget* panel = rows->parentWidget();
    // The characters are masked as for the key. The field holds one string; splitting it at the
    // commas is left to the form's rules, not done here.
    passwords_ = lineEdit("passwords", true, panel);
    labelled(QStringLiteral("Passwords to try (comma-separated)"), passwords_, *rows, panel);
    rows->addWidget(noteLabel(texts::passwordsNote, panel));
    return block;
}

QWidget* SettingsWindow::buildBackup() {
    QVBoxLayout* rows = nullptr;
    // Kept in a member, unlike the other sections, because its visibility changes with the sheets
    // the model offers.
    backupSection_ = section(QStringLiteral("Backup"), &rows);
    QWidget* panel = rows->parentWidget();
    lastBackup_ = styledLabel(QString(), TextStyle::body, std::nullopt, panel);
    lastBackup_->setObjectName(QStringLiteral("lastBackup"));
    // The history is read after the library opens and grows with every backup, also while
    // this window is open.
    connect(model_.backup().history.signal(), &FieldSignal::changed, this, [this] { showLastBackup(); });
    // Fills the line for the history known so far; the connection above covers later changes.
    showLastBackup();
    labelled(QStringLiteral("Last backup"), lastBackup_, *rows, panel);
    auto* buttonRow = new QHBoxLayout;
    auto* backUp = button(QStringLiteral("Back Up Now…"), "backUpNow", panel);
    connect(backUp, &QPushButton::clicked, this, [this] {
        // The tab is chosen before the flag that shows the sheet is raised, so whatever reacts to
        // the flag already finds the right tab. The restore button below keeps the same order.
        model_.backupTab = std::string("backup");
        model_.showBackupSheet = true;
    });
    auto* restore = button(QStringLiteral("Restore…"), "restore", panel);
    connect(restore, &QPushButton::clicked, this, [this] {
        model_.backupTab = std::string("restore");
        model_.showBackupSheet = true;
    });
    buttonRow->addWidget(backUp);
    buttonRow->addWidget(restore);
    buttonRow->addStretch(1);
    rows->addLayout(buttonRow);
    rows->addWidget(noteLabel(texts::backupNote, panel));
    // The buttons open the backup window: without one, the section is not offered.
    backupSection_->setVisible(model_.availableSheets().count("backup") > 0);
    return backupSection_;
}

// The open library's own folder has precedence; with no library open, it is the folder that
// LibraryPaths::locate() finds. Both are written relative to the home folder.
std::string SettingsWindow::recordsFolderText() const {
    const fs::path root = model_.library() ? model_.library()->paths().root() : zelt::LibraryPaths::locate().root();
    return homeRelativePath(root, zelt::LibraryPaths::home());
}

QWidget* SettingsWindow::buildLibrary() {
    QVBoxLayout* rows = nullptr;
    QWidget* block = section(QStringLiteral("Library"), &rows);
    QWidget* panel = rows->parentWidget();
    // One line, cut in the middle where the window is too narrow for the whole path (which the
    // tooltip shows), never broken over several lines.
    recordsFolder_ = new ElidedLabel(qt(recordsFolderText()), TextStyle::body, SystemColor::secondaryText, panel);
    recordsFolder_->setElideMode(Qt::ElideMiddle);
    recordsFolder_->setMinimumWidth(340);
    // A label that ignores its text's width is given no width by a row unless it stretches, and
    // then its minimum would overflow the panel: it shares the row's room, its text trailing.
    QSizePolicy sharesTheRow = recordsFolder_->sizePolicy();
    sharesTheRow.setHorizontalStretch(1);
    recordsFolder_->setSizePolicy(sharesTheRow);
    recordsFolder_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    recordsFolder_->setObjectName(QStringLiteral("recordsFolder"));
    labelled(QStringLiteral("Records folder"), recordsFolder_, *rows, panel);
    auto* folderRow = new QHBoxLayout;
    auto* change = button(QStringLiteral("Change Folder…"), "changeFolder", panel);
    connect(change, &QPushButton::clicked, this, [this] { changeFolder(); });
    folderRow->addWidget(change);
    // sample_ is created only when a sample is bundled, so code that is not reached through its
    // own click has to test the pointer first, as the block below does.
    if (model_.hasBundledSample()) {
        sample_ = button(QStringLiteral("Open Sample Library"), "openSampleLibrary", panel);
        connect(sample_, &QPushButton::clicked, this, [this] { openSample(); });
        folderRow->addWidget(sample_);
    }
    folderRow->addStretch(1);
    rows->addLayout(folderRow);
    // A folder the environment names decides this run and the run Zelt would start again:
    // another folder could not take effect, so the buttons are off and say why.
    const std::string fromEnvironment = zelt::LibraryPaths::environmentRoot();
    // An empty result means the environment names no folder, and the buttons stay usable.
    if (!fromEnvironment.empty()) {
        change->setEnabled(false);
        if (sample_) sample_->setEnabled(false);
        auto* why = styledLabel(qt(texts::folderFromEnvironment),
                                {.text = TextStyle::caption, .color = SystemColor::secondaryText, .wrap = true}, panel);
        why->setObjectName(QStringLiteral("folderFromEnvironment"));
        rows->addWidget(why);
    }
    auto* dataRow = new QHBoxLayout;
    auto* data = button(QStringLiteral("Show data folder"), "showDataFolder", panel);
    connect(data, &QPushButton::clicked, this, [this] { showDataFolder(); });
    dataRow->addWidget(data);
    // showRebuilding() changes this button's text and enabled state later; the title here has to
    // match the idle title used there.
    rebuild_ = button(QStringLiteral("Rebuild index from sidecars"), "rebuildIndex", panel);
    connect(rebuild_, &QPushButton::clicked, this, [this] { rebuild(); });
    dataRow->addWidget(rebuild_);
    // The rebuild's progress and result, beside its button.
    rebuildStatus_ = styledLabel(QString(), {.text = TextStyle::caption, .color = SystemColor::secondaryText, .wrap = true}, panel);
    rebuildStatus_->setObjectName(QStringLiteral("rebuildStatus"));
    // The status takes the rest of the row and wraps there, since its texts range from nothing to
    // a whole sentence with a path.
    dataRow->addWidget(rebuildStatus_, 1);
    rows->addLayout(dataRow);
    return block;
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Brought back from the window system (un-minimised), the form keeps what was typed.
    if (!event->spontaneous()) load();
    // A backup made by another Zelt (an unattended one) is in the history file only: "Last
    // backup" follows the file while the window is shown.
    model_.backup().followHistory(this);
}

// The counterpart of followHistory() in showEvent(). Minimising also hides the window, so the
// following stops then and starts again when the window comes back, although the form is not
// reloaded in that case.
void SettingsWindow::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    model_.backup().stopFollowingHistory(this);
}

// Locks the form until the read returns. Clearing loaded_ makes save() refuse as well, so
// placeholder or outdated values cannot replace the stored ones; fill() releases all three.
void SettingsWindow::load() {
    loaded_ = false;
    formArea_->setEnabled(false);
    save_->setEnabled(false);
    // The keyring may be slow to answer, or not at all for a while: read off the main thread,
    // so the window is there at once.
    loadJob_.run([store = model_.settingsStore()] { return store.read(); },
                 [this](const zelt::Settings& loaded) {
                     // A picture hook: the note of a key this copy cannot read.
                     const bool blocked = loaded.keychainBlocked ||
                                          model_.defaults().arguments().value("settingsKeychainBlocked").has_value();
                     // `blocked` decides only whether the warning under the key is visible; the
                     // fields are filled the same way in both cases.
                     fill(formFrom(loaded), blocked);
                     showSecretsPlace(loaded);
                 });
}

// Called after a load and after a successful save, because saving can change where the key and
// passwords are kept. It touches the notes and the tooltip, not the fields, so it does not disturb
// typed text.
void SettingsWindow::showSecretsPlace(const zelt::Settings& settings) {
    const fs::path home = zelt::LibraryPaths::home();
    const SecretsNotes notes =
        secretsNotes(settings.secretsPlace, settings.keyFromEnvironment, settings.settingsFile, home);
    keyringNote_->setText(qt(notes.note));
    passwords_->setToolTip(plainToolTip(qt(notes.passwordsTip)));
    settingsFileNote_->setText(qt(settingsFileNote(settings.settingsFile, home)));
}

// Puts a loaded form into the widgets, then unlocks them. The text fields are set with setText(),
// which does not send textEdited, so filling the OCR model leaves the extraction model as stored
// even while the account picker is shown.
void SettingsWindow::fill(const Form& form, bool keychainBlocked) {
    apiKey_->setText(qt(form.apiKey));
    ocrModel_->setText(qt(form.ocrModel));
    extractionModel_->setText(qt(form.extractionModel));
    passwords_->setText(qt(form.passwords));
    concurrency_->setValue(form.concurrency);
    chatModel_->setText(qt(form.chatModel));
    fillCombo(*effort_, effortEntries(form.chatEffort), form.chatEffort);
    // pickerEntries() puts a stored model first when the built-in list lacks it. It therefore
    // stays selectable and selected, and saving without touching the picker keeps it.
    fillCombo(*realtimeModel_, sameTitles(pickerEntries(form.realtimeModel, zelt::Settings::realtimeModels)),
              form.realtimeModel);
    std::vector<std::pair<std::string, std::string>> voices;
    // Only the title is reshaped; the voice's stored spelling remains the entry's value and is
    // what form() returns.
    for (const std::string& voice : pickerEntries(form.realtimeVoice, zelt::Settings::realtimeVoices)) {
        voices.emplace_back(voice, voiceTitle(voice));
    }
    fillCombo(*voice_, voices, form.realtimeVoice);
    fillCombo(*transcription_, sameTitles(pickerEntries(form.transcriptionModel, zelt::Settings::transcriptionModels)),
              form.transcriptionModel);
    pushToTalk_->setChecked(form.pushToTalk);
    saveChats_->setChecked(form.saveChats);
    blockedNote_->setVisible(keychainBlocked);
    // Has to follow the setting of ocrModel_, whose text decides which entry is selected.
    fillPicker();
    formArea_->setEnabled(true);
    // A window closed and shown again during a save is loaded while that save still runs. Save
    // then stays off here, and the save's own completion turns it on.
    save_->setEnabled(!saving_);
    loaded_ = true;
}

// Rebuilds the account picker from available_, which the last successful key test left behind.
// load() does not clear that list, so the picker is still offered when the same window is shown
// again. An empty list hides the row.
void SettingsWindow::fillPicker() {
    picker_->clear();
    for (const std::string& id : available_) picker_->addItem(qt(id));
    picker_->setCurrentIndex(picker_->findText(ocrModel_->text()));
    pickerRow_->setVisible(!available_.empty());
}

// Reads the widgets as they stand, without trimming or defaults; applied() does that when saving.
// It touches widgets, so it belongs on the main thread.
Form SettingsWindow::form() const {
    Form form;
    form.apiKey = s(apiKey_->text());
    form.ocrModel = s(ocrModel_->text());
    form.extractionModel = s(extractionModel_->text());
    form.passwords = s(passwords_->text());
    form.concurrency = concurrency_->value();
    form.chatModel = s(chatModel_->text());
    form.chatEffort = comboValue(effort_);
    form.realtimeModel = comboValue(realtimeModel_);
    form.realtimeVoice = comboValue(voice_);
    form.transcriptionModel = comboValue(transcription_);
    form.pushToTalk = pushToTalk_->isChecked();
    form.saveChats = saveChats_->isChecked();
    return form;
}

QString SettingsWindow::message() const { return message_->text(); }

// No message clears the line, so an outcome's optional failure text can be passed on directly.
void SettingsWindow::showMessage(const std::optional<std::string>& message) {
    message_->setText(message ? qt(*message) : QString());
}

// Tests the key in the field, which need not be saved yet. A blank field is answered at once,
// without starting a test.
void SettingsWindow::test() {
    const auto key = zelt::text::nilIfBlank(s(apiKey_->text()));
    if (!key) {
        showMessage("Enter a key first.");
        return;
    }
    showMessage("Checking…");
    keyTest_->start(*key, [this](const Attempt<KeyTest::Models>& outcome) {
        // An outcome with neither a value nor a failure text is reported as a stopped test. The
        // models offered by an earlier test stay in place when this one fails.
        if (!outcome.value) {
            showMessage(outcome.failure.value_or("The key test was stopped."));
            return;
        }
        available_ = offeredModels(*outcome.value);
        fillPicker();
        // Counts the whole list, not the filtered one: if the service lists 120 ids and
        // offeredModels() keeps 15, the picker has 15 entries and the message says 120.
        showMessage(keyWorksText(outcome.value->size()));
    });
}

void SettingsWindow::save() {
    // Checks the flags as well as relying on the disabled button, so a call by another route
    // cannot save an unfilled form or start a second save beside the first.
    if (!loaded_ || saving_) return;
    saving_ = true;
    save_->setEnabled(false);
    // The captures are evaluated here, on the main thread, so the widgets are read before the work
    // moves to the background. The job then uses its own copy of the form, and later typing does
    // not change what is being saved.
    runInBackground(
        this,
        [store = model_.settingsStore(), form = form()] {
            return attempt([&] {
                // Loads again instead of using what the window read when it opened: settings the
                // form does not show keep their current stored values, even if they changed in the
                // meantime.
                zelt::Settings settings = applied(form, store.load());
                // The user's Save stores what the form holds, the environment's key included.
                settings.keyFromEnvironment = false;
                // The place reported by the save goes into the returned settings, so the notes
                // name where the secrets have just been put and not where they were read from.
                settings.secretsPlace = store.save(settings);
                return settings;
            });
        },
        [this](Attempt<zelt::Settings> outcome) {
            saving_ = false;
            // Not simply true: if the window was shown again during the save, a new load may still
            // be running, and fill() will enable the button when it ends.
            save_->setEnabled(loaded_);
            if (!outcome.value) {
                showMessage(outcome.failure);
                return;
            }
            // The model gets the saved settings before retryLockedPDFs() is called below, so the
            // retry starts with the new settings in place. After a failure neither happens, and
            // the fields keep what was typed.
            model_.settings = *outcome.value;
            showSecretsPlace(*outcome.value);
            showMessage("Saved.");
            model_.retryLockedPDFs();
        });
}

void SettingsWindow::changeFolder() {
    if (!desktop_.chooseFolder) return;
    // A cancelled dialog gives no folder and changes nothing. A chosen one takes the same path as
    // finishing the welcome window, as the sample library does below.
    if (const auto folder = desktop_.chooseFolder(*this)) model_.finishWelcome(*folder);
}

void SettingsWindow::openSample() {
    // Off while the sample is prepared, so a second click cannot start another preparation; on
    // again whatever the outcome.
    sample_->setEnabled(false);
    model_.prepareSampleLibrary(this, [this](const Attempt<fs::path>& outcome) {
        sample_->setEnabled(true);
        if (outcome.value) {
            model_.finishWelcome(*outcome.value);
        } else {
            // Appears in the message line beside the key test, which this window shares among the
            // test, the save and this action.
            showMessage(outcome.failure);
        }
    });
}

// Reveals the most specific thing that exists: the database file, else the data folder, else a
// sentence in the rebuild's status line saying that there is none yet.
void SettingsWindow::showDataFolder() {
    if (!desktop_.reveal) return;
    // Also while no library is open: a damaged library's data folder is there to be shown.
    const zelt::LibraryPaths paths = model_.libraryPaths();
    // With an error code the file checks do not throw; a path that cannot be examined counts as
    // absent, and the next case is tried.
    std::error_code error;
    if (fs::exists(paths.databasePath(), error)) {
        desktop_.reveal(paths.databasePath());
    } else if (fs::is_directory(paths.dataDir(), error)) {
        desktop_.reveal(paths.dataDir());
    } else {
        rebuildStatus_->setText(qt("There is no data folder at " + paths.dataDir().string() +
                                   " yet; Zelt makes it when it first opens the Medical folder."));
    }
}

// Starts a rebuild in the model and reports how it ends. rebuilding_ marks a rebuild started from
// this window, while the model's isRebuilding covers those started elsewhere too.
void SettingsWindow::rebuild() {
    if (!model_.library() || rebuilding_) return;
    const bool started = model_.rebuildIndex(this, [this](const AppModel::ChangeOutcome& outcome) {
        // The flag falls and the display is refreshed before the result is written. In the other
        // order, showRebuilding() could replace the result with the busy text while the model
        // still counts as rebuilding.
        rebuilding_ = false;
        showRebuilding();
        rebuildStatus_->setText(outcome.failure ? qt("Rebuild failed: " + model_.shownFailure("Rebuild failed: ", *outcome.failure))
                                                : QStringLiteral("Index rebuilt."));
    });
    if (!started) {
        // The model declined to start, so rebuilding_ stays false and the button remains usable
        // for another try.
        rebuildStatus_->setText(qt(texts::rebuildRefused));
        return;
    }
    rebuilding_ = true;
    showRebuilding();
}

void SettingsWindow::showLastBackup() {
    const std::optional<BackupRecord> last = model_.backup().last();
    lastBackup_->setText(lastBackupText(last));
    // Orange draws attention to a library without a recorded backup; the colour is set both ways
    // because the first backup may arrive while the window is open.
    look::setTextColor(*lastBackup_, last ? SystemColor::text : SystemColor::orange);
}

// Works out the button and the status line afresh from the current state, so it can be called at
// any time and in any order by the signal handlers.
void SettingsWindow::showRebuilding() {
    const bool running = rebuilding_ || model_.isRebuilding();
    rebuild_->setText(running ? QStringLiteral("Rebuilding…") : QStringLiteral("Rebuild index from sidecars"));
    const QString busy = QStringLiteral("Rebuilding the index from the sidecar files…");
    // Without a library the button is off, and the note says why.
    const QString noLibrary = model_.databaseDamaged() ? qt(texts::rebuildDamagedNote(model_.databaseMovedAway()))
                                                       : qt(texts::rebuildWithoutLibrary);
    // The status line is also its own memory: the text now shown decides whether it may be
    // cleared. Results such as "Index rebuilt.", a failure or a refusal are not among the texts
    // compared below and so survive a refresh. Both damaged notes are compared, because the
    // moved-away state may have changed since one was written. A new passing text would have to
    // join that comparison to disappear by itself.
    const QString shown = rebuildStatus_->text();
    if (running) rebuildStatus_->setText(busy);
    else if (!model_.library()) rebuildStatus_->setText(noLibrary);
    // A rebuild started elsewhere has ended, or a library is open now.
    else if (shown == busy || shown == qt(texts::rebuildDamagedNote(false)) ||
             shown == qt(texts::rebuildDamagedNote(true)) || shown == qt(texts::rebuildWithoutLibrary))
        rebuildStatus_->clear();
    // An ended rebuild does not enable the button by itself; a library must be open as well, which
    // is the condition rebuild() checks again.
    rebuild_->setEnabled(!running && model_.library());
}

}  // namespace zeltara
