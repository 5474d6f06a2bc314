#pragma once

#include <QWidget>

#include "Zeltara/Model/SidebarItem.hpp"

namespace zeltara {

// Stands in for a screen that is not built yet: its icon and title, centred.
class PlaceholderScreen final : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderScreen(SidebarItem screen, QWidget* parent = nullptr);
};

}  // namespace zeltara
