#pragma once

#include <QScrollArea>

#include <functional>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;

namespace zeltara {

class ClickablePanel;

// What Ask shows before the first question: its picture and title, what the assistant does,
// the suggested questions in as many columns as fit, and which models answer (or that a key is
// needed). Main thread only.
class StartingScreen final : public QScrollArea {
    Q_OBJECT
public:
    explicit StartingScreen(std::function<void(const std::string& question)> send, QWidget* parent = nullptr);

    // The caption under the suggestions.
    void setCaption(const std::string& text);
    QString caption() const;
    const std::vector<ClickablePanel*>& suggestionButtons() const { return suggestions_; }
    int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QWidget* gridHost_;
    QGridLayout* grid_;
    QLabel* caption_;
    std::vector<ClickablePanel*> suggestions_;
    int columns_ = 0;
};

}  // namespace zeltara
