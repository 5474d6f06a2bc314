#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

namespace zeltara {

// The slice browser's black picture area: the slice scaled to fit, arrow keys and vertical
// drags reported as steps. Main thread only.
class SliceArea final : public QWidget {
public:
    explicit SliceArea(QWidget* parent = nullptr);

    // The slice, or none and the words that stand in its place (a slice cut short is said so).
    void setImage(QImage image, QString refusal = {});
    const QImage& image() const { return image_; }
    const QString& refusal() const { return refusal_; }
    // −1 (previous) or +1 (next), from the arrow keys and from dragging.
    void onStep(std::function<void(int delta, bool fromDrag)> step) { step_ = std::move(step); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage image_;
    QString refusal_;
    std::function<void(int, bool)> step_;
    std::optional<QPointF> dragStart_;
    bool dragging_ = false;
};

}  // namespace zeltara
