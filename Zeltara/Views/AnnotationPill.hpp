#pragma once

#include <QAbstractButton>

namespace zeltara {

// One event of a chart's annotation key: the cluster's number in a circle, the event's
// symbol and its one-line text, on a capsule that takes the click.
class AnnotationPill final : public QAbstractButton {
    Q_OBJECT
public:
    AnnotationPill(int number, const std::string& icon, const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int number_;
    std::string icon_;
};

}  // namespace zeltara
