#include "Zeltara/DocumentDetail/DocumentEditView.hpp"

#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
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
#include "Zeltara/DocumentDetail/DocumentTexts.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Shared/Workspace.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

std::string localTime(zelt::Instant instant) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count();
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms), QLocale::ShortFormat).toStdString();
}

}  // namespace

DocumentEditView::DocumentEditView(AppModel& model, DocRow row, QWidget* parent)
    : QWidget(parent), model_(model), row_(std::move(row)) {
    // A record that cannot be read leaves the fields empty and hides the processing rows.
    try {
        if (model_.library()) info_ = model_.library()->loadRecord(row_.id);
    } catch (const std::exception&) {
        info_.reset();
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(14);
    column->addWidget(editsSection());
    column->addWidget(fileSection());
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    if (info_) {
        title_->setText(qt(info_->user.title.value_or("")));
        date_->setText(qt(info_->user.date.value_or("")));
        notes_->setPlainText(qt(info_->user.notes.value_or("")));
    }
}

QWidget* DocumentEditView::editsSection() {
    auto* box = new QGroupBox(QStringLiteral("Your edits (saved with the document, override the AI; tags are edited above)"), this);
    auto* form = new QFormLayout(box);
    title_ = new QLineEdit(box);
    title_->setPlaceholderText(qt(row_.title));
    title_->setToolTip(QStringLiteral("Your own title; leave it empty to use the one found in the document"));
    form->addRow(QStringLiteral("Title"), title_);

    date_ = new QLineEdit(box);
    date_->setPlaceholderText(qt(row_.docDate.value_or("unknown")));
    date_->setToolTip(QStringLiteral("YYYY, YYYY-MM or YYYY-MM-DD; leave it empty to use the document's date"));
    dateProblem_ = styledLabel(QString(), TextStyle::caption, SystemColor::red, box);
    dateProblem_->setWordWrap(true);
    dateProblem_->hide();
    auto* dateColumn = new QVBoxLayout;
    dateColumn->setSpacing(3);
    dateColumn->addWidget(date_);
    dateColumn->addWidget(dateProblem_);
    form->addRow(QStringLiteral("Date (YYYY-MM-DD)"), dateColumn);
    connect(date_, &QLineEdit::textEdited, this, [this] { dateProblem_->hide(); });

    notes_ = new QPlainTextEdit(box);
    notes_->setToolTip(QStringLiteral("Your notes on this document"));
    const int line = notes_->fontMetrics().lineSpacing();
    notes_->setMinimumHeight(line * 3 + 12);
    notes_->setMaximumHeight(line * 8 + 12);
    form->addRow(QStringLiteral("Notes"), notes_);

    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    auto* saveButton = new QPushButton(QStringLiteral("Save"), box);
    saveButton->setToolTip(QStringLiteral("Save your edits (Ctrl+S)"));
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    saveRow->addWidget(saveButton);
    form->addRow(saveRow);
    auto* shortcut = new QShortcut(QKeySequence::Save, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { save(); });
    return box;
}

QWidget* DocumentEditView::fileSection() {
    auto* box = new QGroupBox(QStringLiteral("File"), this);
    auto* form = new QFormLayout(box);
    for (const auto& [name, value] : doctext::fileRows(row_, info_, localTime)) {
        form->addRow(qt(name), selectable(styledLabel(qt(value), TextStyle::body, std::nullopt, box)));
    }
    if (model_.library()) {
        auto* reveal = new QPushButton(QStringLiteral("Show sidecar files (OCR text, translation, JSON)"), box);
        reveal->setToolTip(QStringLiteral("Show the document's record files in the file manager"));
        connect(reveal, &QPushButton::clicked, this, [this] {
            if (!model_.library()) return;
            workspace::reveal(model_.library()->paths().recordsDir() / row_.id / "record.json");
        });
        form->addRow(reveal);
    }
    return box;
}

bool DocumentEditView::save() {
    if (model_.selection() != SidebarItem::documents) return false;
    const std::string title = title_->text().toStdString();
    const std::string date = date_->text().toStdString();
    const std::string notes = notes_->toPlainText().toStdString();
    if (auto problem = doctext::overrideDateProblem(date)) {
        dateProblem_->setText(qt(*problem));
        dateProblem_->show();
        return false;
    }
    dateProblem_->hide();
    model_.updateEdits(row_.id, [title, date, notes](zelt::UserEdits& edits) {
        edits.title = zelt::text::nilIfBlank(title);
        edits.date = zelt::text::nilIfBlank(date);
        edits.notes = zelt::text::nilIfBlank(notes);
    });
    return true;
}

}  // namespace zeltara
