#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "Zeltara/Model/ScreenFacts.hpp"
#include "Zeltara/Model/SidebarItem.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"

class QWidget;

namespace zeltara {

class AppModel;
class Conversation;

// The sidebar section a screen's row sits in.
enum class SidebarSection { health, records };

// What the toolbar shows beside "Jump to…" while the screen is in front.
enum class ToolbarContent { nothing, visitSummary, conversationControls, periodPicker };

// One screen of the main window: everything the shell knows of it. A new screen adds its row
// to the table in ScreenTable.cpp and nothing anywhere else.
struct ScreenRow {
    SidebarItem item;
    std::string_view title;
    std::string_view icon;  // a symbol name
    SidebarSection section;
    // The screen's view, built fresh with its initial state; the screen host owns it.
    QWidget* (*build)(AppModel& model);
    ToolbarContent toolbar = ToolbarContent::nothing;
    // The stored period of a screen that has one (the toolbar's picker shows it where the
    // toolbar has one; the period commands step it).
    std::optional<DefaultsKey> period;
    // "Find in This Screen" stays on a screen with a search field of its own.
    bool findField = false;
    // Screens are built in the background after the library opens, lowest first.
    int prewarmRank = 0;
};

// Every screen, in the order offered for navigation: the sidebar (within its sections), the
// View menu and the palette. Health screens come before record screens, unlike the order
// in which SidebarItem declares them.
std::span<const ScreenRow> screenTable();
const ScreenRow& screenRow(SidebarItem item);

// What the model needs of the table.
ScreenFacts screenFacts();

// Builds the view of one screen, fresh, with its initial state; the screen host owns it.
using ScreenFactory = std::function<QWidget*(SidebarItem screen, AppModel& model)>;
QWidget* buildScreen(SidebarItem screen, AppModel& model);

// The welcome flow, fresh, which the main window shows in place of its content.
QWidget* buildWelcome(AppModel& model);

// The conversation of the Ask screen, made once in main before the model it serves.
std::shared_ptr<Conversation> makeConversation();

}  // namespace zeltara
