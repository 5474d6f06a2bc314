#include "Zeltara/Ask/AnswerTextView.hpp"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

#include "Zeltara/Ask/LinkRoute.hpp"
#include "Zeltara/Views/Look.hpp"

namespace zeltara {

AnswerTextView::AnswerTextView(std::function<void(const std::string& url)> onLink, QWidget* parent)
    : QTextBrowser(parent), onLink_(std::move(onLink)) {
    setFrameShape(QFrame::NoFrame);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setFont(look::font(TextStyle::body));
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (onLink_) onLink_(url.toString(QUrl::FullyEncoded).toStdString());
    });
}

void AnswerTextView::setRuns(std::vector<ask::TextRun> runs, SystemColor color) {
    if (runs == runs_ && color == color_ && !document()->isEmpty()) return;
    runs_ = std::move(runs);
    color_ = color;
    render();
}

void AnswerTextView::render() {
    QTextDocument* doc = document();
    doc->clear();
    doc->setDefaultFont(look::font(TextStyle::body));
    QTextCursor cursor(doc);
    QTextBlockFormat block;
    block.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    const QColor ink = look::color(color_);
    QFont mono = look::font(TextStyle::body);
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    for (const ask::TextRun& run : runs_) {
        QTextCharFormat format;
        format.setForeground(ink);
        if (run.bold) format.setFontWeight(QFont::DemiBold);
        if (run.italic) format.setFontItalic(true);
        if (run.code) {
            format.setFontFamilies({mono.family()});
            format.setFontFixedPitch(true);
            format.setBackground(look::color(SystemColor::secondaryText, 0.12));
        }
        if (run.link && ask::routeLink(*run.link).kind != ask::LinkRoute::Kind::none) {
            format.setAnchor(true);
            format.setAnchorHref(QString::fromStdString(*run.link));
            format.setForeground(look::color(SystemColor::accent));
            format.setToolTip(QString::fromStdString(*run.link));
        }
        // Line breaks become blocks, each with the same line spacing.
        const QString text = QString::fromStdString(run.text);
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) cursor.insertBlock(block);
            cursor.insertText(lines[i], format);
        }
    }
    updateGeometry();
}

int AnswerTextView::heightForWidth(int width) const {
    QTextDocument* doc = document();
    doc->setTextWidth(std::max(1, width - 2 * frameWidth()));
    return int(std::ceil(doc->size().height())) + 2 * frameWidth() + 2;
}

QSize AnswerTextView::sizeHint() const { return {width(), heightForWidth(std::max(width(), 200))}; }

QSize AnswerTextView::minimumSizeHint() const { return {100, heightForWidth(std::max(width(), 100))}; }

void AnswerTextView::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    const int wanted = heightForWidth(width());
    if (wanted != height()) updateGeometry();
}

void AnswerTextView::changeEvent(QEvent* event) {
    QTextBrowser::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) render();
}

}  // namespace zeltara
