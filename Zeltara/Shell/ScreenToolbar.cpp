/*
 * Shows the controls that belong to the selected screen and replaces them when something they
 * depend on changes. Signals from the selection, the stored defaults, the available sheets and the
 * conversation lead to rebuild(), which empties the row and fills it again from the screen's table
 * row. Buttons therefore take their enabled state and texts when built and are not updated in
 * place. The period picker is the exception: a changed stored period is passed to the existing
 * picker.
 */
#include "Zeltara/Shell/ScreenToolbar.hpp"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Measurements/TimeRange.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/Conversation.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Shell/ScreenTable.hpp"
#include "Zeltara/Views/RangePicker.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara {
namespace {

QToolButton* toolButton(const QString& title, const char* symbol, const QString& help, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(actionTitle(title));
    button->setIcon(symbols::icon(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setToolTip(help);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

ScreenToolbar::ScreenToolbar(AppModel& model, StandardDefaults& defaults, QWidget* parent)
    : QWidget(parent), model_(model), defaults_(defaults) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(8);
    model_.selection.onChange(this, [this] { rebuild(); });
    connect(&defaults_, &StandardDefaults::changed, this, [this](const QString& key) {
        const std::string changed = key.toStdString();
        // The history button's tooltip and click action both depend on this flag, so it matters
        // only while Ask is selected.
        if (changed == keys::askShowHistory.name && model_.selection() == SidebarItem::ask) rebuild();
        // A period changed on the screen shows in the picker, which keeps its own state.
        if (picker_ && changed == pickerKey_) {
            // The comparison leaves the picker alone when it already holds the stored value, so a
            // choice made in the picker is not set on it a second time.
            if (auto raw = defaults_.string(pickerKey_); raw && *raw != picker_->raw()) picker_->setRaw(*raw);
        }
    });
    model_.availableSheets.onChange(this, [this] { rebuild(); });
    // The conversation controls follow the conversation (busy, messages, saved ones).
    connect(&model_.conversation().stateChanged(), &FieldSignal::changed, this, [this] {
        if (model_.selection() == SidebarItem::ask) rebuild();
    });
    rebuild();
}

void ScreenToolbar::rebuild() {
    while (QLayoutItem* item = row_->takeAt(0)) {
        // Deletion waits for the event loop because rebuild() can run inside a button's own click,
        // for example when the history button changes its flag. Taking an item out of the layout
        // does not delete its widget, so both are handled here.
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // Uses the same dashboard fallback as ScreenHost, so the toolbar matches the screen shown.
    const ScreenRow& screen = screenRow(model_.selection().value_or(SidebarItem::dashboard));
    switch (screen.toolbar) {
        case ToolbarContent::visitSummary:
            addVisitSummary();
            break;
        case ToolbarContent::conversationControls:
            addConversationControls();
            break;
        case ToolbarContent::periodPicker:
            // A row that asks for the picker must have a period, since it is dereferenced
            // unchecked; labs and activity both have one.
            addPeriodPicker(*screen.period);
            break;
        case ToolbarContent::nothing: {
            // Nothing visible and nothing for assistive technology.
            auto* blank = new QWidget(this);
            blank->setFixedSize(1, 1);
            blank->setAccessibleName(QString());
            row_->addWidget(blank);
        }
    }
}

void ScreenToolbar::addVisitSummary() {
    auto* button = toolButton(QStringLiteral("Visit Summary"), "doc.richtext",
                              QStringLiteral("One-page summary to print or save as PDF for a doctor's visit (Shift+Ctrl+D)"),
                              this);
    connect(button, &QToolButton::clicked, this, [this] { model_.showVisitSummary = true; });
    // Follows the model's list of available sheets; the constructor's subscription rebuilds the
    // button when that list changes.
    button->setEnabled(model_.availableSheets().count("visitSummary") > 0);
    row_->addWidget(button);
}

void ScreenToolbar::addConversationControls() {
    Conversation& chat = model_.conversation();
    const bool showHistory = flagOf(defaults_, keys::askShowHistory);
    auto* history = toolButton(QStringLiteral("Conversations"), "sidebar.left",
                               showHistory ? QStringLiteral("Hide saved conversations") : QStringLiteral("Show saved conversations"),
                               this);
    history->setEnabled(chat.hasSavedChats());
    // The click stores the opposite of the value read at build time. With history shown, it stores
    // false, and the rebuild that follows offers "Show saved conversations".
    connect(history, &QToolButton::clicked, this, [this, showHistory] { defaults_.setBoolean(keys::askShowHistory.name, !showHistory); });
    row_->addWidget(history);

    auto* share = toolButton(QStringLiteral("Share"), "square.and.arrow.up", QStringLiteral("Copy or export this conversation"), this);
    share->setPopupMode(QToolButton::InstantPopup);
    share->setEnabled(chat.hasMessages());
    // setMenu() does not take ownership, so the menu is made a child of the button and goes away
    // with it on the next rebuild.
    auto* menu = new QMenu(share);
    menu->addAction(QStringLiteral("Copy Conversation"), this,
                    [&chat] { QApplication::clipboard()->setText(QString::fromStdString(chat.markdown())); });
    menu->addAction(QStringLiteral("Export as Markdown…"), this, [&chat] { chat.exportMarkdown(); });
    // Saving by hand is offered only when the saveChats setting is off.
    if (!model_.settings().saveChats) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Save This Conversation"), this, [&chat] { chat.save(); });
    }
    share->setMenu(menu);
    row_->addWidget(share);

    auto* newChat = toolButton(QStringLiteral("New Chat"), "square.and.pencil", QStringLiteral("Start a new conversation"), this);
    // A busy conversation can be replaced even before it has messages.
    newChat->setEnabled(chat.hasMessages() || chat.isBusy());
    connect(newChat, &QToolButton::clicked, this, [&chat] { chat.newChat(); });
    row_->addWidget(newChat);
}

void ScreenToolbar::addPeriodPicker(const DefaultsKey& key) {
    // A fresh picker per screen, at rest; it shares its stored period with the screen.
    const std::string current = textOf(defaults_, key);
    // The current time is passed as a function, so the picker can ask the model's clock whenever
    // it needs it. Choices go to the defaults under this key.
    auto* picker = new RangePicker(
        current, defaults_, [this] { return model_.clock().now(); },
        [this, name = key.name](const std::string& raw) { defaults_.set(name, raw); }, this);
    row_->addWidget(picker);
    picker_ = picker;
    // Holds only a view of the name, so the text must outlive the picker; rebuild() passes a key
    // from the constant screen table.
    pickerKey_ = key.name;
}

}  // namespace zeltara
