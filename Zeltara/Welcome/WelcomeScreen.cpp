/*
 * Runs the welcome flow as one widget: a scrolling page that is built anew for the current step,
 * over a footer that stays. A choice or a move changes state_ by the flow's rules and then calls
 * render, which swaps the page, refreshes the footer and places the focus. Saving the key,
 * preparing the sample and copying an export run between setBusy(true) and setBusy(false); their
 * callbacks put the outcome into state_ before the page is built again. Dialogs and the opening of
 * folders go through the Desktop functions, which a caller can replace.
 */
#include "Zeltara/Welcome/WelcomeScreen.hpp"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Model/KeyTest.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Views/AppMark.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/FolderDialog.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Welcome/ChoiceCard.hpp"
#include "Zeltara/Welcome/StepDots.hpp"
#include "Zeltara/Welcome/WelcomePieces.hpp"
#include "Zeltara/Welcome/WelcomeTexts.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"
#include "Zeltara/Views/FileDialogMessage.hpp"
#include "Zeltara/Shared/HomePath.hpp"
#include "Zeltara/Shared/Workspace.hpp"

namespace zeltara {

using namespace welcome;
namespace fs = std::filesystem;

namespace {

// Qt reads the string as UTF-8, and fromDialog writes UTF-8 back, so a path survives the round
// trip where the system's narrow paths are UTF-8, as is usual on Linux.
QString qPath(const fs::path& path) { return QString::fromStdString(path.string()); }

std::optional<fs::path> fromDialog(const QString& chosen) {
    // An empty name becomes no path at all; as an empty path it would pass for a choice in the
    // callers, which test only whether there is a value.
    if (chosen.isEmpty()) return std::nullopt;
    return fs::path(chosen.toStdString());
}

// A column of items for one step.
QWidget* column(int spacing, QVBoxLayout** layout) {
    // The page is made without a parent; it gets one when render adds it to pageHost_.
    auto* page = new QWidget;
    *layout = new QVBoxLayout(page);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return page;
}

// A wrapping text centred in the column at no more than `maxWidth`. Not aligned by the layout,
// which would give it its one-line height and cut the lines after it.
QWidget* centredText(QLabel* label, int maxWidth, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    label->setParent(holder);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setMaximumWidth(maxWidth);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addStretch(1);
    // The stretch of 100 against 1 on each side lets the label take nearly the whole width up to
    // its maximum, and the sides share what is left. In a page of 760 with a maximum of 620, about
    // 70 stay free on each side.
    row->addWidget(label, 100);
    row->addStretch(1);
    return holder;
}

QPushButton* largeButton(const QString& title, const char* name, QWidget* parent) {
    auto* button = new QPushButton(actionTitle(title), parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumHeight(30);
    button->setMinimumWidth(96);
    return button;
}

}  // namespace

WelcomeScreen::Desktop WelcomeScreen::systemDesktop() {
    Desktop desktop;
    desktop.home = zelt::LibraryPaths::home();
    desktop.chooseFolder = [](QWidget& parent) {
        return chooseFolder(parent, QStringLiteral("Choose the folder that holds your health records"),
                            QStringLiteral("Use This Folder"));
    };
    desktop.chooseNewLocation = [](QWidget& parent, const fs::path& suggested) {
        QFileDialog dialog(&parent);
        setDialogMessage(dialog, QStringLiteral("New Records Folder"),
                         QStringLiteral("Name the new records folder and choose where it goes."));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The folder need not exist yet, so a name that matches nothing has to be accepted.
        // Accepting the dialog creates nothing on disk; the path is only handed back.
        dialog.setFileMode(QFileDialog::AnyFile);
        // The suggestion is split in two: its parent is the place the dialog opens at, and its
        // last component fills the name field for the user to change.
        dialog.setDirectory(qPath(suggested.parent_path()));
        dialog.selectFile(qPath(suggested.filename()));
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Create"));
        // The empty optional is spelled with its type because a lambda's return type is deduced,
        // and std::nullopt here would not match the other return.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::optional<fs::path>();
        return fromDialog(dialog.selectedFiles().first());
    };
    desktop.chooseExport = [](QWidget& parent) {
        QFileDialog dialog(&parent);
        setDialogMessage(dialog, QStringLiteral("Choose export.zip"),
                         QStringLiteral("Choose the export.zip from the Health app."));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("Zip archives (*.zip)"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::optional<fs::path>();
        return fromDialog(dialog.selectedFiles().first());
    };
    desktop.openFolder = [](const fs::path& folder) { workspace::openFolder(folder); };
    return desktop;
}

WelcomeScreen::WelcomeScreen(AppModel& model, QWidget* parent) : WelcomeScreen(model, systemDesktop(), parent) {}

WelcomeScreen::WelcomeScreen(AppModel& model, Desktop desktop, QWidget* parent)
    : QWidget(parent), model_(model), desktop_(std::move(desktop)), keyTest_(new KeyTest(model, this)) {
    // This has to come before the first render, which reads the step, the choice and the key from
    // state_.
    welcome::show(state_, model_.welcomeStartStep(), desktop_.home, model_.settings().openaiAPIKey);
    // A picture hook: the folder choice to show ("sample"), as if the user had clicked it.
    if (model_.defaults().arguments().value("welcomeChoice") == std::optional<std::string>("sample") &&
        model_.hasBundledSample()) {
        state_.choice = Choice::sample();
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scrollVertically(*scroll);
    auto* canvas = new QWidget(scroll);
    auto* centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(canvas);
    // The 80 is the left and right page margin of 40 each, so the content itself is at most 760
    // wide.
    content->setMaximumWidth(760 + 80);
    pageHost_ = new QVBoxLayout(content);
    pageHost_->setContentsMargins(40, 48, 40, 48);
    // Only the top is aligned. Across, the content fills the row up to its maximum width, and in a
    // wider window it stays centred.
    centring->addWidget(content, 1, Qt::AlignTop);
    scroll->setWidget(canvas);
    outer->addWidget(scroll, 1);
    outer->addWidget(divider(this, SystemColor::separator, 1));

    auto* bar = new RoundedPanel(0, SystemColor::barBackground, this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 14, 24, 14);
    row->setSpacing(12);
    dots_ = new StepDots(stepCount, bar);
    row->addWidget(dots_, 0, Qt::AlignVCenter);
    // Over an open library the flow can be left without a change (the menu command opened it).
    leave_ = largeButton(qt(texts::leave), "welcomeLeave", bar);
    connect(leave_, &QPushButton::clicked, this, [this] { model_.showWelcome = false; });
    row->addWidget(leave_);
    row->addStretch(1);
    busyBar_ = new QProgressBar(bar);
    // An empty range makes Qt show a bar that moves without a percentage, as the jobs here report
    // no progress.
    busyBar_->setRange(0, 0);
    busyBar_->setTextVisible(false);
    busyBar_->setFixedWidth(90);
    row->addWidget(busyBar_);
    back_ = largeButton(QStringLiteral("Back"), "welcomeBack", bar);
    connect(back_, &QPushButton::clicked, this, [this] { go(-1); });
    row->addWidget(back_);
    skip_ = largeButton(QStringLiteral("Skip for Now"), "welcomeSkip", bar);
    connect(skip_, &QPushButton::clicked, this, [this] { go(+1); });
    row->addWidget(skip_);
    primary_ = largeButton(QString(), "welcomePrimary", bar);
    buttons::makeProminent(*primary_);
    primary_->setDefault(true);
    connect(primary_, &QPushButton::clicked, this, [this] { next(); });
    row->addWidget(primary_);
    outer->addWidget(bar);
    // Return presses the primary button wherever the focus is.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // The shortcut works only while the focus is on this screen or inside it, which is why
        // placeFocus never leaves the focus on a step that is gone.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // The shortcut goes past the button, so the button's state has to be asked here;
            // otherwise Return would leave the folder step without a choice.
            if (primary_->isEnabled() && primary_->isVisible()) next();
        });
    }
    // Of what this screen shows, the open library decides only whether the Leave button is there,
    // so refreshing the footer is enough and the page keeps its focus and text.
    model_.library.onChange(this, [this] { showFooter(); });
    render();
    // Where the key is: the keyring may be slow to answer, so the settings are read off the main
    // thread and the key step's note follows them, until a save has said where the key went.
    // Only read: a load that moved secrets from the file into the keyring could, beside the
    // user's save, put the file's old key back over the new one.
    runInBackground(
        this, [store = model_.settingsStore()] { return attempt([&] { return store.read(); }); },
        [this](Attempt<zelt::Settings> loaded) {
            // The read may end after a save and would then describe the older place, so it gives
            // way once keySaved_ is set. A failed read leaves the note as it is.
            if (loaded.value && !keySaved_) showKeyPlace(keyPlaceRead(*loaded.value));
        });
}

void WelcomeScreen::showKeyPlace(const KeyPlace& where) {
    keyPlace_ = where;
    // The label exists only while the key step is shown. On another step the place is just
    // remembered, and buildKeyStep writes it into the note on the next visit.
    if (keyKept_) keyKept_->setText(qt(keyPlaceText(keyPlace_, desktop_.home)));
}

std::optional<fs::path> WelcomeScreen::root() const { return welcome::root(state_, model_.sampleLibraryCopy()); }

void WelcomeScreen::render() {
    // These three belong to the old page and would dangle once it is deleted. Only buildKeyStep
    // sets them again; on the other steps they stay null, and the code that uses them tests for
    // that.
    keyField_ = nullptr;
    keyKept_ = nullptr;
    checkKey_ = nullptr;
    // The old step leaves the window now (a card of it may be running its click); it is
    // deleted once control is back in the event loop.
    if (page_) {
        page_->hide();
        page_->setParent(nullptr);
        page_->deleteLater();
    }
    // Each render adds a stretch below the page, so the layout is emptied first; otherwise the
    // stretches would pile up.
    clearLayout(*pageHost_);
    page_ = buildStep();
    pageHost_->addWidget(page_);
    pageHost_->addStretch(1);
    // This comes after the new page is built, because it enables or disables the page and its
    // Check Key button, and before placeFocus, which asks whether the primary button is enabled.
    showFooter();
    placeFocus();
}

void WelcomeScreen::placeFocus() {
    // The key step's field is typed into on arrival. Elsewhere the focus stays in the flow
    // (the step that held it is gone, or was disabled while a save ran), so that Return goes on
    // pressing the main button.
    if (keyField_) {
        keyField_->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QWidget* focused = focusWidget();
    if (focused && focused->isVisible() && focused->isEnabled() && focused != this) return;
    if (primary_->isEnabled()) {
        primary_->setFocus(Qt::OtherFocusReason);
    } else {
        // A disabled button cannot take the focus, as on the folder step before a choice is made.
        // The screen holds it instead, so the Return shortcuts stay active for the moment the
        // button is enabled.
        setFocus(Qt::OtherFocusReason);
    }
}

void WelcomeScreen::showFooter() {
    const Footer footer = welcome::footer(state_);
    dots_->setCurrent(static_cast<int>(state_.step), qt(footer.dotsLabel));
    leave_->setVisible(model_.library() != nullptr);
    back_->setVisible(footer.back);
    skip_->setVisible(footer.skip);
    primary_->setText(actionTitle(footer.primary));
    // Two conditions meet here: the flow's rule, which holds back the folder step without a
    // choice, and a running job.
    primary_->setEnabled(footer.primaryEnabled && !busy_);
    back_->setEnabled(!busy_);
    skip_->setEnabled(!busy_);
    busyBar_->setVisible(busy_);
    if (checkKey_) checkKey_->setEnabled(zelt::text::nilIfBlank(state_.apiKey).has_value());
    // With the page disabled, its cards and fields cannot change state_ while a job started from
    // it is still running.
    if (page_) page_->setEnabled(!busy_);
}

QWidget* WelcomeScreen::buildStep() {
    switch (state_.step) {
        case Step::welcome: return buildWelcomeStep();
        case Step::folder: return buildFolderStep();
        case Step::key: return buildKeyStep();
        case Step::sources: return buildSourcesStep();
        case Step::ready: return buildReadyStep();
    }
    // No named step reaches this. show and go keep the step between 0 and 4, and each of those
    // returns above.
    return buildWelcomeStep();
}

QWidget* WelcomeScreen::buildWelcomeStep() {
    QVBoxLayout* layout = nullptr;
    QWidget* page = column(22, &layout);
    auto* mark = new QLabel(page);
    mark->setObjectName(QStringLiteral("appMark"));
    mark->setPixmap(look::appMark(112, devicePixelRatioF()));
    mark->setFixedSize(112, 112);
    layout->addWidget(mark, 0, Qt::AlignHCenter);
    QLabel* title = sizedLabel(QStringLiteral("Welcome to Zelt"), 40, true, page);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addWidget(centredText(leadText(qt(texts::welcomeLead), true), 620, page));
    auto* box = new RoundedPanel(14, SystemColor::secondaryBackground, page);
    auto* features = new QVBoxLayout(box);
    features->setContentsMargins(22, 22, 22, 22);
    features->setSpacing(14);
    for (const texts::Item& item : texts::features) features->addWidget(feature(item.icon, qt(item.title), qt(item.text), box));
    layout->addWidget(box);
    return page;
}

// The label has no parent until the caller adds it to a layout, and there is none without an
// error. Since go clears the error, a message does not follow the user to another step.
QWidget* WelcomeScreen::errorLabel() {
    if (!state_.error) return nullptr;
    QWidget* label = note("exclamationmark.triangle", qt(*state_.error), SystemColor::orange);
    label->setObjectName(QStringLiteral("welcomeError"));
    return label;
}

QWidget* WelcomeScreen::buildFolderStep() {
    QVBoxLayout* layout = nullptr;
    QWidget* page = column(18, &layout);
    layout->addWidget(stepTitle(1, qt(texts::folderTitle), qt(texts::folderText), page));
    // Before a choice is made this is false for each kind, so no card starts out selected.
    const auto kind = [this](Choice::Kind wanted) { return state_.choice && state_.choice->kind == wanted; };
    auto* existing = new ChoiceCard("folder", QStringLiteral("Use a folder I already have"),
                                    qt(chosenText(state_, true, desktop_.home).value_or(std::string(texts::existingCard))),
                                    kind(Choice::Kind::existing), page);
    existing->setObjectName(QStringLiteral("choice-existing"));
    connect(existing, &ChoiceCard::clicked, this, [this] { pickExisting(); });
    layout->addWidget(existing);
    auto* fresh = new ChoiceCard("folder.badge.plus", QStringLiteral("Start a new folder"),
                                 qt(chosenText(state_, false, desktop_.home).value_or(std::string(texts::newCard))),
                                 kind(Choice::Kind::newFolder), page);
    fresh->setObjectName(QStringLiteral("choice-new"));
    connect(fresh, &ChoiceCard::clicked, this, [this] {
        // The first click has already put the default place into state_, so the page only has to
        // be built again to show it. A later click changes nothing by itself and leads to the
        // dialog.
        if (clickNewFolder(state_, desktop_.home)) {
            pickNew();
        } else {
            render();
        }
    });
    layout->addWidget(fresh);
    if (model_.hasBundledSample()) {
        auto* sample = new ChoiceCard("person.text.rectangle", QStringLiteral("Explore the sample library"),
                                      qt(texts::sampleCard), kind(Choice::Kind::sample), page);
        sample->setObjectName(QStringLiteral("choice-sample"));
        connect(sample, &ChoiceCard::clicked, this, [this] {
            state_.choice = Choice::sample();
            render();
        });
        layout->addWidget(sample);
    }
    // A sample that could not be prepared keeps the flow on this step, so its message appears here
    // below the cards.
    if (QWidget* error = errorLabel()) layout->addWidget(error);
    return page;
}

QWidget* WelcomeScreen::buildKeyStep() {
    QVBoxLayout* layout = nullptr;
    QWidget* page = column(18, &layout);
    layout->addWidget(stepTitle(2, qt(texts::keyTitle), qt(texts::keyText), page));
    auto* box = new RoundedPanel(12, SystemColor::secondaryBackground, page);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(18, 18, 18, 18);
    inner->setSpacing(10);
    inner->addWidget(styledLabel(QStringLiteral("API key"), TextStyle::headline, std::nullopt, box));
    keyField_ = new QLineEdit(qt(state_.apiKey), box);
    keyField_->setObjectName(QStringLiteral("apiKey"));
    keyField_->setEchoMode(QLineEdit::Password);
    keyField_->setPlaceholderText(qt(texts::keyPlaceholder));
    keyField_->setAccessibleName(QStringLiteral("API key"));
    keyField_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // textEdited reports only the user's typing. The field is made with its text from state_, so a
    // new render does not count as an edit of the key just saved.
    connect(keyField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        state_.apiKey = text.toStdString();
        // The field no longer holds the key just saved; that one stays where it went.
        if (keyPlace_.justSaved) {
            KeyPlace where = keyPlace_;
            where.justSaved = false;
            showKeyPlace(where);
        }
        // Only the footer is refreshed, as Skip and Check Key depend on whether the field is
        // blank. A render here would replace the field, and lose the cursor, at each keystroke.
        showFooter();
    });
    inner->addWidget(keyField_);
    auto* row = new QHBoxLayout;
    checkKey_ = new QPushButton(QStringLiteral("Check Key"), box);
    checkKey_->setObjectName(QStringLiteral("checkKey"));
    connect(checkKey_, &QPushButton::clicked, this, [this] { checkKey(); });
    row->addWidget(checkKey_);
    auto* link = buttons::link(qt(texts::keyLinkLabel), TextStyle::body, box);
    connect(link, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(QUrl(qt(texts::keyPage))); });
    row->addWidget(link);
    row->addStretch(1);
    inner->addLayout(row);
    if (state_.keyMessage) {
        QWidget* result = iconLabel(state_.keyWorks ? "checkmark.circle.fill" : "info.circle", qt(*state_.keyMessage),
                                    TextStyle::callout, state_.keyWorks ? SystemColor::green : SystemColor::secondaryText,
                                    true, box);
        result->setObjectName(QStringLiteral("keyMessage"));
        inner->addWidget(result);
    }
    layout->addWidget(box);
    // A key that could not be saved keeps the flow here, saying why.
    if (QWidget* error = errorLabel()) layout->addWidget(error);
    QWidget* kept = note("lock.shield", qt(keyPlaceText(keyPlace_, desktop_.home)), SystemColor::secondaryText, page);
    // value gives null when there is no second label, where an index would be out of range; the
    // users of keyKept_ test for null.
    keyKept_ = kept->findChildren<QLabel*>().value(1);  // after the icon
    if (keyKept_) keyKept_->setObjectName(QStringLiteral("keyKept"));
    layout->addWidget(kept);
    if (state_.isSample()) layout->addWidget(note("info.circle", qt(texts::sampleSkip), SystemColor::secondaryText, page));
    return page;
}

QWidget* WelcomeScreen::buildSourcesStep() {
    QVBoxLayout* layout = nullptr;
    QWidget* page = column(16, &layout);
    layout->addWidget(stepTitle(3, qt(texts::sourcesTitle), qt(texts::sourcesText), page));
    for (const texts::Item& item : texts::sources) {
        // Stays null for the sources without a control of their own; sourceRow then leaves the
        // trailing place out.
        QPushButton* trailing = nullptr;
        std::string text(item.text);
        // The symbol's name doubles as the key that tells the items apart. A changed icon in the
        // texts has to be changed here too, or the row loses its button.
        if (item.icon == "doc.on.doc") {
            trailing = new QPushButton(QStringLiteral("Open Folder"));
            trailing->setObjectName(QStringLiteral("openFolder"));
            connect(trailing, &QPushButton::clicked, this, [this] { openFolder(); });
        } else if (item.icon == "heart.text.square") {
            trailing = new QPushButton(QStringLiteral("Choose export.zip…"));
            trailing->setObjectName(QStringLiteral("chooseExport"));
            connect(trailing, &QPushButton::clicked, this, [this] { pickHealthExport(); });
            // After a successful copy the confirmation takes the place of the row's description,
            // and it is still there when the user leaves the step and comes back.
            if (state_.stagedHealth) text = *state_.stagedHealth;
        }
        QWidget* row = sourceRow(item.icon, qt(item.title), qt(text), trailing, page);
        row->setObjectName(QStringLiteral("source-") + qt(item.icon));
        layout->addWidget(row);
    }
    if (QWidget* error = errorLabel()) layout->addWidget(error);
    return page;
}

QWidget* WelcomeScreen::buildReadyStep() {
    QVBoxLayout* layout = nullptr;
    QWidget* page = column(20, &layout);
    auto* seal = new QLabel(page);
    seal->setPixmap(symbols::tinted("checkmark.seal.fill", 64, look::color(SystemColor::green)));
    layout->addWidget(seal, 0, Qt::AlignHCenter);
    QLabel* title = sizedLabel(qt(readyTitle(state_)), 32, true, page);
    title->setObjectName(QStringLiteral("readyTitle"));
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    // For the sample this is the working copy's folder, as the choice itself has no path. With no
    // folder the path line is left out, and the text falls back to "your folder".
    const auto folder = root();
    QLabel* text = leadText(qt(readyText(state_, folder, std::string(texts::samplePatient))), true);
    text->setObjectName(QStringLiteral("readyText"));
    layout->addWidget(centredText(text, 600, page));
    if (folder) {
        // Written as the folder card wrote it: "~/…" under the home folder.
        QLabel* path = selectable(styledLabel(qt(homeRelativePath(*folder, desktop_.home)), TextStyle::callout,
                                              SystemColor::tertiaryText, page));
        path->setObjectName(QStringLiteral("readyPath"));
        path->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        path->setAlignment(Qt::AlignHCenter);
        layout->addWidget(path);
    }
    return page;
}

void WelcomeScreen::go(int delta) {
    // The namespace is needed, because the member function of the same name hides the free one
    // that holds the rule.
    welcome::go(state_, delta);
    render();
}

void WelcomeScreen::next() {
    // The footer already disables the button during a job; this also stops a call that does not
    // come through it, so no second job starts beside the first.
    if (busy_) return;
    switch (nextAction(state_)) {
        case NextAction::finish:
            // Without a folder nothing happens and the flow stays open, as there would be no
            // library to hand to the model.
            if (const auto folder = root()) model_.finishWelcome(*folder);
            return;
        case NextAction::saveKeyOrAdvance:
            saveKeyOrAdvance();
            return;
        case NextAction::prepareSampleThenAdvance: prepareSampleThenAdvance(); return;
        case NextAction::advance: go(+1); return;
    }
}

void WelcomeScreen::setBusy(bool busy) {
    busy_ = busy;
    showFooter();
}

void WelcomeScreen::saveKeyOrAdvance() {
    // The comparison is with the settings in the model, not with the store, so whether Continue
    // saves or moves on is known at once, without waiting for the keyring.
    const auto key = keyToStore(state_, model_.settings().openaiAPIKey);
    if (!key) {
        go(+1);
        return;
    }
    // The keyring may take its time: the save runs in the background. The step stays until the
    // user has seen where the key went (the keyring may refuse it); the next Continue moves on.
    // A failed save keeps the user here with its message, so the key is not lost unnoticed.
    setBusy(true);
    runInBackground(
        this,
        [store = model_.settingsStore(), key = *key] {
            return attempt([&] {
                // The settings are loaded afresh and only the key is changed, so the other
                // settings are saved as they now stand in the store, not as the model remembers
                // them.
                zelt::Settings settings = store.load();
                settings.openaiAPIKey = key;
                // The key now comes from the field. Left set, the flag would go on marking it as
                // the environment's key in the settings the model receives.
                settings.keyFromEnvironment = false;
                // Only the save itself finds out whether the keyring took the key or the file had
                // to, so the place is taken from its result and travels back with the settings.
                settings.secretsPlace = store.save(settings);
                return settings;
            });
        },
        [this](Attempt<zelt::Settings> outcome) {
            // Busy ends before the render below; the new page would otherwise be built disabled,
            // as showFooter reads busy_.
            setBusy(false);
            if (outcome.value) {
                // This is what lets the next Continue move on: keyToStore then finds the typed key
                // equal to the stored one and returns none.
                model_.settings = *outcome.value;
                // From now on a late result of the constructor's settings read is ignored and
                // cannot replace the note about this save.
                keySaved_ = true;
                state_.error.reset();
                keyPlace_ = keyPlaceSaved(outcome.value->secretsPlace, outcome.value->settingsFile);
            } else {
                state_.error = outcome.failure.value_or("The key could not be saved.");
            }
            render();
        });
}

void WelcomeScreen::prepareSampleThenAdvance() {
    setBusy(true);
    model_.prepareSampleLibrary(this, [this](const Attempt<fs::path>& outcome) {
        setBusy(false);
        if (outcome.value) {
            // go clears an earlier error and renders by itself, while the failure branch stays on
            // the step and has to render on its own.
            go(+1);
        } else {
            state_.error = outcome.failure.value_or("The sample library could not be copied.");
            render();
        }
    });
}

void WelcomeScreen::checkKey() {
    const auto key = zelt::text::nilIfBlank(state_.apiKey);
    // The button is disabled for a blank key, so this is a second check; it also gives the test
    // the trimmed key that Continue would store.
    if (!key) return;
    state_.keyMessage = "Checking…";
    state_.keyWorks = false;
    render();
    keyTest_->start(*key, [this](const Attempt<KeyTest::Models>& outcome) {
        if (outcome.value) {
            state_.keyWorks = true;
            state_.keyMessage = keyWorksText(outcome.value->size());
        } else {
            state_.keyWorks = false;
            state_.keyMessage = outcome.failure.value_or("The key test was stopped.");
        }
        // The answer may come after the user has moved on. It is kept in state_ in any case and
        // shown on the next visit, while the step now on screen is not rebuilt.
        if (state_.step == Step::key) {
            render();
            if (keyField_) keyField_->setFocus();
        }
    });
    if (keyField_) keyField_->setFocus();
}

void WelcomeScreen::pickExisting() {
    // The Desktop functions may be left unset, and calling an empty std::function throws. A
    // cancelled dialog gives no folder, and the earlier choice then stays.
    if (!desktop_.chooseFolder) return;
    if (const auto folder = desktop_.chooseFolder(*this)) {
        state_.choice = Choice::existing(*folder);
        render();
    }
}

void WelcomeScreen::pickNew() {
    if (!desktop_.chooseNewLocation) return;
    // The dialog starts from the default place each time, even when the user has already chosen
    // another one.
    if (const auto location = desktop_.chooseNewLocation(*this, defaultNewFolder(desktop_.home))) {
        state_.choice = Choice::newFolder(*location);
        render();
    }
}

void WelcomeScreen::openFolder() {
    const auto folder = root();
    if (!folder) return;
    std::error_code ignored;  // the desktop is asked to open it all the same
    // A new folder has so far been only a path in state_, so it may have to be made before the
    // desktop can show it. An existing folder is left as it is.
    fs::create_directories(*folder, ignored);
    if (desktop_.openFolder) desktop_.openFolder(*folder);
}

void WelcomeScreen::pickHealthExport() {
    const auto folder = root();
    // Both are checked before the dialog opens, so the user is not asked for a file that could not
    // be copied anywhere.
    if (!folder || !desktop_.chooseExport) return;
    const auto chosen = desktop_.chooseExport(*this);
    if (!chosen) return;
    setBusy(true);
    // Both paths are copied into the job, which runs on after this function has returned. attempt
    // turns an exception from the copy into a failure text, and the callback shows it on this
    // step.
    runLongInBackground(
        this, [chosen = *chosen, folder = *folder] { return attempt([&] { stageHealthExport(chosen, folder); }); },
        [this](Attempt<std::monostate> outcome) {
            setBusy(false);
            if (outcome.value) {
                state_.stagedHealth = stagedHealthText();
            } else {
                state_.error = outcome.failure;
            }
            render();
        });
}

}  // namespace zeltara
