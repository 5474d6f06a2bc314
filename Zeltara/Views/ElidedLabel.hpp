#pragma once

#include <QLabel>

#include "Zeltara/Views/Look.hpp"

namespace zeltara {

// A plain-text label kept to one line: it takes the width its row gives it and cuts its text
// with an ellipsis there, showing the whole text as its tooltip. Main thread only.
class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(QString text, QWidget* parent = nullptr);
    ElidedLabel(QString text, TextStyle style, SystemColor color, QWidget* parent = nullptr);

    void setFullText(QString text);
    // Where the ellipsis goes: at the end (the default), or in the middle for a path, whose
    // beginning and end both tell which folder it is.
    void setElideMode(Qt::TextElideMode mode);
    const QString& fullText() const { return full_; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString full_;
    Qt::TextElideMode mode_ = Qt::ElideRight;
};

}  // namespace zeltara
