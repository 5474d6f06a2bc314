#include "Zeltara/Ask/AnswerTextView.hpp"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <optional>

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

namespace {

bool sameStyle(const ask::TextRun& a, const ask::TextRun& b) {
    return a.bold == b.bold && a.italic == b.italic && a.code == b.code && a.link == b.link;
}

// How many leading runs of `shown` stay as they are in `runs`, when `runs` only adds text at
// the end (a streamed answer growing): all but the last, whose text `runs` may lengthen.
std::optional<std::size_t> grownFrom(const std::vector<ask::TextRun>& shown, const std::vector<ask::TextRun>& runs) {
    if (shown.empty() || runs.size() < shown.size()) return std::nullopt;
    const std::size_t last = shown.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        if (!(runs[i] == shown[i])) return std::nullopt;
    }
    if (!sameStyle(runs[last], shown[last]) || !runs[last].text.starts_with(shown[last].text)) return std::nullopt;
    return last;
}

}  // namespace

void AnswerTextView::setRuns(std::vector<ask::TextRun> runs, SystemColor color) {
    if (runs == runs_ && color == color_ && !document()->isEmpty()) return;
    // Only the new text is added, so the document lays out again only its last lines.
    const std::optional<std::size_t> from = color == color_ ? grownFrom(runs_, runs) : std::nullopt;
    if (!from) {
        runs_ = std::move(runs);
        color_ = color;
        render();
        return;
    }
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const std::size_t kept = runs_[*from].text.size();
    runs_ = std::move(runs);
    ask::TextRun rest = runs_[*from];
    rest.text.erase(0, kept);
    cursor.beginEditBlock();
    insertRun(cursor, rest);
    for (std::size_t i = *from + 1; i < runs_.size(); ++i) insertRun(cursor, runs_[i]);
    cursor.endEditBlock();
    heights_.clear();
    updateGeometry();
}

void AnswerTextView::render() {
    QTextDocument* doc = document();
    doc->clear();
    doc->setDefaultFont(look::font(TextStyle::body));
    QTextCursor cursor(doc);
    // One edit block: the document is laid out once at its end rather than after every run.
    cursor.beginEditBlock();
    cursor.setBlockFormat(blockFormat());
    keepShapes(cursor);
    for (const ask::TextRun& run : runs_) insertRun(cursor, run);
    cursor.endEditBlock();
    heights_.clear();
    updateGeometry();
}

QTextBlockFormat AnswerTextView::blockFormat() {
    QTextBlockFormat block;
    block.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
    return block;
}

void AnswerTextView::keepShapes(const QTextCursor& cursor) {
    // A block's shaped glyphs are otherwise dropped once it is laid out and shaped again each
    // time it is drawn: a transcript that follows a streamed answer is drawn every frame.
    cursor.block().layout()->setCacheEnabled(true);
}

void AnswerTextView::insertRun(QTextCursor& cursor, const ask::TextRun& run) const {
    if (run.text.empty()) return;
    QTextCharFormat format;
    format.setForeground(look::color(color_));
    if (run.bold) format.setFontWeight(QFont::DemiBold);
    if (run.italic) format.setFontItalic(true);
    if (run.code) {
        format.setFontFamilies({QStringLiteral("monospace")});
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
        if (i > 0) {
            cursor.insertBlock(blockFormat());
            keepShapes(cursor);
        }
        if (!lines[i].isEmpty()) cursor.insertText(lines[i], format);
    }
}

int AnswerTextView::heightForWidth(int width) const {
    // Layouts ask for several widths on every pass, and each new width lays the whole document
    // out again: the heights are kept until the text or the font changes.
    for (const auto& [w, h] : heights_) {
        if (w == width) return h;
    }
    QTextDocument* doc = document();
    const qreal shown = doc->textWidth();
    const qreal wanted = std::max(1, width - 2 * frameWidth());
    if (shown != wanted) doc->setTextWidth(wanted);
    const int height = int(std::ceil(doc->size().height())) + 2 * frameWidth() + 2;
    // The text on screen stays wrapped at the view's own width.
    if (shown > 0 && shown != wanted) doc->setTextWidth(shown);
    if (heights_.size() == 8) heights_.erase(heights_.begin());
    heights_.emplace_back(width, height);
    return height;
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
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) heights_.clear();
    if (event->type() == QEvent::PaletteChange) render();
}

}  // namespace zeltara
