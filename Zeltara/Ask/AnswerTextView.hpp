#pragma once

#include <QTextBrowser>

#include <functional>
#include <string>
#include <vector>

#include "Zeltara/Ask/InlineMarkdown.hpp"
#include "Zeltara/Shared/SystemColor.hpp"

namespace zeltara {

// An answer's text: the runs of its inline Markdown drawn as text formats (never HTML), as high
// as its text at the width it is given, selectable. Only document links and web or mail
// addresses are live; a click on one goes to `onLink`. Main thread only.
class AnswerTextView final : public QTextBrowser {
    Q_OBJECT
public:
    explicit AnswerTextView(std::function<void(const std::string& url)> onLink, QWidget* parent = nullptr);

    // Draws `runs` in `color`; nothing is done when they did not change.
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

    std::function<void(const std::string& url)> onLink_;
    std::vector<ask::TextRun> runs_;
    SystemColor color_ = SystemColor::text;
};

}  // namespace zeltara
