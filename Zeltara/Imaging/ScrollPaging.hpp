#pragma once

#include <QObject>

#include <functional>

namespace zeltara {

// Turns wheel events on the image area into paging or zoom while `active` holds (the area is
// hovered and Imaging is the selected screen); otherwise they pass on untouched. Installed as
// an event filter on the area only, so no other widget's scrolling is ever taken. Main thread.
class ScrollPaging final : public QObject {
public:
    ScrollPaging(std::function<bool()> active, std::function<void(double deltaY, bool precise, bool control)> scrolled,
                 QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> active_;
    std::function<void(double, bool, bool)> scrolled_;
};

}  // namespace zeltara
