#include "Zeltara/Views/TrendPlotAccessible.hpp"

#include <QAccessibleWidget>

#include "Zeltara/Views/TrendPlot.hpp"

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
        if (plot()->isCompact()) return QAccessibleWidget::actionNames();
        return QAccessibleWidget::actionNames() << increaseAction() << decreaseAction();
    }
    void doAction(const QString& name) override {
        if (name == increaseAction()) return plot()->step(1, std::nullopt);
        if (name == decreaseAction()) return plot()->step(-1, std::nullopt);
        QAccessibleWidget::doAction(name);
    }

private:
    TrendPlot* plot() const { return static_cast<TrendPlot*>(widget()); }
};

QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className == QLatin1String("zeltara::TrendPlot") && object && object->isWidgetType())
        return new TrendPlotAccessible(static_cast<TrendPlot*>(object));
    return nullptr;
}

}  // namespace

void installTrendPlotAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

}  // namespace zeltara
