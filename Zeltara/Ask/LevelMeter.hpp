#pragma once

#include <QWidget>

#include "Zeltara/Shared/SystemColor.hpp"

class QLabel;
class QVariantAnimation;

namespace zeltara {

// A labelled level: the label, then a 90 × 5 point bar whose fill follows the level with a
// short ease-out. One accessibility element ("You level", "42 percent"). Main thread only.
class LevelMeter final : public QWidget {
    Q_OBJECT
public:
    LevelMeter(const QString& label, SystemColor color, QWidget* parent = nullptr);

    void setLevel(float level);
    float level() const { return level_; }
    // The fill's width as last drawn (after the animation, the target's).
    double fillWidth() const { return shown_; }

private:
    class Bar;

    Bar* bar_;
    QVariantAnimation* animation_;
    float level_ = 0;
    double shown_ = 3;
    QString label_;
};

}  // namespace zeltara
