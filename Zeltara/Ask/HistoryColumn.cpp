#include "Zeltara/Ask/HistoryColumn.hpp"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "Zeltara/Ask/AskTexts.hpp"
#include "Zeltara/Ask/ChatModel.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/WrappedLines.hpp"

namespace zeltara {

namespace {
constexpr int historyColumnWidth = 230;
// A row's cell, and the room for its lines inside it.
constexpr int historyRowWidth = historyColumnWidth - 16;
constexpr int historyRowPadding = 8;

// The width a title bar needs for the whole title of `window`: the title as the window manager
// gets it (" — " and the application's name added) in a bold font, a fifth more for a title
// font larger than the window's, and room for its buttons and margins.
int historyPromptTitleBarWidth(const QWidget& window) {
    QFont font = window.font();
    font.setBold(true);
    const QString shown = window.windowTitle() + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    const int button = 2 * QFontMetrics(font).height();
    return look::textWidth(font, shown) * 6 / 5 + 4 * button;
}

}  // namespace

HistoryColumn::HistoryColumn(ChatModel& chat, std::function<zelt::Instant()> now, std::function<void()> focusQuestion,
                             QWidget* parent)
    : RoundedPanel(0, SystemColor::secondaryBackground, parent), chat_(chat), now_(std::move(now)) {
    setFixedWidth(historyColumnWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 9, 12, 9);
    row->addWidget(styledLabel(QStringLiteral("Conversations"), TextStyle::headline, std::nullopt, header));
    row->addStretch(1);
    auto* plus = new QToolButton(header);
    plus->setObjectName(QStringLiteral("newConversation"));
    plus->setIcon(symbols::icon("plus"));
    plus->setAutoRaise(true);
    plus->setToolTip(QStringLiteral("New conversation"));
    plus->setAccessibleName(QStringLiteral("New conversation"));
    connect(plus, &QToolButton::clicked, this, [this, focusQuestion] {
        chat_.newChat();
        if (focusQuestion) focusQuestion();
    });
    row->addWidget(plus);
    column->addWidget(header);
    column->addWidget(divider(this, SystemColor::separator, 1));

    list_ = new QListWidget(this);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    column->addWidget(list_, 1);
    // A row the user selects (a click, the arrow keys) opens its conversation. A row that only
    // becomes current does not: the list makes its first row current when it takes the focus
    // (a Tab, the focus coming back after the menu's prompt) while no conversation of it is open.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = list_->selectedItems();
        if (filling_ || chosen.size() != 1) return;
        const int row = list_->row(chosen.front());
        if (row < 0 || row >= int(chat_.chatList().size())) return;
        const std::string id = chat_.chatList()[std::size_t(row)].id;
        chat_.openChat(id);
    });
    connect(list_, &QListWidget::customContextMenuRequested, this, &HistoryColumn::contextMenu);
    list_->viewport()->installEventFilter(this);

    problem_ = styledLabel(QString(), TextStyle::caption, SystemColor::secondaryText, this);
    problem_->setObjectName(QStringLiteral("historyProblem"));
    problem_->setContentsMargins(8, 6, 8, 6);
    problem_->setWordWrap(true);
    column->addWidget(problem_);

    column->addWidget(divider(this, SystemColor::separator, 1));
    QLabel* footnote = styledLabel(QStringLiteral("Text only \u2014 audio is never saved."), TextStyle::caption2,
                                   SystemColor::secondaryText, this);
    footnote->setContentsMargins(6, 6, 6, 6);
    footnote->setWordWrap(true);
    column->addWidget(footnote);

    chat_.chatList.onChange(this, [this] { refill(); });
    chat_.chatListProblem.onChange(this, [this] { refill(); });
    chat_.chat.onChange(this, [this] { showSelection(); });
    refill();
}

bool HistoryColumn::eventFilter(QObject* watched, QEvent* event) {
    // The list makes the row under any button current, which would open that conversation (and
    // cut off the answer being written) before the right button's menu even shows. The menu
    // comes from its own event, which still arrives.
    if (watched == list_->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return true;
            break;
        default:
            break;
        }
    }
    return RoundedPanel::eventFilter(watched, event);
}

void HistoryColumn::refill() {
    const auto& problem = chat_.chatListProblem();
    problem_->setText(QString::fromStdString(problem.value_or(std::string())));
    problem_->setVisible(problem.has_value());
    filling_ = true;
    list_->clear();
    rowLabels_.clear();
    const zelt::Instant now = now_();
    for (const auto& summary : chat_.chatList()) {
        auto* item = new QListWidgetItem(list_);
        auto* cell = new QWidget(list_);
        auto* lines = new QVBoxLayout(cell);
        lines->setContentsMargins(historyRowPadding, 2 + 4, historyRowPadding, 2 + 4);
        lines->setSpacing(2);
        // Wrapped and cut here rather than by the label, so the label, and with it the row, is
        // exactly as tall as the lines shown.
        const QString fullTitle = QString::fromStdString(summary.title);
        QLabel* title = styledLabel(QString(), TextStyle::body, std::nullopt, cell);
        title->setText(wrappedLines(fullTitle, title->font(), historyRowWidth - 2 * historyRowPadding, 2).join(QLatin1Char('\n')));
        title->setAccessibleName(fullTitle);
        lines->addWidget(title);
        QLabel* subtitle = styledLabel(QString::fromStdString(ask::historySubtitle(summary.updatedAt, summary.messageCount, now)),
                                       TextStyle::caption, SystemColor::secondaryText, cell);
        lines->addWidget(subtitle);
        rowLabels_.emplace_back(title, subtitle);
        cell->setFixedWidth(historyRowWidth);
        item->setSizeHint(QSize(historyRowWidth, cell->sizeHint().height()));
        item->setToolTip(plainToolTip(QString::fromStdString(summary.title)));
        list_->setItemWidget(item, cell);
    }
    filling_ = false;
    showSelection();
}

void HistoryColumn::showSelection() {
    filling_ = true;
    const auto& list = chat_.chatList();
    int selected = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].id == chat_.chat().id) selected = int(i);
    }
    list_->setCurrentRow(selected);
    if (selected < 0) list_->clearSelection();
    // A selected row's lines take the selection's text colour, so they stay legible, also
    // after a change of appearance (which would give the subtitle its grey again).
    for (std::size_t i = 0; i < rowLabels_.size(); ++i) {
        auto [title, subtitle] = rowLabels_[i];
        if (int(i) == selected) {
            look::setSelectionTextColor(*title);
            look::setSelectionTextColor(*subtitle);
        } else {
            look::setTextColor(*title, SystemColor::text);
            look::setTextColor(*subtitle, SystemColor::secondaryText);
        }
    }
    filling_ = false;
}

void HistoryColumn::contextMenu(const QPoint& position) {
    const int row = list_->row(list_->itemAt(position));
    if (row < 0 || row >= int(chat_.chatList().size())) return;
    // The menu acts on the conversation it was opened on, by its id: while it is open a save can
    // list the conversations again, and the row may then be another one.
    const std::string id = chat_.chatList()[std::size_t(row)].id;
    QMenu menu(this);
    menu.addAction(QStringLiteral("Rename\u2026"), this, [this, id] { rename(id); });
    QAction* remove = menu.addAction(QStringLiteral("Delete"), this, [this, id] { this->remove(id); });
    remove->setIcon(symbols::icon("trash"));
    menu.exec(list_->viewport()->mapToGlobal(position));
}

void HistoryColumn::rename(const std::string& id) {
    const auto& list = chat_.chatList();
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto& summary) { return summary.id == id; });
    if (found == list.end()) return;
    const auto summary = *found;
    if (prompt_) prompt_->deleteLater();
    prompt_ = new QInputDialog(window());
    prompt_->setWindowTitle(QStringLiteral("Rename Conversation"));
    prompt_->setLabelText(QStringLiteral("Title"));
    prompt_->setTextValue(QString::fromStdString(summary.title));
    prompt_->setOkButtonText(QStringLiteral("Rename"));
    prompt_->setCancelButtonText(QStringLiteral("Cancel"));
    prompt_->setWindowModality(Qt::WindowModal);
    // Only as wide as its field, the prompt had its title cut to "Rena… — Zelt". Its layout
    // sizes it to its contents, so the room is given to the field.
    if (auto* field = prompt_->findChild<QLineEdit*>()) {
        const QMargins margins = prompt_->layout() ? prompt_->layout()->contentsMargins() : QMargins();
        field->setMinimumWidth(historyPromptTitleBarWidth(*prompt_) - margins.left() - margins.right());
    }
    connect(prompt_, &QInputDialog::textValueSelected, this,
            [this, id = summary.id](const QString& title) { chat_.renameChat(id, title.toStdString()); });
    connect(prompt_, &QDialog::finished, prompt_, &QObject::deleteLater);
    prompt_->open();
}

void HistoryColumn::remove(const std::string& id) {
    // A copy: deleting lists the conversations again.
    chat_.deleteChat(std::string(id));
}

}  // namespace zeltara
