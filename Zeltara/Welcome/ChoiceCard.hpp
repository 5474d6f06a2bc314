#pragma once

#include <QWidget>

#include <string_view>

class QLabel;

namespace zeltara::welcome {

// One choice of the folder step: the whole card is one button. A selected card is tinted and
// outlined in the accent colour and carries a check mark; its accessible description says
// "selected". Main thread only.
class ChoiceCard final : public QWidget {
    Q_OBJECT
public:
    ChoiceCard(std::string_view symbol, const QString& title, const QString& text, bool selected,
               QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    QString text() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool selected_;
    QLabel* text_ = nullptr;
};

}  // namespace zeltara::welcome
