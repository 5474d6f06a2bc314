/*
 * Shows the tags of the edited documents in one row and turns clicks and typed text into library
 * changes. The icon and the field are permanent; chips and suggestions are listed in built_ and
 * replaced as a whole by rebuild. An edit does not touch docs_: it goes to the model with the tag
 * and the document ids, and the chips change once setDocuments brings new rows. TagRules decides
 * which chips and suggestions appear.
 */
#include "Zeltara/Documents/TagEditor.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Documents/DocumentCommands.hpp"
#include "Zeltara/Documents/TagRules.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara::documents {
namespace {

// "#tag" with a remove button, teal on a teal capsule.
class TagChip final : public QWidget {
public:
    // The chip knows nothing of the library; its button just runs the callback it was given.
    TagChip(const TagChipContent& content, std::function<void()> remove, QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(7, 2, 5, 2);
        row->setSpacing(3);
        auto* text = new QLabel(QString::fromStdString(content.text), this);
        // Shows a tag that contains markup literally.
        text->setTextFormat(Qt::PlainText);
        QFont font = look::font(TextStyle::caption);
        font.setWeight(QFont::Medium);
        text->setFont(font);
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, look::color(SystemColor::teal));
        text->setPalette(palette);
        row->addWidget(text);
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setIcon(symbols::tinted("xmark.circle.fill", 12, look::color(SystemColor::secondaryText)));
        button->setIconSize({12, 12});
        // Uses the bare tag, without the "#" and the count that the visible text may carry.
        button->setAccessibleName(QStringLiteral("Remove tag ") + QString::fromStdString(content.tag));
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
        connect(button, &QToolButton::clicked, this, std::move(remove));
        row->addWidget(button);
        // Keeps the chip at its natural size when the row has width to spare.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(look::color(SystemColor::teal, 0.15));
        // A radius of half the height makes the ends semicircles: a chip 20 high gets a radius of
        // 10.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

}  // namespace

TagEditor::TagEditor(AppModel& model, std::vector<DocRow> docs, QWidget* parent)
    : QWidget(parent), model_(model), docs_(std::move(docs)) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both bars off, chips that do not fit are scrolled without a bar taking space from the
    // single line.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the content widen to the viewport, so that the stretch at the end of the row can push
    // everything to the left.
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    row_ = new QHBoxLayout(content);
    row_->setContentsMargins(0, 2, 0, 2);
    row_->setSpacing(6);
    auto* icon = new QLabel(content);
    icon->setPixmap(symbols::tinted("tag", 13, look::color(SystemColor::secondaryText)));
    row_->addWidget(icon);
    field_ = new QLineEdit(content);
    field_->setFrame(false);
    field_->setPlaceholderText(QStringLiteral("Add tag"));
    field_->setFont(look::font(TextStyle::caption));
    field_->setFixedWidth(90);
    // With no frame and a clear base, the field reads as part of the row.
    QPalette clear = field_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(clear);
    connect(field_, &QLineEdit::returnPressed, this, [this] { addTyped(); });
    row_->addWidget(field_);
    row_->addStretch();
    // The layout has to be on the content before this call, or the scroll area does not show it
    // properly.
    scroll->setWidget(content);
    outer->addWidget(scroll);
    setFixedHeight(30);
    // Suggestions follow the library's tags, which change with any document.
    model_.documents.onChange(this, [this] { rebuild(); });
    // Chips and suggestions need field_ and row_ in place, so this comes at the end.
    rebuild();
}

void TagEditor::setDocuments(std::vector<DocRow> docs) {
    // Equal rows leave the widgets alone. Text half typed in the field survives a rebuild as well,
    // because the field is not in built_.
    if (docs == docs_) return;
    docs_ = std::move(docs);
    rebuild();
}

// Gives each change its own list of targets, so a later setDocuments cannot redirect a change
// already requested.
std::vector<std::string> TagEditor::ids() const {
    std::vector<std::string> ids;
    for (const DocRow& row : docs_) ids.push_back(row.id);
    return ids;
}

// Takes the tag off all edited documents, including when only some of them carry it. The closure
// owns copies of the tag and the ids, as the chip that supplied the tag may be gone when it runs.
void TagEditor::removeTag(const std::string& tag) {
    const auto targets = ids();
    model_.changeLibrary(
        [tag, targets](zelt::Library& library, const std::stop_token&) { library.removeTags({tag}, targets); });
}

// Commas separate several tags: "blood,2024" asks for two in a single change.
void TagEditor::addTyped() {
    const auto tags = typedTags(field_->text().toStdString());
    const auto targets = ids();
    model_.changeLibrary(
        [tags, targets](zelt::Library& library, const std::stop_token&) { library.addTags(tags, targets); });
    // Cleared at once, without waiting for the library.
    field_->clear();
}

void TagEditor::addTag(const std::string& tag) {
    const auto targets = ids();
    model_.changeLibrary(
        [tag, targets](zelt::Library& library, const std::stop_token&) { library.addTags({tag}, targets); });
}

void TagEditor::rebuild() {
    // A rebuild can be reached from a click on one of these widgets; deleteLater keeps the sender
    // alive until its signal has returned.
    for (QWidget* widget : built_) widget->deleteLater();
    built_.clear();
    QWidget* content = field_->parentWidget();
    int at = 1;  // after the icon
    for (const TagChipContent& chip : tagChips(docs_)) {
        // The tag is captured by value, because the chip list lasts only as long as this loop.
        auto* widget = new TagChip(chip, [this, tag = chip.tag] { removeTag(tag); }, content);
        row_->insertWidget(at++, widget);
        built_.push_back(widget);
    }
    at++;  // past the field
    // Reads the library's tags afresh but compares them with docs_, the rows last handed in.
    for (const std::string& tag : tagSuggestions(model_.allTags(), docs_)) {
        auto* button = new QToolButton(content);
        button->setAutoRaise(true);
        button->setText(QStringLiteral("+ ") + QString::fromStdString(tag));
        button->setFont(look::font(TextStyle::caption));
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, look::color(SystemColor::secondaryText));
        button->setPalette(palette);
        connect(button, &QToolButton::clicked, this, [this, tag] { addTag(tag); });
        row_->insertWidget(at++, button);
        built_.push_back(button);
    }
}

}  // namespace zeltara::documents
