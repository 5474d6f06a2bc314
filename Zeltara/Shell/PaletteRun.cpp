/*
 * Carries out one chosen palette entry by branching on its action. Most branches only write fields
 * of the model, such as the selected screen or a flag for a sheet, and leave the reaction to
 * whoever observes those fields. The rest call the model or its conversation directly. The entry's
 * optional target supplies the argument where an action takes one.
 */
#include "Zeltara/Shell/PaletteRun.hpp"

#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/Conversation.hpp"
#include "Zeltara/Shell/PaletteItems.hpp"

namespace zeltara {

void runPaletteItem(AppModel& model, const PaletteItem& item) {
    Conversation& chat = model.conversation();
    switch (item.action) {
        case PaletteAction::goTo:
            model.selection = item.screen;
            break;
        case PaletteAction::visitSummary:
            model.showVisitSummary = true;
            break;
        case PaletteAction::newChat:
            model.selection = SidebarItem::ask;
            chat.newChat();
            break;
        case PaletteAction::startVoice:
            model.selection = SidebarItem::ask;
            chat.startVoice();
            break;
        case PaletteAction::scan:
            model.scan();
            break;
        case PaletteAction::open3D:
            model.openImaging(item.target, std::string("3d"));
            break;
        case PaletteAction::metric:
            // Without a target there is no metric to open, so the entry does nothing.
            if (item.target) model.openMetric(*item.target);
            break;
        case PaletteAction::study:
            // The study and mode are written before the selection, so code that reacts to the
            // screen change finds them in place. An empty target clears the earlier study.
            model.imagingStudyID = item.target;
            model.imagingMode = std::nullopt;
            model.selection = SidebarItem::imaging;
            break;
        case PaletteAction::document:
            if (item.target) model.open(*item.target);
            break;
        case PaletteAction::dataQuality:
            model.showDataQuality = true;
            break;
        case PaletteAction::mailImport:
            model.showMailImport = true;
            break;
        case PaletteAction::search:
            model.searchRequest = item.target;
            model.selection = SidebarItem::search;
            break;
        case PaletteAction::ask:
            model.selection = SidebarItem::ask;
            // An entry without a question still brings the Ask screen forward, but sends nothing.
            if (item.target) chat.send(*item.target);
            break;
    }
}

}  // namespace zeltara
