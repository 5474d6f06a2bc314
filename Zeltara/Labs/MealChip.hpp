#pragma once

// One meal-time chip of the glucose family: a capsule button with an optional colour dot, the
// label and the count in equal-width digits; tinted with the accent colour while chosen.
// Main thread only.

#include <QAbstractButton>
#include <optional>

namespace zeltara::labs {

class MealChip final : public QAbstractButton {
    Q_OBJECT
public:
    MealChip(const QString& label, const QString& count, std::optional<QColor> dot, bool on,
             QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QString count_;
    std::optional<QColor> dot_;
};

}  // namespace zeltara::labs
