#pragma once

// Keeps the keyboard focus in a part of a window that is built again (a card, a row of
// buttons): the rebuilt part gives it to the widget that took the focused one's place.
//
//   FocusPlace keep(*slot);   // notes where the focus is in `slot` and holds it on `slot`
//   clearLayout(*slot->layout()); slot->layout()->addWidget(rebuilt); rebuilt->show();
//   keep.restore();
//
// Without it, hiding the old widgets passes the focus along the tab order to the next widget
// that can take it, possibly far down the page, and a scroll area scrolls there. The widget
// that takes the place is the one of the same kind with the same text, else the one at the
// same place among the part's widgets that take Tab (the last one when there are fewer now).
// Main thread only.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace zeltara {

class FocusPlace final {
public:
    explicit FocusPlace(QWidget& part);

    // Whether the focus was in the part when it was noted.
    bool noted() const { return mark_.has_value(); }
    // Gives the focus to the rebuilt part's counterpart of the widget that had it; it stays on
    // the part itself when no widget there takes Tab.
    void restore();

private:
    struct Mark {
        QString kind;
        QString text;
        int place = 0;
    };

    QPointer<QWidget> part_;
    std::optional<Mark> mark_;
};

}  // namespace zeltara
