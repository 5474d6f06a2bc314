#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace zeltara {

// The DICOM viewer's image area: black, the picture fitted, magnified by `zoom` about its
// centre and moved by `pan`; else "Can't show this image" with the reason, else a spinner;
// the caption in the bottom-left corner and a focus ring. It reports drags, taps and keys to
// its owner and keeps no viewer state. Main thread only.
class DicomImageArea final : public QWidget {
public:
    explicit DicomImageArea(QWidget* parent = nullptr);

    void setPicture(QImage picture);
    const QImage& picture() const { return picture_; }
    void setError(std::optional<QString> error);
    const std::optional<QString>& error() const { return error_; }
    void setView(double zoom, QPointF pan);
    void setCaption(const QString& caption, bool oneLine);
    bool hovered() const { return hovered_; }

    // A drag of 2 points or more: its translation from the press, whether Alt was held; and its end.
    std::function<void(QPointF translation, bool alt)> dragged;
    std::function<void()> dragEnded;
    std::function<void()> doubleTapped;
    // A key while focused; true when the viewer acts on it.
    std::function<bool(QKeyEvent&)> keyPressed;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void paintCaption(QPainter& painter);
    void paintPlaceholder(QPainter& painter);
    void paintSpinner(QPainter& painter);

    QImage picture_;
    std::optional<QString> error_;
    double zoom_ = 1;
    QPointF pan_;
    QString caption_;
    bool oneLine_ = false;
    bool hovered_ = false;
    std::optional<QPointF> press_;
    bool dragging_ = false;
    int spinnerTimer_ = 0;
    int spinnerStep_ = 0;
};

}  // namespace zeltara
