#pragma once

#include <QWidget>

namespace zeltara::welcome {

// The footer's step dots: one capsule per step, the current one wide and in the accent
// colour. One accessible element, "Step N of 5". Main thread only.
class StepDots final : public QWidget {
    Q_OBJECT
public:
    StepDots(int count, QWidget* parent = nullptr);

    void setCurrent(int index, const QString& label);
    int current() const { return current_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_;
    int current_ = 0;
};

}  // namespace zeltara::welcome
