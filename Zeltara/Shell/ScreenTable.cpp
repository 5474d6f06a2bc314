#include "Zeltara/Shell/ScreenTable.hpp"

#include "Zeltara/Documents/DocumentsScreen.hpp"
#include "Zeltara/Inbox/ProcessingView.hpp"
#include "Zeltara/Shell/PlaceholderScreen.hpp"

namespace zeltara {

QWidget* buildScreen(SidebarItem screen, AppModel& model) {
    switch (screen) {
        // Each screen takes its own case here when it is built.
        case SidebarItem::documents:
            return new documents::DocumentsScreen(model);
        case SidebarItem::processing:
            return new ProcessingView(model);
        default:
            return new PlaceholderScreen(screen);
    }
}

}  // namespace zeltara
