/*
 * Shows one document's record as a scrolling form: editable title, date and notes, then rows of
 * file facts. The constructor reads the record when a library is open, builds both sections, and
 * only then fills the fields, because the section methods create the widgets it fills. Typed text
 * lives in those widgets alone until save() checks the date and hands the model a closure that
 * applies it. A record that did not read sets recordProblem_, which closes the fields and makes
 * save() refuse. Later rows come in through showRow(), which leaves typed text alone.
 */
#include "Zeltara/DocumentDetail/DocumentEditView.hpp"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/DocumentDetail/DocumentLoad.hpp"
#include "Zeltara/DocumentDetail/DocumentTexts.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Shared/Workspace.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/WrappingButton.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara {
namespace {

// Handed to doctext::fileRows as its formatter. Qt counts milliseconds from 1970 UTC, so the clock
// behind Instant must share that epoch; the cast drops finer parts, so 1.9996 s becomes 1999 ms.
// The result is in the system's time zone and locale.
std::string localTime(zelt::Instant instant) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count();
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms), QLocale::ShortFormat).toStdString();
}

// A form whose fields go under their labels once the column is too narrow for both.
QFormLayout* narrowForm() {
    // Made without a parent: section() installs it on a panel, which then owns the form and the
    // widgets added to it.
    auto* form = new QFormLayout;
    form->setContentsMargins(10, 8, 10, 10);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

// A value of the file rows: it wraps, and a long word never widens the column.
QLabel* fileValue(const QString& text, QWidget* parent) {
    QLabel* label = selectable(styledLabel(text, TextStyle::body, std::nullopt, parent));
    // An explicit minimum replaces the label's own hint, which is at least as wide as its longest
    // word.
    label->setMinimumWidth(40);
    return label;
}

}  // namespace

DocumentEditView::DocumentEditView(AppModel& model, DocRow row, QWidget* parent)
    : QWidget(parent), model_(model), row_(std::move(row)) {
    // A record that is gone or does not read (damaged, kept from Zelt) holds the edits the fields
    // would show: the view says so, and its fields stay closed, so that a Save of what could not
    // be read never writes empty fields over the edits once the record reads again.
    if (const std::shared_ptr<zelt::Library> library = model_.library()) {
        try {
            // An empty result and an exception end alike: info_ holds nothing, and the block below
            // composes the note.
            info_ = library->loadRecord(row_.id);
        } catch (const std::exception&) {
            info_.reset();  // only when the memory ran out: the note says what the file itself gives
        }
        if (!info_) {
            // The helper may find no reason to give; the note then consists of the sentence about
            // the fields alone.
            recordProblem_ = unreadableRecordFiles(*library, row_.id, {"record.json"}).value_or("") +
                             " Your title, date and notes are not shown and cannot be saved until it reads again.";
            // A path can hold bytes that are not UTF-8, so it is made valid before it joins the
            // log text.
            model_.append(zelt::text::toValidUTF8(row_.path) + ": " + *recordProblem_);
        }
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll_ = scroll;
    // Everything wraps within the column: it never scrolls sideways.
    auto* column = scrollColumn(*scroll, {.margins = {12, 10, 12, 10}, .spacing = 14});
    if (recordProblem_) {
        QLabel* note = styledLabel(qt(*recordProblem_), TextStyle::caption, SystemColor::orange, scroll->widget());
        note->setObjectName(QStringLiteral("recordProblem"));
        note->setWordWrap(true);
        selectable(note);
        column->addWidget(note);
    }
    column->addWidget(editsSection());
    column->addWidget(fileSection());
    column->addStretch(1);
    outer->addWidget(scroll);

    // An override that is not set leaves its field empty, so the placeholder with the row's value
    // shows through. Setting text from code does not emit textEdited, so the date handler is not
    // run here.
    if (info_) {
        title_->setText(qt(info_->user.title.value_or("")));
        date_->setText(qt(info_->user.date.value_or("")));
        notes_->setPlainText(qt(info_->user.notes.value_or("")));
    }
    if (recordProblem_) {
        title_->setReadOnly(true);
        date_->setReadOnly(true);
        notes_->setReadOnly(true);
        // Disabling the button does not stop Ctrl+S, which calls save() directly; save() therefore
        // tests recordProblem_ itself.
        saveButton_->setEnabled(false);
        saveButton_->setToolTip(qt(*recordProblem_));
    }
}

// The body must not belong to another widget yet, as the panel takes it over. The returned box
// starts as a child of this view and moves into the scrolled column when the constructor adds it
// there.
QWidget* DocumentEditView::section(const QString& heading, QLayout* body) {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(styledLabel(heading, {.text = TextStyle::callout, .color = SystemColor::secondaryText,
                                            .weight = QFont::DemiBold, .wrap = true},
                                  box));
    auto* panel = new RoundedPanel(8, SystemColor::secondaryText, 0.06, box);
    panel->setLayout(body);
    column->addWidget(panel);
    return box;
}

QWidget* DocumentEditView::editsSection() {
    QFormLayout* form = narrowForm();
    title_ = new QLineEdit;
    title_->setPlaceholderText(qt(row_.title));
    title_->setToolTip(QStringLiteral("Your own title; leave it empty to use the one found in the document"));
    // Below this the field goes under its label.
    title_->setMinimumWidth(150);
    form->addRow(QStringLiteral("Title"), title_);

    date_ = new QLineEdit;
    date_->setPlaceholderText(qt(row_.docDate.value_or("unknown")));
    date_->setToolTip(QStringLiteral("YYYY, YYYY-MM or YYYY-MM-DD; leave it empty to use the document's date"));
    date_->setMinimumWidth(150);
    dateProblem_ = styledLabel(QString(), TextStyle::caption, SystemColor::red);
    dateProblem_->setWordWrap(true);
    dateProblem_->hide();
    auto* dateColumn = new QVBoxLayout;
    dateColumn->setSpacing(3);
    dateColumn->addWidget(date_);
    dateColumn->addWidget(dateProblem_);
    form->addRow(QStringLiteral("Date (YYYY-MM-DD)"), dateColumn);
    // The message speaks of the text that was refused, so the first keystroke in the field takes
    // it away.
    connect(date_, &QLineEdit::textEdited, this, [this] { dateProblem_->hide(); });

    notes_ = new QPlainTextEdit;
    notes_->setToolTip(QStringLiteral("Your notes on this document"));
    notes_->setMinimumWidth(150);
    // The height follows the font, from three lines to eight plus 12 pixels: with a line spacing
    // of 16 that is 60 to 140.
    const int line = notes_->fontMetrics().lineSpacing();
    notes_->setMinimumHeight(line * 3 + 12);
    notes_->setMaximumHeight(line * 8 + 12);
    form->addRow(QStringLiteral("Notes"), notes_);

    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    saveButton_ = new QPushButton(QStringLiteral("Save"));
    saveButton_->setToolTip(QStringLiteral("Save your edits (Ctrl+S)"));
    connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
    saveRow->addWidget(saveButton_);
    form->addRow(saveRow);
    auto* shortcut = new QShortcut(QKeySequence::Save, this);
    // Fires wherever the focus is in the window, even outside this view, which is why save() first
    // asks which screen is selected.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { save(); });
    return section(QStringLiteral("Your edits (saved with the document, override the AI; tags are edited above)"), form);
}

QWidget* DocumentEditView::fileSection() {
    QFormLayout* form = narrowForm();
    for (const auto& [name, value] : doctext::fileRows(row_, info_, localTime)) {
        QLabel* shown = fileValue(qt(value), nullptr);
        // Kept in row order, as showRow() later finds each label by its position.
        fileValues_.push_back(shown);
        form->addRow(qt(name), shown);
    }
    if (model_.library()) {
        auto* reveal = new WrappingButton(QStringLiteral("Show sidecar files (OCR text, translation, JSON)"));
        reveal->setToolTip(QStringLiteral("Show the document's record files in the file manager"));
        connect(reveal, &QPushButton::clicked, this, [this] {
            // The library is asked for again at the click, since it may have been closed after the
            // button was made.
            if (!model_.library()) return;
            workspace::reveal(model_.library()->paths().recordsDir() / row_.id / "record.json");
        });
        form->addRow(reveal);
    }
    return section(QStringLiteral("File"), form);
}

// For a newer row of the same document only: info_ is not read again, so another document's row
// would be shown beside this one's record.
void DocumentEditView::showRow(DocRow row) {
    if (row == row_) return;
    row_ = std::move(row);
    title_->setPlaceholderText(qt(row_.title));
    date_->setPlaceholderText(qt(row_.docDate.value_or("unknown")));
    const auto rows = doctext::fileRows(row_, info_, localTime);
    // Values meet labels by position; the loop stops at the shorter list, so neither is indexed
    // past its end.
    for (std::size_t i = 0; i < rows.size() && i < fileValues_.size(); ++i) fileValues_[i]->setText(qt(rows[i].second));
}

// Reads the record anew on each call but keeps nothing of it: after a true answer this view's
// fields stay closed, and a new view has to be built to edit them.
bool DocumentEditView::recordReadsAgain() const {
    if (!recordProblem_) return false;
    const std::shared_ptr<zelt::Library> library = model_.library();
    try {
        return library && library->loadRecord(row_.id).has_value();
    } catch (const std::exception&) {
        return false;  // the memory ran out: the note stays
    }
}

bool DocumentEditView::save() {
    if (model_.selection() != SidebarItem::documents) return false;
    if (recordProblem_) return false;  // the note above the fields says why
    const std::string title = title_->text().toStdString();
    const std::string date = date_->text().toStdString();
    const std::string notes = notes_->toPlainText().toStdString();
    // Tested before anything goes to the model, so a refused date holds back the title and the
    // notes too.
    if (auto problem = doctext::overrideDateProblem(date)) {
        dateProblem_->setText(qt(*problem));
        dateProblem_->show();
        return false;
    }
    dateProblem_->hide();
    // The closure owns copies of the three texts and so does not depend on the widgets when it
    // runs. A blank field becomes no override. Other members of the edits are left as the model
    // passes them in.
    model_.updateEdits(row_.id, [title, date, notes](zelt::UserEdits& edits) {
        edits.title = zelt::text::nilIfBlank(title);
        edits.date = zelt::text::nilIfBlank(date);
        edits.notes = zelt::text::nilIfBlank(notes);
    });
    return true;
}

}  // namespace zeltara
