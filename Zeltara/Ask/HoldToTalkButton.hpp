#pragma once

#include <QWidget>

#include <functional>

namespace zeltara {

// The push-to-talk button: held, the user is talking; released (or left by more than 60
// points while pressed), the turn is sent. A capsule in the accent colour, red while talking.
// It reports presses and releases; what they do is the conversation's. Main thread only.
class HoldToTalkButton final : public QWidget {
    Q_OBJECT
public:
    HoldToTalkButton(std::function<void(bool held)> changed, QWidget* parent = nullptr);

    // Follows the conversation: "Release to send" and red while it says the user is talking.
    void setTalking(bool talking);
    QString title() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void release();

    std::function<void(bool)> changed_;
    bool talking_ = false;
    bool pressed_ = false;
    QPointF pressedAt_;
};

}  // namespace zeltara
