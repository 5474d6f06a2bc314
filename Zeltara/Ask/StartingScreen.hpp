#pragma once

#include <QScrollArea>

#include <functional>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;

namespace zeltara {

class ClickablePanel;

// What Ask shows before the first question: its picture and title, what the assistant does,
// the suggested questions in as many columns as fit, the button that starts a voice
// conversation, and which models answer (or that a key is needed). Main thread only.
class StartingScreen final : public QScrollArea {
    Q_OBJECT
public:
    StartingScreen(std::function<void(const std::string& question)> send, std::function<void()> startVoice,
                   QWidget* parent = nullptr);

    // The caption under the suggestions.
    void setCaption(const std::string& text);
    QString caption() const;
    void setVoiceEnabled(bool enabled);
    QPushButton* voiceButton() const { return voice_; }
    const std::vector<ClickablePanel*>& suggestionButtons() const { return suggestions_; }
    int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QWidget* gridHost_;
    QGridLayout* grid_;
    QLabel* caption_;
    QPushButton* voice_;
    std::vector<ClickablePanel*> suggestions_;
    int columns_ = 0;
};

}  // namespace zeltara
