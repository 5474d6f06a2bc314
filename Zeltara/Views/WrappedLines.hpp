#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace zeltara {

// The lines `text` takes when wrapped at word boundaries (inside a word only when one word is
// wider than a line) to `width` pixels in `font`, at most `maxLines` of them; when the text needs
// more, the last line shown ends in an ellipsis. Runs of whitespace and line breaks count as
// one space. A label that shows the lines joined by line breaks, unwrapped, is exactly as tall
// as they are, where a wrapped label capped in height would cut its text at the top and bottom.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines);

}  // namespace zeltara
