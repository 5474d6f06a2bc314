#pragma once

// A borderless button whose whole row is its label: the caller lays out the row's widgets in
// it (they take no mouse events of their own), and a click anywhere in its rectangle presses
// it. A faint highlight under the pointer says the row reacts. Main thread only.

#include <QPushButton>

namespace zeltara {

class RowButton final : public QPushButton {
public:
    // `accessibleName` is what a screen reader says for the whole row; `hint` its action.
    explicit RowButton(const QString& accessibleName, const QString& hint = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void childEvent(QChildEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zeltara
