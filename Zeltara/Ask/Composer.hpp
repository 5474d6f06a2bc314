#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QPlainTextEdit;
class QToolButton;

namespace zeltara {

class ChatModel;

// The row at the bottom of Ask: the question field (1 to 8 lines; Return sends, Shift+Return
// starts a new line), the voice button while no voice conversation is on, and the send
// button, or Stop while an answer is written. Main thread only.
class Composer final : public QWidget {
    Q_OBJECT
public:
    Composer(ChatModel& chat, std::function<void(const std::string& text)> send, QWidget* parent = nullptr);

    std::string draft() const;
    void setDraft(const std::string& text);
    void focusQuestion();
    QPlainTextEdit* field() const { return field_; }
    QToolButton* sendButton() const { return send_; }
    QToolButton* stopButton() const { return stop_; }
    QToolButton* voiceButton() const { return voice_; }
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitHeight();

    ChatModel& chat_;
    std::function<void(const std::string& text)> sendText_;
    QPlainTextEdit* field_;
    QToolButton* send_;
    QToolButton* stop_;
    QToolButton* voice_;
};

}  // namespace zeltara
