#pragma once

// A paint device that keeps every text drawn on it with the box it was drawn in, so a test can
// see what a painter or a widget actually showed: whether a text was cut ("…") or drawn past
// an edge. Only texts are kept; everything else drawn is dropped. Main thread only.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QTransform>

#include <QWidget>

#include <string>
#include <utility>
#include <vector>

namespace zelt::test {

struct DrawnText {
    QString text;
    QRectF box;  // in device coordinates: the text's advance, ascent and descent
};

class DrawnTexts final : public QPaintDevice {
public:
    explicit DrawnTexts(QSize size) : engine_(*this), size_(size) {}

    const std::vector<DrawnText>& texts() const { return texts_; }
    // Every text drawn, in drawing order, joined with `separator`.
    QString joined(const QString& separator = QStringLiteral("|")) const {
        QStringList all;
        for (const DrawnText& drawn : texts_) all << drawn.text;
        return all.join(separator);
    }
    void clear() { texts_.clear(); }

    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth: return size_.width();
            case PdmHeight: return size_.height();
            case PdmWidthMM: return size_.width() * 254 / 960;
            case PdmHeightMM: return size_.height() * 254 / 960;
            case PdmNumColors: return 0x7fffffff;
            case PdmDepth: return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return 96;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(DrawnTexts& owner) : QPaintEngine(AllFeatures), owner_(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyTransform) transform_ = state.transform();
        }
        // Everything but text is dropped (the defaults would warn that they are missing).
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawEllipse(const QRect&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawPoints(const QPoint*, int) override {}
        void drawTextItem(const QPointF& origin, const QTextItem& item) override {
            const QRectF box(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            owner_.texts_.push_back({item.text(), transform_.mapRect(box)});
        }
        Type type() const override { return User; }

    private:
        DrawnTexts& owner_;
        QTransform transform_;
    };

    mutable Engine engine_;
    QSize size_;
    std::vector<DrawnText> texts_;
};

// The letters `view` draws (its lines joined, spaces left out, so that wrapping does not count),
// and whether every text it draws lies within it.
inline std::pair<std::string, bool> drawnLetters(QWidget& view) {
    DrawnTexts drawn(view.size());
    view.render(&drawn);
    bool inside = true;
    for (const DrawnText& text : drawn.texts()) inside = inside && QRectF(view.rect()).contains(text.box);
    return {drawn.joined(QString()).remove(u' ').toStdString(), inside};
}

}  // namespace zelt::test
