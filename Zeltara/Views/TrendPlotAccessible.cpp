/*
 * Adapts a plot to Qt's accessibility interface and holds no state of its own: the value is read
 * from the plot, and the increase and decrease actions go to its step().
 */
#include "Zeltara/Views/TrendPlotAccessible.hpp"

#include <QAccessibleWidget>

#include "Zeltara/Views/TrendPlot.hpp"
#include "Zeltara/Views/WidgetAccessibility.hpp"

namespace zeltara {
namespace {

class TrendPlotAccessible final : public QAccessibleWidget {
public:
    explicit TrendPlotAccessible(TrendPlot* plot) : QAccessibleWidget(plot, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return plot()->spokenKeyPoint();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        // Compact plots offer no stepping, just as they ignore the arrow keys.
        if (plot()->isCompact()) return QAccessibleWidget::actionNames();
        return QAccessibleWidget::actionNames() << increaseAction() << decreaseAction();
    }
    void doAction(const QString& name) override {
        if (name == increaseAction()) return plot()->step(1, std::nullopt);
        if (name == decreaseAction()) return plot()->step(-1, std::nullopt);
        QAccessibleWidget::doAction(name);
    }

private:
    // The constructor accepts only a TrendPlot, which is what makes this cast valid.
    TrendPlot* plot() const { return static_cast<TrendPlot*>(widget()); }
};

}  // namespace

void installTrendPlotAccessibility() {
    installWidgetAccessibility<TrendPlot, TrendPlotAccessible>();
}

}  // namespace zeltara
