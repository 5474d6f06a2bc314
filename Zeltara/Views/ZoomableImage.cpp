/*
 * Shows a document picture that can be zoomed and panned, with a bar of zoom controls floating
 * over it. A button click goes through send, which replaces the current command, and refresh hands
 * the canvas the file and that command. The canvas answers through onZoom, which updates the
 * read-out, the accessible name and the place of the bar. No layout holds the canvas and the bar,
 * so resizeEvent and placeBar position them by hand.
 */
#include "Zeltara/Views/ZoomableImage.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>

#include "Zeltara/Views/ImageCanvas.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara {

namespace zoomable {
QString accessibleName(const std::string& zoomText) {
    return QStringLiteral("Document image, ") + QString::fromStdString(zoomText) +
           QStringLiteral(". Scroll or pinch to zoom, drag to pan.");
}
}  // namespace zoomable

namespace {

// A button with a symbol shows the icon alone and leaves text unused, so the accessible name is
// what tells a screen reader its purpose.
QToolButton* barButton(const QString& text, const char* symbol, const QString& tip, const QString& name,
                       QWidget* parent) {
    auto* button = new QToolButton(parent);
    if (symbol) {
        button->setIcon(symbols::icon(symbol));
        button->setIconSize(QSize(14, 14));
    } else {
        button->setText(actionTitle(text));
    }
    button->setToolTip(plainToolTip(tip));
    button->setAccessibleName(name);
    button->setAutoRaise(false);
    button->setFont(look::font(TextStyle::caption));
    return button;
}

}  // namespace

ZoomableImage::ZoomableImage(const std::filesystem::path& file, QWidget* parent, ImageDecoder* decoder)
    : QWidget(parent), file_(file) {
    canvas_ = new ImageCanvas(false, this, decoder);
    // The callback uses readOut_ and bar_, which get their values further down, so the canvas
    // receives its first inputs only at the end of the constructor, through refresh.
    canvas_->setCallbacks({.onZoom =
                               [this](const std::string& text) {
                                   zoom_ = text;
                                   readOut_->setText(QString::fromStdString(text));
                                   setAccessibleName(zoomable::accessibleName(zoom_));
                                   // The new text may be wider or narrower, so the bar is measured
                                   // and put in its corner again.
                                   placeBar();
                               },
                           .onActivate = {},
                           .onKey = {},
                           .onAdjust = {}});

    // Nearly opaque: over a dark picture a thinner panel turns grey and the secondary-coloured
    // read-out fades into it.
    auto* panel = new RoundedPanel(14, SystemColor::windowBackground, 0.95, this);
    bar_ = panel;
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(6);
    readOut_ = styledLabel(QString::fromStdString(zoom_), TextStyle::caption, SystemColor::secondaryText, panel);
    // Digits of equal width keep the read-out from shifting as one digit replaces another.
    readOut_->setFont(look::tabularDigits(readOut_->font()));
    row->addWidget(readOut_);
    auto* group = new QHBoxLayout;
    group->setSpacing(0);
    const struct {
        const char* text;
        const char* symbol;
        const char* tip;
        const char* name;
        CanvasCommand::Kind kind;
    } buttons[] = {
        {"Fit", nullptr, "Fit the whole page (F)", "Fit", CanvasCommand::Kind::fit},
        {"1:1", nullptr, "Actual size (1)", "1:1", CanvasCommand::Kind::actual},
        {"", "minus.magnifyingglass", "Zoom out (\u2212)", "Zoom out", CanvasCommand::Kind::zoomOut},
        {"", "plus.magnifyingglass", "Zoom in (+)", "Zoom in", CanvasCommand::Kind::zoomIn},
    };
    for (const auto& spec : buttons) {
        QToolButton* button = barButton(QString::fromUtf8(spec.text), spec.symbol, QString::fromUtf8(spec.tip),
                                        QString::fromUtf8(spec.name), panel);
        // The lambda keeps its own copy, because spec refers into an array that is gone once the
        // constructor returns.
        const CanvasCommand::Kind kind = spec.kind;
        connect(button, &QToolButton::clicked, this, [this, kind] { send(kind); });
        group->addWidget(button);
    }
    row->addLayout(group);
    setAccessibleName(zoomable::accessibleName(zoom_));
    refresh();
}

void ZoomableImage::send(CanvasCommand::Kind kind) {
    command_ = command_.next(kind);
    refresh();
}

void ZoomableImage::refresh() {
    // The canvas takes its whole state each time; between calls only the command differs, as the
    // file is set once.
    canvas_->update(CanvasInputs{.file = file_, .adjustment = {}, .mirrored = false, .command = command_, .isActive = true});
}

void ZoomableImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    canvas_->setGeometry(rect());
    placeBar();
}

void ZoomableImage::placeBar() {
    bar_->adjustSize();
    const QSize size = bar_->sizeHint();
    // Keeps 8 pixels from the right and bottom edges: in a widget of 800 by 600, a bar of 200 by
    // 30 goes to 592, 562. Raising it keeps the canvas from covering it.
    bar_->setGeometry(width() - size.width() - 8, height() - size.height() - 8, size.width(), size.height());
    bar_->raise();
}

}  // namespace zeltara
