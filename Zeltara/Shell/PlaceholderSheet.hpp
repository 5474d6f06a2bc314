#pragma once

#include <QDialog>

namespace zeltara {

// Holds the place of a sheet whose content is not built yet: its title, what it was asked
// for, and "Cancel". Window-modal over the main window; Escape closes it.
class PlaceholderSheet final : public QDialog {
    Q_OBJECT
public:
    PlaceholderSheet(const QString& title, const QString& subject, QWidget* parent);
};

}  // namespace zeltara
