/*
 * Builds the whole dialog in its constructor: a title, the reason, a framed list of steps, a small
 * note and the row of buttons. It keeps no members; the button handlers hold references to the
 * model and the defaults, so both must outlive the dialog. Three of the buttons close it through
 * reject(), so the dialog's result does not tell them apart; the one that shows the app's folder
 * leaves it open.
 */
#include "Zeltara/Shell/FullDiskAccessSheet.hpp"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara {
namespace {

// Plain text is the default so that QLabel does not guess a format from the content; the steps ask
// for Markdown because they carry bold words.
QLabel* wrapping(const QString& text, QWidget* parent, Qt::TextFormat format = Qt::PlainText) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(format);
    label->setWordWrap(true);
    return label;
}

}  // namespace

FullDiskAccessSheet::FullDiskAccessSheet(AppModel& model, StandardDefaults& defaults, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Give Zelt Full Disk Access"));
    setWindowModality(Qt::WindowModal);
    // With the width fixed, longer wrapped text can only make the dialog taller.
    setFixedWidth(600);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    QLabel* icon = symbolLabel("lock.shield", 22, this);
    auto* title = new QLabel(QStringLiteral("Give Zelt Full Disk Access"), this);
    QFont font = title->font();
    // Scaled from the label's own font, so the title follows the application's size: 10 points
    // become 13.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    titleRow->addWidget(icon);
    titleRow->addWidget(title);
    titleRow->addStretch();
    column->addLayout(titleRow);

    column->addWidget(wrapping(
        QStringLiteral("macOS lets Zelt read your Medical folder, but some actions on files that came from other apps or "
                       "from iCloud — like moving them to the Trash — need Full Disk Access. Apps can't turn this on "
                       "themselves; it takes three clicks:"),
        this));

    auto* steps = new QFrame(this);
    steps->setObjectName(QStringLiteral("steps"));
    // The selector names this one frame, which keeps the background off the labels inside it. The
    // colour is read once, while the dialog is being built.
    steps->setStyleSheet(QStringLiteral("#steps { background: %1; border-radius: 8px; }")
                             .arg(palette().color(QPalette::AlternateBase).name()));
    auto* stepColumn = new QVBoxLayout(steps);
    stepColumn->setContentsMargins(10, 10, 10, 10);
    stepColumn->setSpacing(6);
    // The escaped dot keeps Markdown from turning each line into a one-item list with its own
    // indent: the label receives "1\." and shows "1.". The escaped plus sign is likewise shown as
    // it stands.
    for (const QString& line :
         {QStringLiteral("1\\. Click **Open Full Disk Access Settings** below."),
          QStringLiteral("2\\. Turn on **Zelt**. If it isn't listed, click **\\+**, then choose it in your Medical folder "
                         "(**Show App in File Manager** helps)."),
          QStringLiteral("3\\. When macOS asks, choose **Quit & Reopen** — or come back here and click **Restart Zelt** in "
                         "the banner.")}) {
        stepColumn->addWidget(wrapping(line, steps, Qt::MarkdownText));
    }
    column->addWidget(steps);

    auto* note = wrapping(QStringLiteral("Without it, the app still works; when macOS blocks a Trash move, it asks the file "
                                         "manager to do it instead (you'll be asked once to allow that)."),
                          this);
    QFont small = note->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    note->setFont(small);
    // palette() gives a copy, so the changed colour takes effect only once the palette is set back
    // on the label.
    QPalette notePalette = note->palette();
    notePalette.setColor(QPalette::WindowText, look::color(SystemColor::secondaryText));
    note->setPalette(notePalette);
    column->addWidget(note);

    auto* buttons = new QHBoxLayout;
    auto* dontAsk = new QPushButton(QStringLiteral("Don't Ask Again"), this);
    auto* reveal = new QPushButton(QStringLiteral("Show App in File Manager"), this);
    auto* notNow = new QPushButton(QStringLiteral("Not Now"), this);
    auto* open = new QPushButton(QStringLiteral("Open Full Disk Access Settings"), this);
    // Push buttons in a dialog are auto-default, and a focused one would then take over Return.
    // With that off for these three, Return stays with the settings button wherever the focus is,
    // while Space still presses the focused one.
    for (QPushButton* button : {dontAsk, reveal, notNow}) button->setAutoDefault(false);
    open->setDefault(true);
    buttons->addWidget(dontAsk);
    buttons->addStretch();
    buttons->addWidget(reveal);
    buttons->addWidget(notNow);
    buttons->addWidget(open);
    column->addLayout(buttons);

    // The flag is stored before the dialog closes, so code that runs on closing already finds it
    // set.
    connect(dontAsk, &QPushButton::clicked, this, [this, &defaults] {
        defaults.setBoolean(keys::fullDiskAccessPromptDismissed.name, true);
        reject();
    });
    connect(reveal, &QPushButton::clicked, this, [] {
        // This is the folder that holds the running executable; the folder itself is opened,
        // without selecting the file.
        const QString folder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    });
    connect(notNow, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog is closed first, so it no longer blocks its parent window when the settings open.
    connect(open, &QPushButton::clicked, this, [this, &model] {
        reject();
        model.openFullDiskAccessSettings();
    });
}

}  // namespace zeltara
