#pragma once

// Small building blocks shared by the document pane's sections: plain-text labels, link
// buttons, tinted rounded panels, icon labels and the empty-state placeholder. Main thread only.

#include <QPushButton>
#include <QWidget>

#include <optional>
#include <string_view>

#include "Zeltara/Views/Look.hpp"

class QLabel;

namespace zeltara::detail {

// A label that shows its text verbatim (never rich text), in a text style and colour.
QLabel* label(const QString& text, TextStyle style, std::optional<SystemColor> color = std::nullopt,
              QWidget* parent = nullptr);
// Makes a label wrap and let the user select and copy its text.
QLabel* selectable(QLabel* label, bool wrap = true);

// A borderless button drawn like a link, in the accent colour.
QPushButton* linkButton(const QString& text, TextStyle style, QWidget* parent = nullptr);

// An icon before a text, as one row; the text wraps when `wrap` is set.
QWidget* iconLabel(std::string_view symbol, const QString& text, TextStyle style,
                   std::optional<SystemColor> color = std::nullopt, bool wrap = true, QWidget* parent = nullptr);

// A widget filled with a colour at an opacity in a rounded rectangle.
class TintPanel : public QWidget {
public:
    TintPanel(double radius, SystemColor fill, double opacity, QWidget* parent = nullptr);
    void setTint(std::optional<SystemColor> fill) {
        fill_ = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    std::optional<SystemColor> fill_;
    double opacity_;
};

// The placeholder of a section with nothing to show: an icon, a title, a description and
// an optional action, centred.
QWidget* emptyState(const QString& title, std::string_view symbol, const QString& description,
                    QWidget* action = nullptr, QWidget* parent = nullptr);

}  // namespace zeltara::detail
