/*
 * Ties each screen to its title, section, toolbar content, stored period and build function in one
 * constant table. The shell's lookups read that table: screenRow() finds one row, buildScreen()
 * calls the row's build function, and screenFacts() turns the rows into the lists the model needs.
 * The welcome flow and the conversation are made here as well, outside the table.
 */
#include "Zeltara/Shell/ScreenTable.hpp"

#include <algorithm>
#include <array>

#include "Zeltara/Activity/ActivityScreen.hpp"
#include "Zeltara/Ask/AskScreen.hpp"
#include "Zeltara/Ask/ChatModel.hpp"
#include "Zeltara/Ask/ExportPanel.hpp"
#include "Zeltara/Clinical/ClinicalScreen.hpp"
#include "Zeltara/Dashboard/DashboardScreen.hpp"
#include "Zeltara/Documents/DocumentsScreen.hpp"
#include "Zeltara/Imaging/ImagingScreen.hpp"
#include "Zeltara/Inbox/InboxScreen.hpp"
#include "Zeltara/Labs/LabsScreen.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Search/SearchScreen.hpp"
#include "Zeltara/Shell/PlaceholderScreen.hpp"
#include "Zeltara/Timeline/TimelineScreen.hpp"
#include "Zeltara/Welcome/WelcomeScreen.hpp"

namespace zeltara {
namespace {

using enum SidebarItem;
using enum SidebarSection;
using enum ToolbarContent;

// The table stores plain function pointers, and a constructor has no address to store, so each
// screen gets a small function that calls new.
QWidget* dashboardScreen(AppModel& model) { return new dashboard::DashboardScreen(model); }
QWidget* documentsScreen(AppModel& model) { return new documents::DocumentsScreen(model); }
QWidget* inboxScreen(AppModel& model) { return new InboxScreen(model); }
QWidget* labsScreen(AppModel& model) { return new labs::LabsScreen(model); }

QWidget* askScreen(AppModel& model) {
    // AskScreen needs the concrete ChatModel, while the model only exposes the Conversation
    // interface. With another kind of conversation the cast gives null and the placeholder is
    // shown.
    if (auto* chat = dynamic_cast<ChatModel*>(&model.conversation())) return new AskScreen(model, *chat);
    return new PlaceholderScreen(SidebarItem::ask);
}

QWidget* searchScreen(AppModel& model) { return new SearchScreen(model); }

QWidget* clinicalScreen(AppModel& model) { return new clinical::ClinicalScreen(model); }
QWidget* activityScreen(AppModel& model) { return new activity::ActivityScreen(model); }

QWidget* timelineScreen(AppModel& model) { return new timeline::TimelineScreen(model); }

QWidget* imagingScreen(AppModel& model) { return new ImagingScreen(model); }

// item, title, icon, section, build, toolbar, period, find field, prewarm rank
constexpr std::array<ScreenRow, 10> rows{{
    {dashboard, "Dashboard", "square.grid.2x2", health, dashboardScreen, visitSummary, keys::dashboardRange,
     false, 9},
    {ask, "Ask", "bubble.left.and.text.bubble.right", health, askScreen, conversationControls, std::nullopt,
     false, 6},
    {timeline, "Timeline", "calendar.day.timeline.left", health, timelineScreen, nothing, std::nullopt, true, 3},
    {labs, "Labs & Vitals", "chart.xyaxis.line", health, labsScreen, periodPicker, keys::labsRange, true, 0},
    {activity, "Activity", "figure.walk", health, activityScreen, periodPicker, keys::healthRange, true, 1},
    {clinical, "Conditions & Meds", "cross.case", health, clinicalScreen, nothing, keys::medsRange, true, 4},
    {documents, "Documents", "doc.text", records, documentsScreen, nothing, std::nullopt, true, 2},
    {search, "Search", "magnifyingglass", records, searchScreen, nothing, std::nullopt, true, 5},
    {imaging, "Imaging", "rotate.3d", records, imagingScreen, nothing, std::nullopt, false, 7},
    {processing, "Inbox & Processing", "tray.and.arrow.down", records, inboxScreen, nothing, std::nullopt, false, 8},
}};

}  // namespace

std::span<const ScreenRow> screenTable() { return rows; }

// Searches by item because the table follows navigation order, so the enum value cannot serve as
// an index.
const ScreenRow& screenRow(SidebarItem item) {
    // Every SidebarItem has its row.
    return *std::find_if(rows.begin(), rows.end(), [item](const ScreenRow& row) { return row.item == item; });
}

ScreenFacts screenFacts() {
    ScreenFacts facts;
    std::vector<const ScreenRow*> byRank;
    for (const ScreenRow& row : rows) {
        facts.navigation.push_back(row.item);
        byRank.push_back(&row);
        // Depends on the period alone, not on the toolbar: clinical is included although its
        // toolbar shows no picker.
        if (row.period) facts.periods.emplace(row.item, *row.period);
    }
    // Ranks 0 to 9 give labs, activity, documents, timeline, clinical, search, ask, imaging,
    // processing, dashboard. Rows of equal rank would keep their table order.
    std::stable_sort(byRank.begin(), byRank.end(),
                     [](const ScreenRow* a, const ScreenRow* b) { return a->prewarmRank < b->prewarmRank; });
    for (const ScreenRow* row : byRank) facts.prewarm.push_back(row->item);
    return facts;
}

// The view comes back without a parent; ScreenHost::apply() takes it over with setParent().
QWidget* buildScreen(SidebarItem screen, AppModel& model) { return screenRow(screen).build(model); }

QWidget* buildWelcome(AppModel& model) { return new WelcomeScreen(model); }

std::shared_ptr<Conversation> makeConversation() {
    ChatModel::Options options;
    options.chooseExportFile = chooseExportFile;
    // Returned as a Conversation but made as a ChatModel, which askScreen() relies on.
    return std::make_shared<ChatModel>(std::move(options));
}

}  // namespace zeltara
