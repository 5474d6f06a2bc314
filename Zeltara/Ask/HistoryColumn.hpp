#pragma once

#include <QInputDialog>
#include <QPointer>

#include "Zeltara/Views/RoundedPanel.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ZeltCore/util/Clock.hpp"

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace zeltara {

class ChatModel;

// The column of saved conversations: "Conversations" with a button for a new one, one row per
// saved conversation (title, when it changed and its message count), the open one selected;
// a row's menu renames (through a prompt) or deletes it; under the rows, a line for those that
// could not be read. Only a left click or a key chooses a
// row, and so opens its conversation; the right button's menu leaves the open one (and the
// answer it may be writing) alone. Main thread only.
class HistoryColumn final : public RoundedPanel {
    Q_OBJECT
public:
    HistoryColumn(ChatModel& chat, std::function<zelt::Instant()> now, std::function<void()> focusQuestion,
                  QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    // The line under the list saying which saved conversations could not be read; hidden
    // when every one listed.
    QLabel* problem() const { return problem_; }
    // Opens the rename prompt of a saved conversation (the context menu's "Rename…").
    void rename(const std::string& id);
    QInputDialog* renamePrompt() const { return prompt_.data(); }
    void remove(const std::string& id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();
    void showSelection();
    void contextMenu(const QPoint& position);

    ChatModel& chat_;
    std::function<zelt::Instant()> now_;
    QListWidget* list_;
    QLabel* problem_;
    QPointer<QInputDialog> prompt_;
    bool filling_ = false;
    // Each row's two lines, recoloured when the row is selected.
    std::vector<std::pair<QLabel*, QLabel*>> rowLabels_;
};

}  // namespace zeltara
