#pragma once

#include <QLabel>

#include <functional>

namespace zeltara {

// A plain-text label of at most `maxLines` lines at the width its row gives it: the text is
// wrapped at words (inside a word only when one word is wider than a line), and when it needs
// more lines the last one ends in "…". A wrapped label capped in height would cut its first and
// last lines in half instead. It wraps again as its width changes; the whole text is the
// tooltip, and `onClipped` hears whether the text is cut, when that changes. Main thread only.
class ClampedLabel final : public QLabel {
public:
    ClampedLabel(QString text, int maxLines, QWidget* parent = nullptr);

    void setFullText(QString text);
    const QString& fullText() const { return full_; }
    bool isClipped() const { return clipped_; }
    void onClipped(std::function<void(bool clipped)> handler);

    QSize sizeHint() const override;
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
