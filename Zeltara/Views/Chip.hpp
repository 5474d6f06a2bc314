#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "ZeltCore/documents/DocRow.hpp"
#include "ZeltCore/store/IndexStatus.hpp"
#include "Zeltara/Shared/Color.hpp"
#include "Zeltara/Views/Look.hpp"

class QPainter;

namespace zeltara {

// A coloured word on a capsule of the same colour at 15 %.
class Chip : public QWidget {
public:
    Chip(const QString& text, QColor color, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
};

// The chip drawn where there is no widget for it (a painted list row): its font, its size for a
// text, and the chip itself in a rectangle. On a selected row, pass the selection's text colour
// (SectionedListPainter::ink) so that it stays legible.
QFont chipFont();
QSize chipSize(const QString& text, const QFont& font);
void paintChip(QPainter& painter, const QRect& rect, const QString& text, const QColor& color, const QFont& font);

// The compact flag badge drawn where there is no widget for it: the flag's glyph on a capsule
// of `color` at 14 %; its size for a flag (empty for a flag that makes no badge).
QSize compactFlagBadgeSize(const std::optional<std::string>& flag);
void paintCompactFlagBadge(QPainter& painter, const QRect& rect, const std::optional<std::string>& flag,
                           const QColor& color);

// A document's processing status as a chip: green, blue, orange, red or grey.
class StatusChip final : public Chip {
public:
    explicit StatusChip(zelt::IndexStatus status, QWidget* parent = nullptr);
    // A document's chip: its status, but "imported", in the colour of a read document, for a
    // spreadsheet imported as a measurement log.
    explicit StatusChip(const zelt::DocRow& row, QWidget* parent = nullptr);
    static SystemColor color(zelt::IndexStatus status);
    // The status as the chip writes it.
    static QString text(zelt::IndexStatus status);
};

// The high / low / abnormal mark a document printed beside a result; takes no space for any
// other flag.
class FlagBadge final : public QWidget {
public:
    FlagBadge(const std::optional<std::string>& flag, bool compact, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> glyph_;
    QString word_;
};

}  // namespace zeltara
