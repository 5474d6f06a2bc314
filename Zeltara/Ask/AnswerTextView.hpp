#pragma once

#include <QTextBlockFormat>
#include <QTextBrowser>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Zeltara/Ask/InlineMarkdown.hpp"
#include "Zeltara/Shared/SystemColor.hpp"

class QTextCursor;

namespace zeltara {

// An answer's text: the runs of its inline Markdown drawn as text formats (never HTML), as high
// as its text at the width it is given, selectable. Only document links and web or mail
// addresses are live; a click on one goes to `onLink`. Main thread only.
class AnswerTextView final : public QTextBrowser {
    Q_OBJECT
public:
    explicit AnswerTextView(std::function<void(const std::string& url)> onLink, QWidget* parent = nullptr);

    // Draws `runs` in `color`; nothing is done when they did not change, and runs that only add
    // text at the end (a streamed answer) are appended.
    void setRuns(std::vector<ask::TextRun> runs, SystemColor color);
    // The text a user would copy.
    QString plainText() const { return toPlainText(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();
    static QTextBlockFormat blockFormat();
    static void keepShapes(const QTextCursor& cursor);
    void insertRun(QTextCursor& cursor, const ask::TextRun& run) const;

    std::function<void(const std::string& url)> onLink_;
    std::vector<ask::TextRun> runs_;
    SystemColor color_ = SystemColor::text;
    mutable std::vector<std::pair<int, int>> heights_;  // width, height at that width
};

}  // namespace zeltara
