#pragma once

#include <functional>

#include "Zeltara/Views/RoundedPanel.hpp"

namespace zeltara {

// A rounded panel that acts as one button: the whole shape takes the click, the pointer turns
// into a hand, and Space or Return presses it when it has the focus. Main thread only.
class ClickablePanel final : public RoundedPanel {
    Q_OBJECT
public:
    ClickablePanel(double radius, SystemColor fill, double opacity, std::function<void()> onClick,
                   QWidget* parent = nullptr);

    void click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> onClick_;
};

}  // namespace zeltara
