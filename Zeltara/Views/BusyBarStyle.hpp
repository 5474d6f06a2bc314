#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProxyStyle>
#include <QRect>
#include <QTimer>

#include <vector>

namespace zeltara {

// The application's style: Fusion, whose busy bars (a progress bar without a measure) are
// drawn here as a rounded chunk that sweeps across the bar, so that a busy bar visibly moves
// (Fusion's own faint stripes read as a still pill).
//
// A wait may last an hour, so the sweep costs little: each frame repaints only the area the
// bar drew, and a bar is animated only while it is drawn (one hidden, scrolled out of sight or
// in a minimised window stops the timer until it is drawn again). In a window that puts its
// frames together through OpenGL (the main window, for its web views) any repaint, however
// small, composes the whole window again, so the sweep moves there at four frames a second;
// elsewhere at about thirty. Main thread only.
class BusyBarStyle final : public QProxyStyle {
public:
    BusyBarStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

    // Whether a busy bar is being animated.
    bool animating() const { return timer_.isActive(); }

private:
    struct Bar {
        QPointer<QWidget> widget;
        QRect area;         // what the widget drew of its busy bars, in its own coordinates
        bool drawn = true;  // drawn since its last frame was asked for
        int missed = 0;     // frames asked for in a row that it did not draw
        qint64 due = 0;     // when its next frame is due, on clock_
    };

    void tick();

    QElapsedTimer clock_;
    mutable QTimer timer_;
    mutable std::vector<Bar> bars_;
};

}  // namespace zeltara
