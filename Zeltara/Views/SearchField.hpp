#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Zeltara/Views/RoundedPanel.hpp"

class QLineEdit;
class QToolButton;

namespace zeltara {

// The compact search field above a list: magnifier, text, and a clear button while there is
// text. Escape clears the text, and passes on to the enclosing view when there is none.
// Main thread only.
class SearchField final : public RoundedPanel {
    Q_OBJECT
public:
    // `screen`: the id of the screen the field lives on; none outside the screen host.
    SearchField(const QString& prompt, std::optional<std::string> screen, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return edit_; }

    // The find command: takes the focus when the field is on no screen or on `selectedScreen`.
    void findRequested(const std::optional<std::string>& selectedScreen);

signals:
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    QToolButton* clear_;
    std::optional<std::string> screen_;
};

// A search snippet as rich text: matches in bold on pale yellow, everything else escaped so
// that no text of a document is read as markup.
QString highlightedHtml(std::string_view snippet);

}  // namespace zeltara
