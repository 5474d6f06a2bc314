#pragma once

#include <QLabel>

namespace zeltara {

// A plain-text label of at most `maxLines` lines at the width its row gives it: the text is
// wrapped at words (inside a word only when one word is wider than a line), and when it needs
// more lines the last one ends in an ellipsis. A wrapped label capped in height would cut its
// first and last lines in half instead. The whole text is the tooltip. Main thread only.
class ClampedLabel final : public QLabel {
public:
    explicit ClampedLabel(int maxLines, QWidget* parent = nullptr);

    void setFullText(QString text);
    const QString& fullText() const { return full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void clamp();

    QString full_;
    int maxLines_;
};

}  // namespace zeltara
