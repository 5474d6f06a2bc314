#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "Zeltara/Views/RoundedPanel.hpp"

namespace zeltara {

// A titled panel: the title (with an icon when given), an optional action button at the
// trailing end, then the content. Takes the full width; the full height only with `fillHeight`.
class Card final : public RoundedPanel {
public:
    Card(const QString& title, std::optional<std::string> systemImage, std::optional<QString> actionTitle,
         std::function<void()> action, bool fillHeight, QWidget* content, QWidget* parent = nullptr);
};

// A labelled figure: a caption over its content, on a rounded tile at least 120 points wide.
class StatTile final : public RoundedPanel {
public:
    StatTile(const QString& title, QWidget* content, QWidget* parent = nullptr);
};

// A heading row: the title, an optional subtitle, then the trailing widget at the far end.
class SectionHeader final : public QWidget {
public:
    SectionHeader(const QString& title, std::optional<QString> subtitle, QWidget* trailing,
                  QWidget* parent = nullptr);
};

}  // namespace zeltara
