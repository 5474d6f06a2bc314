#pragma once

#include <QFrame>

#include <cstddef>
#include <vector>

#include "Zeltara/Shell/PaletteItems.hpp"

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace zeltara {

class AppModel;

// The keyboard-driven panel for jumping to any screen, record or action. The entries are
// rebuilt from the model on every keystroke; Return runs the highlighted one after the palette
// has closed. Main thread only.
class CommandPalette final : public QFrame {
    Q_OBJECT
public:
    explicit CommandPalette(AppModel& model, QWidget* parent = nullptr);

    // Starts afresh: empty query, first row highlighted, the text field focused.
    void reset();
    void setQuery(const QString& query);
    void moveDown();
    void moveUp();
    // Runs the highlighted entry; nothing when the list is empty.
    void runHighlighted();

    std::size_t highlighted() const { return index_; }
    const std::vector<PaletteItem>& items() const { return items_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void setHighlight(std::size_t index);
    void run(std::size_t index);
    std::size_t drawnCount() const;

    AppModel& model_;
    QLineEdit* field_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QLabel* empty_ = nullptr;
    std::vector<PaletteItem> items_;
    std::vector<QFrame*> rowWidgets_;
    std::size_t index_ = 0;
};

}  // namespace zeltara
