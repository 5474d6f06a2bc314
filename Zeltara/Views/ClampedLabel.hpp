#pragma once

#include <QLabel>

#include <functional>

namespace zeltara {

// A plain-text label that wraps its text at its width into at most `maxLines` lines, the last
// one ending in "…" when more would be needed (never cut mid-line or mid-word), wrapping again
// as its width changes. `onClipped` hears whether the text is cut, when that changes. Main
// thread only.
class ClampedLabel final : public QLabel {
public:
    ClampedLabel(QString text, int maxLines, QWidget* parent = nullptr);

    const QString& fullText() const { return full_; }
    bool isClipped() const { return clipped_; }
    void onClipped(std::function<void(bool clipped)> handler);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void wrap();

    QString full_;
    int maxLines_;
    bool clipped_ = false;
    std::function<void(bool)> onClipped_;
};

}  // namespace zeltara
