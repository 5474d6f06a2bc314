#pragma once

// The plot of a trend chart: draws the display list, tracks the pointer, takes clicks and
// the arrow keys, and shows the tooltip of the active point. The plot without its hovered and
// selected points is kept in a pixmap until its size, data or appearance change, so that a
// moving hover (its own or a linked chart's) draws only the marks that move. Main thread only.

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <cstdint>
#include <optional>

#include "Zeltara/Views/ChartScene.hpp"
#include "Zeltara/Views/DateBinding.hpp"

namespace zeltara {

// The launch-argument hooks that place the pointer, the selection and the keyboard.
struct TrendChartTestValues {
    std::optional<double> hover;
    std::optional<double> select;
    std::optional<long long> keys;
};

class TrendPlot final : public QWidget {
    Q_OBJECT
public:
    struct Wiring {
        QPointer<DateBinding> linkedDate;
        QPointer<DateBinding> selectedDate;
        std::function<void(const ChartPoint&)> onOpen;
        TrendChartTestValues test;
        std::function<bool()> claimKeysHook;  // true for the first chart that may run the keys hook
    };

    TrendPlot(Wiring wiring, QWidget* parent = nullptr);

    // New inputs: the prepared series and the domain they are drawn over.
    void setData(const TrendChartInputs& inputs, std::vector<ChartSeries> prepared, DateDomain dates,
                 std::string summary);

    // A keyboard move: by a number of points, or to a position.
    void step(std::optional<long long> by, std::optional<long long> to);

    std::optional<ChartHover> activePoint() const;
    std::optional<ChartHover> selectedPoint() const;
    std::optional<std::size_t> keyIndex() const { return keyIndex_; }
    // The last text handed to the screen reader.
    const QString& announcement() const { return announcement_; }
    // The keyboard point as the screen reader says it (no position); empty without one.
    QString spokenKeyPoint() const;
    bool isCompact() const { return inputs_.compact; }

    // The plot's surface inside the focus ring's margin.
    QRectF plotRect() const;
    ChartScene scene() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The base scene's pixmap and what it was drawn for.
    struct BaseLayer {
        QPixmap pixmap;
        ChartScale scale;
        QSize size;
        qreal ratio = 0;
        std::uint64_t revision = 0;
        Appearance appearance = Appearance::light;
        std::optional<ChartHover> dimmedExcept;  // bars: the active bar the others are dimmed for
    };
    // The base layer for the current state, drawn again when it is out of date.
    const BaseLayer& baseLayer(const std::optional<ChartHover>& active);

    void hoverAt(QPointF position);
    void linkedDateChanged();
    void announce(const QString& text);

    Wiring wiring_;
    TrendChartInputs inputs_;
    std::vector<ChartSeries> prepared_;
    std::vector<ChartHover> ordered_;
    DateDomain dates_;
    std::optional<ChartHover> localHover_;
    std::optional<std::size_t> keyIndex_;
    QString announcement_;
    bool keysHookChecked_ = false;
    std::uint64_t revision_ = 1;  // counts setData calls and changes of font or style
    BaseLayer base_;
};

}  // namespace zeltara
