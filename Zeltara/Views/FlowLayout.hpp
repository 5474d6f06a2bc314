#pragma once

// A layout that places its children left to right and wraps them onto further lines when the
// width runs out, like words in a paragraph. Children of a line share its top edge. It keeps
// no cache: every size query and placement arranges afresh. Main thread only.

#include <QLayout>
#include <QList>

#include "Zeltara/Views/FlowArrangement.hpp"

namespace zeltara {

class FlowLayout final : public QLayout {
public:
    FlowLayout(double spacing, double lineSpacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    // The rows for a width (none: unlimited).
    std::vector<flow::Row> rows(std::optional<double> width) const;

private:
    QList<QLayoutItem*> items_;
    double spacing_;
    double lineSpacing_;
};

}  // namespace zeltara
