/*
 * Draws and measures the entries of the list and answers tooltips for its rows. An index carries
 * only the entry number; the section, row and height behind it are read from the model's layout at
 * each call. The painter supplies the content, while the selection and hover background of rows is
 * drawn here beneath it.
 */
#include "Zeltara/Views/SectionedListDelegate.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SectionedListModel.hpp"
#include "Zeltara/Views/SectionedListPainter.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara {

// Only references are kept, so the model and the painter must outlive any use of the delegate.
SectionedListDelegate::SectionedListDelegate(const SectionedListModel& model, const SectionedListPainter& painter,
                                             QObject* parent)
    : QStyledItemDelegate(parent), model_(model), painter_(painter) {}

// Selection wins over hover, and a row with neither is left unpainted.
void SectionedListDelegate::paintRowBackground(QPainter& painter, const QRect& rect, bool selected, bool hovered,
                                               bool active) {
    if (!selected && !hovered) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // An unfocused list keeps its selection visible in the accent colour, a little muted.
    painter.setBrush(selected ? look::color(SystemColor::accent, active ? 1.0 : 0.8)
                              : look::color(SystemColor::text, 0.06));
    // The inset leaves a gap around the shape: a 300 by 28 row gets a background of 292 by 26.
    painter.drawRoundedRect(QRectF(rect.adjusted(4, 1, -4, -1)), 5, 5);
    painter.restore();
}

void SectionedListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const SectionedLayout& layout = model_.layout();
    // An entry number past the end of the layout draws nothing.
    if (!index.isValid() || std::size_t(index.row()) >= layout.entries().size()) return;
    const ListEntry& entry = layout.entries()[std::size_t(index.row())];
    const ListSection& section = layout.sections()[entry.section];
    const bool focusedView = option.state & QStyle::State_HasFocus;
    ListRowState state{bool(option.state & QStyle::State_Selected), bool(option.state & QStyle::State_MouseOver),
                       focusedView};
    painter->save();
    if (entry.kind == ListEntry::Kind::header) {
        painter_.paintHeader(*painter, option.rect, {section, entry.section, layout.shownFolded(entry.section)}, state);
    } else {
        // The muted accent follows State_Active, which Qt sets from the window being active, not
        // from keyboard focus.
        paintRowBackground(*painter, option.rect, state.selected, state.hovered, option.state & QStyle::State_Active);
        painter_.paintRow(*painter, option.rect, {section, entry.section, entry.row}, state);
    }
    painter->restore();
}

// Hands the view the heights the layout already holds, so item positions agree with the tops used
// for pinning and scrolling to a section.
QSize SectionedListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const SectionedLayout& layout = model_.layout();
    if (!index.isValid() || std::size_t(index.row()) >= layout.entries().size()) return {};
    return {option.rect.width(), layout.height(std::size_t(index.row()))};
}

bool SectionedListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    const SectionedLayout& layout = model_.layout();
    if (event->type() != QEvent::ToolTip || !index.isValid() || std::size_t(index.row()) >= layout.entries().size())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const ListEntry& entry = layout.entries()[std::size_t(index.row())];
    QString tip;
    // Header tips are answered earlier, in SectionedList::viewportEvent, which also knows the
    // pinned header.
    if (entry.kind == ListEntry::Kind::row) {
        tip = painter_.toolTip({layout.sections()[entry.section], entry.section, entry.row},
                               event->pos() - option.rect.topLeft());
    }
    // Hides a tip left from another row or another part of this one; returning true keeps the
    // event from being handled further as unanswered.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(event->globalPos(), plainToolTip(tip), view);
    return true;
}

}  // namespace zeltara
