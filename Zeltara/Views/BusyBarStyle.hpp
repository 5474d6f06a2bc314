#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProxyStyle>
#include <QTimer>

#include <vector>

namespace zeltara {

// The application's style: Fusion, whose busy bars (a progress bar without a measure) are
// drawn here as a rounded chunk that sweeps across the bar, so that a busy bar visibly moves
// (Fusion's own faint stripes read as a still pill). The bars drawn lately are repainted about
// 30 times a second while they are shown. Main thread only.
class BusyBarStyle final : public QProxyStyle {
public:
    BusyBarStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

private:
    void tick();

    QElapsedTimer clock_;
    mutable QTimer timer_;
    mutable std::vector<QPointer<QWidget>> busy_;
};

}  // namespace zeltara
