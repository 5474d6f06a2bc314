/*
 * Draws the command palette, a search field over a list of entries, and runs the chosen one.
 * Typing, a model reload and reset all lead to rebuild, which fetches the entries from
 * paletteItems, replaces the row widgets and restores the highlight through setHighlight. Arrow
 * keys and clicks arrive through the event filter, Return through a signal; choosing an entry ends
 * in run. These paths share items_, rowWidgets_ and index_: after a rebuild, row i shows
 * items_[i], for the first drawnCount() items.
 */
#include "Zeltara/Shell/CommandPalette.hpp"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Shell/PaletteRun.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara {
namespace {

// Plain text keeps a "<" in an entry's text from being read as markup. The size follows the
// inherited font: 10 pt becomes 8.5 pt.
QLabel* captionLabel(const QString& value, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return label;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1; border: none;").arg(look::color(SystemColor::separator).name()));
    return line;
}

}  // namespace

CommandPalette::CommandPalette(AppModel& model, QWidget* parent) : QFrame(parent), model_(model) {
    setObjectName(QStringLiteral("commandPalette"));
    setAccessibleName(QStringLiteral("Command palette"));
    setFixedWidth(640);
    const QColor border = look::color(SystemColor::secondaryText);
    // The selector by object name keeps the background and border off the child widgets, which a
    // bare rule would style too. An alpha of 77 out of 255 is about 30 %.
    setStyleSheet(QStringLiteral("#commandPalette { background: %1; border-radius: 14px; border: 1px solid rgba(%2,%3,%4,77); }")
                      .arg(palette().color(QPalette::Base).name())
                      .arg(border.red())
                      .arg(border.green())
                      .arg(border.blue()));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 89));
    shadow->setBlurRadius(30);
    shadow->setOffset(0, 12);
    setGraphicsEffect(shadow);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* search = new QHBoxLayout;
    search->setContentsMargins(14, 14, 14, 14);
    search->setSpacing(8);
    QLabel* glass = symbolLabel("magnifyingglass", 18, this);
    field_ = new QLineEdit(this);
    field_->setFrame(false);
    field_->setPlaceholderText(QStringLiteral("Jump to a screen, measurement, document… or type a question"));
    field_->setStyleSheet(QStringLiteral("background: transparent;"));
    QFont big = field_->font();
    big.setPointSizeF(big.pointSizeF() * 1.25);
    field_->setFont(big);
    // The field has the focus while the user types, so the arrow keys have to be caught before the
    // line edit handles them.
    field_->installEventFilter(this);
    auto* esc = captionLabel(QStringLiteral("esc"), this);
    esc->setStyleSheet(QStringLiteral("color: %1;").arg(look::color(SystemColor::secondaryText).name()));
    search->addWidget(glass);
    search->addWidget(field_, 1);
    search->addWidget(esc);
    column->addLayout(search);
    column->addWidget(divider(this));

    scroll_ = new QScrollArea(this);
    scroll_->setMaximumHeight(380);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    rows_ = scrollColumn(*scroll_, {.margins = {6, 6, 6, 6}});
    list_ = scroll_->widget();
    list_->setObjectName(QStringLiteral("paletteList"));
    list_->setStyleSheet(QStringLiteral("#paletteList { background: transparent; }"));
    column->addWidget(scroll_);
    empty_ = new QLabel(QStringLiteral("No matches"), this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(30, 30, 30, 30);
    empty_->setStyleSheet(QStringLiteral("color: %1;").arg(look::color(SystemColor::secondaryText).name()));
    column->addWidget(empty_);
    column->addWidget(divider(this));
    auto* hint = captionLabel(QStringLiteral("↑↓ to choose · Return to open · Ctrl+K to close"), this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setContentsMargins(6, 6, 6, 6);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(look::color(SystemColor::secondaryText).name()));
    column->addWidget(hint);

    connect(field_, &QLineEdit::textChanged, this, [this] {
        // New text gives a new list, in which the old position would mean some other entry, so the
        // highlight returns to the top.
        index_ = 0;
        rebuild();
    });
    // A reload while the palette is open changes its entries; the highlight stays in the list.
    for (const FieldSignal* signal : {model_.documents.signal(), model_.analytes.signal(), model_.studies.signal()}) {
        // Unlike typing, a reload leaves index_ alone: the highlight keeps its position rather
        // than its entry, and rebuild clamps it to the new list.
        connect(signal, &FieldSignal::changed, this, [this] { rebuild(); });
    }
    connect(field_, &QLineEdit::returnPressed, this, &CommandPalette::runHighlighted);
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape acts only while the focus is in the palette or one of its children. It just clears
    // the model's flag; the widget does not hide itself here.
    cancel->setContext(Qt::WidgetWithChildrenShortcut);
    connect(cancel, &QShortcut::activated, this, [this] { model_.showPalette = false; });
    // Comes last because it uses the list, the scroll area and the empty label made above.
    rebuild();
}

// Clearing a field that is already empty emits no textChanged, so the highlight and the rows are
// reset explicitly as well.
void CommandPalette::reset() {
    field_->clear();
    index_ = 0;
    rebuild();
    field_->setFocus();
}

// Goes through textChanged, so it resets the highlight and rebuilds just as typing does; setting
// the text already there does nothing.
void CommandPalette::setQuery(const QString& query) { field_->setText(query); }

// The list may hold more entries than are drawn. The highlight, the arrow keys and run are bounded
// by this count, so an entry without a row cannot be chosen.
std::size_t CommandPalette::drawnCount() const { return std::min(items_.size(), paletteDrawnRows); }

void CommandPalette::moveDown() { setHighlight(highlightDown(index_, drawnCount())); }
void CommandPalette::moveUp() { setHighlight(highlightUp(index_, drawnCount())); }
void CommandPalette::runHighlighted() { run(index_); }

void CommandPalette::run(std::size_t index) {
    // Covers Return on an empty list (0 >= 0), and a queued click whose position is gone by the
    // time it runs.
    if (index >= drawnCount()) return;
    // The palette closes before the entry's action runs; the entry outlives the rebuild.
    const PaletteItem item = items_[index];
    if (model_.showPalette()) model_.showPalette = false;
    runPaletteItem(model_, item);
}

// One filter serves the search field and every row. Returning true consumes the event, so the line
// edit never sees Up or Down; what is not handled goes on to QFrame.
bool CommandPalette::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down) {
            moveDown();
            return true;
        }
        if (key == Qt::Key_Up) {
            moveUp();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        // Only rows carry this property, so a release on the search field gives an invalid value
        // and falls through.
        const QVariant row = watched->property("paletteIndex");
        if (row.isValid()) {
            const auto index = static_cast<std::size_t>(row.toULongLong());
            setHighlight(index);
            // The row is deleted by the rebuild that the closing palette may start.
            QMetaObject::invokeMethod(this, [this, index] { run(index); }, Qt::QueuedConnection);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Replaces all rows from the current model and query, whatever changed; there is no partial
// update.
void CommandPalette::rebuild() {
    PaletteSources sources{model_.analytes(), model_.studies(), model_.activeDocuments(), model_.settings().hasAPIKey(),
                           model_.availableSheets().count("visitSummary") > 0,
                           model_.availableSheets().count("mailImport") > 0};
    items_ = paletteItems(sources, field_->text().toStdString());
    // drawnCount reads items_, so the clamp must follow the assignment to be against the new list.
    index_ = clampHighlight(index_, drawnCount());

    // Deleting a row also takes it out of the layout. The loop after this removes what is left,
    // such as the stretch of the previous rebuild, which would otherwise pile up and push the new
    // rows down.
    for (QFrame* row : rowWidgets_) delete row;
    rowWidgets_.clear();
    while (QLayoutItem* item = rows_->takeAt(0)) delete item;
    for (std::size_t i = 0; i < drawnCount(); ++i) {
        const PaletteItem& item = items_[i];
        auto* row = new QFrame(list_);
        // The names set on the row and its labels are what the style sheets in setHighlight select
        // by; renaming one here without the other loses its colours.
        row->setObjectName(QStringLiteral("paletteRow"));
        row->setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 6, 12, 6);
        layout->setSpacing(10);
        QLabel* icon = symbolLabel(item.icon, 18, row);
        icon->setObjectName(QStringLiteral("icon"));
        icon->setFixedWidth(22);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* title = new QLabel(qt(item.title), row);
        title->setObjectName(QStringLiteral("title"));
        title->setTextFormat(Qt::PlainText);
        auto* subtitle = captionLabel(qt(item.subtitle), row);
        subtitle->setObjectName(QStringLiteral("subtitle"));
        texts->addWidget(title);
        texts->addWidget(subtitle);
        auto* kind = captionLabel(qt(item.kind), row);
        // Shares the subtitle's name so that the same rule colours both.
        kind->setObjectName(QStringLiteral("subtitle"));
        layout->addWidget(icon);
        layout->addLayout(texts, 1);
        layout->addWidget(kind);
        row->installEventFilter(this);
        // Read back by eventFilter. It stays equal to the place in items_ because every rebuild
        // makes the rows anew.
        row->setProperty("paletteIndex", static_cast<qulonglong>(i));
        rows_->addWidget(row);
        rowWidgets_.push_back(row);
    }
    // Takes up the spare height, so that a few rows stay together at the top.
    rows_->addStretch();
    empty_->setVisible(items_.empty());
    scroll_->setVisible(!items_.empty());
    // Back to the top first; setHighlight then scrolls only as far as the highlighted row needs.
    // In the other order the highlight could end up out of view.
    scroll_->verticalScrollBar()->setValue(0);
    setHighlight(index_);
}

// Restyles every row rather than just the old and the new one, so it is also right after a
// rebuild, when no row has a style yet.
void CommandPalette::setHighlight(std::size_t index) {
    index_ = clampHighlight(index, drawnCount());
    const QString secondary = look::color(SystemColor::secondaryText).name();
    const QString accent = look::color(SystemColor::accent).name();
    const QString primary = palette().color(QPalette::Text).name();
    for (std::size_t i = 0; i < rowWidgets_.size(); ++i) {
        const bool on = i == index_;
        rowWidgets_[i]->setStyleSheet(
            on ? QStringLiteral("#paletteRow { background: %1; border-radius: 7px; } QLabel#title { color: white; } "
                                "QLabel#subtitle { color: rgba(255,255,255,204); }")
                     .arg(accent)
               : QStringLiteral("#paletteRow { background: transparent; } QLabel#title { color: %1; } "
                                "QLabel#subtitle { color: %2; }")
                     .arg(primary, secondary));
    }
    // With an empty list no row stands at index_, and the check keeps the lookup from running past
    // the end.
    if (index_ < rowWidgets_.size()) scroll_->ensureWidgetVisible(rowWidgets_[index_], 0, 0);
}

}  // namespace zeltara
