/*
 * Edits one file name and has the library apply it. The constructor builds the form and asks for a
 * suggested name in the background; suggestionArrived takes the answer, and each change of the
 * text goes through refresh, which alone decides what is enabled and offered. apply sends the
 * rename to the model and closes the sheet on success. The flag renaming_ spans the time between
 * request and outcome and blocks a second request.
 */
#include "Zeltara/Documents/RenameSheet.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Documents/DocumentTexts.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Views/Look.hpp"

namespace zeltara::documents {

RenameSheet::RenameSheet(AppModel& model, std::string id, QWidget* parent)
    : QDialog(parent), model_(model), id_(std::move(id)) {
    setWindowTitle(QStringLiteral("Rename File"));
    setWindowModality(Qt::WindowModal);
    const std::optional<DocRow> row = model_.document(id_);
    // Besides filling the field, this is the mark for "not typed yet" that suggestionArrived
    // compares against. It stays empty when the document is not found.
    initialName_ = row ? QString::fromStdString(row->filename) : QString();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    // Lets the dialog follow its content when the suggestion button appears or disappears.
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto* title = new QLabel(QStringLiteral("Rename File"), this);
    title->setFont(look::font(TextStyle::title3));
    column->addWidget(title);
    auto* current = new QLabel(QStringLiteral("Current: ") + (row ? initialName_ : QString::fromStdString(id_)), this);
    // A file name that contains markup is shown literally.
    current->setTextFormat(Qt::PlainText);
    current->setTextInteractionFlags(Qt::TextSelectableByMouse);
    look::setTextColor(*current, SystemColor::secondaryText);
    column->addWidget(current);
    name_ = new QLineEdit(initialName_, this);
    name_->setPlaceholderText(QStringLiteral("New file name"));
    name_->setFixedWidth(460);
    column->addWidget(name_);
    useSuggestion_ = new QPushButton(this);
    useSuggestion_->setFlat(true);
    useSuggestion_->setCursor(Qt::PointingHandCursor);
    useSuggestion_->setAutoDefault(false);
    useSuggestion_->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 0; color: %1; }")
                                      .arg(look::color(SystemColor::accent).name()));
    column->addWidget(useSuggestion_, 0, Qt::AlignLeft);
    auto* hint = new QLabel(
        QStringLiteral("The file is renamed in place. Its transcription, translation, tags and notes stay attached."), this);
    hint->setFont(look::font(TextStyle::caption));
    look::setTextColor(*hint, SystemColor::secondaryText);
    column->addWidget(hint);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    rename_ = new QPushButton(QStringLiteral("Rename"), this);
    // Return is handled by the sheet itself, so that the field and the button submit once.
    for (QPushButton* button : {cancel, rename_}) button->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(rename_);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(rename_, &QPushButton::clicked, this, &RenameSheet::apply);
    // textChanged also fires for setText, so accepting the suggestion updates the buttons just as
    // typing does.
    connect(name_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(useSuggestion_, &QPushButton::clicked, this, [this] {
        if (suggestion_) name_->setText(QString::fromStdString(*suggestion_));
    });
    // Disables Rename for a blank name and hides the suggestion button, as there is no suggestion
    // yet.
    refresh();

    if (const AppModel::LibraryRef library = model_.readingLibrary()) {
        // The work captures the library reference and a copy of the id, not the sheet, so no
        // widget is touched off the main thread. Without a readable library there is simply no
        // suggestion.
        runInBackground(
            this, [library, id = id_] { return library->suggestedFilename(id); },
            [this](std::optional<std::string> suggestion) { suggestionArrived(std::move(suggestion)); });
    }
}

void RenameSheet::suggestionArrived(std::optional<std::string> suggestion) {
    // Stored before the field is set, because setText leads straight into refresh, which reads
    // suggestion_.
    suggestion_ = std::move(suggestion);
    // The suggestion fills the field only while the user has not typed.
    if (suggestion_ && name_->text() == initialName_) name_->setText(QString::fromStdString(*suggestion_));
    // Still needed when the text did not change, since no signal fires then: if the user has
    // already typed another name, this call makes the button appear.
    refresh();
}

void RenameSheet::refresh() {
    rename_->setEnabled(!renaming_ && zelt::text::nilIfBlank(name_->text().toStdString()).has_value());
    // Nothing is offered when the field already holds the suggestion.
    const bool offer = suggestion_ && QString::fromStdString(*suggestion_) != name_->text();
    useSuggestion_->setVisible(offer);
    if (offer) useSuggestion_->setText(QStringLiteral("Use suggested: ") + QString::fromStdString(*suggestion_));
}

void RenameSheet::apply() {
    // Return in the focused field reaches this even while the button is disabled, so the running
    // rename is checked here too.
    if (!model_.library() || renaming_) return;
    renaming_ = true;
    refresh();
    // Id and name are copied now; later typing does not alter the rename under way.
    const auto rename = [id = id_, name = name_->text().toStdString()](zelt::Library& writer, const std::stop_token&) {
        writer.rename(id, name);
    };
    model_.changeLibrary(rename, this, [this](const AppModel::ChangeOutcome& outcome) {
        // Cleared on failure as well, so that the user can correct the name and try again.
        renaming_ = false;
        refresh();
        // A refusal is in the alert by now; the sheet stays open with the typed name.
        if (outcome.value) accept();
    });
}

void RenameSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The button's shortcut does nothing while the name is blank; the field still submits.
        if (rename_->isEnabled() || name_->hasFocus()) apply();
        // The key is used up even when nothing was submitted, which keeps QDialog's own handling
        // of Return out of it.
        return;
    }
    // Other keys keep their usual meaning, such as Escape to cancel.
    QDialog::keyPressEvent(event);
}

}  // namespace zeltara::documents
