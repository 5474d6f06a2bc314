/*
 * Shows the model's log as read-only text and rebuilds the whole text at each change. showLog()
 * runs once at construction and then from the log's change callback; it remembers the last line
 * count to decide between scrolling to the end and keeping the reader's place.
 */
#include "Zeltara/Inbox/ActivityLogView.hpp"

#include <QFontDatabase>
#include <QScrollBar>

#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Views/Look.hpp"

namespace zeltara {

ActivityLogView::ActivityLogView(AppModel& model, QWidget* parent) : QPlainTextEdit(parent), model_(model) {
    setObjectName(QStringLiteral("activityLog"));
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setMinimumHeight(120);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(look::font(TextStyle::caption).pointSizeF());
    setFont(mono);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, look::color(SystemColor::secondaryBackground));
    setPalette(palette);
    setAccessibleName(QStringLiteral("Activity log"));
    showLog();
    model_.log.onChange(this, [this] { showLog(); });
}

void ActivityLogView::showLog() {
    const std::vector<std::string>& lines = model_.log();
    QString text;
    for (const std::string& line : lines) {
        if (!text.isEmpty()) text += QLatin1Char('\n');
        text += QString::fromStdString(line);
    }
    // Read before setPlainText, which resets the scroll position.
    const int kept = verticalScrollBar()->value();
    // Not on the first showing: only a change in the number of lines brings the newest into view.
    const bool follow = shown_ && shownCount_ != lines.size();
    setPlainText(text);
    shown_ = true;
    shownCount_ = lines.size();
    // The maximum is read after the new text is set, so it reflects the new length. Going from 40
    // to 41 lines scrolls to the end; a changed text that still has 40 lines stays where it was.
    verticalScrollBar()->setValue(follow ? verticalScrollBar()->maximum() : kept);
}

}  // namespace zeltara
