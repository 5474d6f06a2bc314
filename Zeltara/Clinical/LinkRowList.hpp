#pragma once

// A column of painted rows that each open something (a mention's page, a dose's source, a
// vaccination's document): a date column, up to three lines of text with optional chips and a
// source dot, a chevron, dividers between rows, and a hover highlight. Only the rows in view
// are drawn, so a list of thousands of mentions costs nothing until it is scrolled to.
// Main thread only.

#include <QWidget>

#include <optional>
#include <vector>

#include "Zeltara/Views/Look.hpp"

namespace zeltara::clinical {

struct LinkChip {
    QString text;
    SystemColor color;
};

struct LinkLine {
    QString text;
    TextStyle style = TextStyle::body;
    SystemColor color = SystemColor::text;
    QFont::Weight weight = QFont::Normal;
    std::optional<LinkChip> chip;  // after the text
    bool sourceDot = false;        // the documents colour's dot before the text
};

struct LinkRow {
    QString date;
    std::optional<LinkChip> leadingChip;  // between the date and the lines
    std::vector<LinkLine> lines;
    QString accessibleText;
    bool opens = true;  // false: a click does nothing
    bool divider = true;  // a divider under the row (never under the last)
};

class LinkRowList final : public QWidget {
    Q_OBJECT
public:
    LinkRowList(int dateWidth, const QString& toolTip, QWidget* parent = nullptr);

    void setRows(std::vector<LinkRow> rows);
    const std::vector<LinkRow>& rows() const { return rows_; }
    // The row under a point of the widget.
    std::optional<std::size_t> rowAt(QPoint position) const;
    QRect rowRect(std::size_t row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void activated(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    int lineHeight(const LinkLine& line) const;
    void setHovered(std::optional<std::size_t> row);

    int dateWidth_;
    QString toolTip_;
    std::vector<LinkRow> rows_;
    std::vector<int> tops_;  // each row's top, and the total height last
    std::optional<std::size_t> hovered_;
};

}  // namespace zeltara::clinical
