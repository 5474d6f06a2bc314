#pragma once

#include <QWidget>

class QVariantAnimation;

namespace zeltara {

// The voice bar's microphone: a faint red circle that swells with the user's voice under the
// microphone symbol, struck through and grey while muted. Hidden from accessibility (the
// meters say the same). Main thread only.
class VoiceIndicator final : public QWidget {
    Q_OBJECT
public:
    explicit VoiceIndicator(QWidget* parent = nullptr);

    void setLevel(float inputLevel);
    void setMuted(bool muted);
    bool muted() const { return muted_; }
    double scale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* animation_;
    double scale_ = 1;
    bool muted_ = false;
};

}  // namespace zeltara
