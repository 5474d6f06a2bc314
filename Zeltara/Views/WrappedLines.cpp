/*
 * Breaks a text into the lines it takes at a given pixel width, for callers that show the lines
 * themselves. QTextLayout finds the breaks, and QFontMetrics shortens the last line allowed when
 * text remains after it.
 */
#include "Zeltara/Views/WrappedLines.hpp"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace zeltara {

namespace {
const QChar lineEllipsis(0x2026);
}  // namespace

QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines) {
    const QString flat = text.simplified();
    QStringList lines;
    if (flat.isEmpty() || maxLines < 1) return lines;
    // A width of zero or less would leave the layout no room, so it is treated as one pixel.
    width = std::max(1, width);

    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const int end = line.textStart() + line.textLength();
        // With maxLines 1 this already holds for the first line, which is then cut unless it takes
        // the whole text.
        if (int(lines.size()) == maxLines - 1 && end < flat.size()) {
            // The last line allowed, with more text after it: what fits of the rest, cut, with no
            // blank left before the lineEllipsis.
            QString cut = QFontMetrics(font).elidedText(flat.mid(line.textStart()), Qt::ElideRight, width);
            if (cut.endsWith(lineEllipsis)) cut = cut.chopped(1).trimmed() + lineEllipsis;
            lines << cut;
            break;
        }
        // A line broken at a space counts that space in its length; trimming drops it.
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
        if (int(lines.size()) == maxLines) break;
    }
    layout.endLayout();
    return lines;
}

}  // namespace zeltara
