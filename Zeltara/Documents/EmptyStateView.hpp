#pragma once

#include <QWidget>

class QLabel;

namespace zeltara::documents {

// A large icon, a title and a description, centred: what a list or pane shows when it has
// nothing to show. Main thread only.
class EmptyStateView final : public QWidget {
    Q_OBJECT
public:
    EmptyStateView(const char* symbol, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& description);
    QString title() const;
    QString description() const;

private:
    QLabel* title_;
    QLabel* description_;
};

}  // namespace zeltara::documents
