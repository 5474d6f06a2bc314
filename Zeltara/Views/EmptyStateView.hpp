#pragma once

#include <QWidget>

#include <string>
#include <string_view>

class QLabel;

namespace zeltara {

// What a list or pane shows when it has nothing to show: a large icon in the secondary colour,
// a title, a description (left out while empty) and an optional action, centred. Main thread only.
class EmptyStateView final : public QWidget {
    Q_OBJECT
public:
    explicit EmptyStateView(std::string_view symbol, QWidget* parent = nullptr);
    EmptyStateView(std::string_view symbol, const QString& title, const QString& description, QWidget* action = nullptr,
                   QWidget* parent = nullptr);

    void setSymbol(std::string_view symbol);
    void setTexts(const QString& title, const QString& description);
    QString title() const;
    QString description() const;

private:
    QLabel* icon_;
    QLabel* title_;
    QLabel* description_;
};

}  // namespace zeltara
