#pragma once

#include <QFrame>

#include <functional>
#include <string>

class QLineEdit;
class QPlainTextEdit;

namespace zeltara::mailimport {

// The editor of the user's three rules, floating over the sheet under the rules button (a
// child of the sheet, so that it is part of the sheet's picture); a click elsewhere or Escape
// closes it. It keeps the texts as typed; the sheet reads them back with `texts` and turns
// them into lists. Main thread only.
class RulesPopover final : public QFrame {
    Q_OBJECT
public:
    struct Texts {
        std::string words;
        std::string subjects;
        std::string senders;

        bool operator==(const Texts&) const = default;
    };

    // `parent` is the sheet it floats over.
    explicit RulesPopover(QWidget& parent);

    void setTexts(const Texts& texts);
    Texts texts() const;
    // Opens under `anchor`, its arrow side on the anchor's bottom edge.
    void popUnder(QWidget& anchor);

    // "Save and Scan Again".
    std::function<void()> onSave;
    // The popup closed (by the button, Escape or a click elsewhere).
    std::function<void()> onClosed;

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* words_;
    QPlainTextEdit* subjects_;
    QLineEdit* senders_;
    QWidget* anchor_ = nullptr;
};

}  // namespace zeltara::mailimport
