#pragma once

#include <QStyledItemDelegate>

namespace zeltara {

class SectionedListModel;
class SectionedListPainter;

// Draws the sectioned list's items through the screen's painter: the selection and hover
// backgrounds of rows, then the row or header itself; and asks it for tooltips. Both the model
// and the painter outlive the delegate. Main thread only.
class SectionedListDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    SectionedListDelegate(const SectionedListModel& model, const SectionedListPainter& painter,
                          QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The background of a row in a state: the highlight when selected, a faint wash on hover.
    static void paintRowBackground(QPainter& painter, const QRect& rect, bool selected, bool hovered, bool active);

private:
    const SectionedListModel& model_;
    const SectionedListPainter& painter_;
};

}  // namespace zeltara
