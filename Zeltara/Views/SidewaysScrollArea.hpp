#pragma once

#include <QScrollArea>

namespace zeltara {

// Holds a block that may be wider than the column it sits in (a wide table): the block takes
// the column's width when it fits, else it scrolls sideways inside its own area, never cut.
// The area is as tall as the block at that width (a block whose height follows its width is
// asked for it), plus the scroll bar while one is shown, so it sits in a vertically scrolling
// page like any other block. Main thread only.
class SidewaysScrollArea final : public QScrollArea {
public:
    explicit SidewaysScrollArea(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // Whether the block is wider than the area at its present width.
    bool scrolls() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool scrolled_ = false;
};

}  // namespace zeltara
