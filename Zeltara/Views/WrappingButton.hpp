#pragma once

#include <QPushButton>

namespace zeltara {

// A push button whose title wraps onto more lines when the button is given less width than
// the title needs on one line, so that a long title never makes a narrow column scroll
// sideways or clip. Asks for one line when there is room. Main thread only.
class WrappingButton final : public QPushButton {
public:
    explicit WrappingButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // As narrow as its longest word.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The room around the title, on each side.
    QSize padding() const;
    QRect textRect(int width) const;
};

}  // namespace zeltara
