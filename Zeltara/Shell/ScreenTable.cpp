#include "Zeltara/Shell/ScreenTable.hpp"

#include "Zeltara/Documents/DocumentsScreen.hpp"
#include "Zeltara/DocumentDetail/DocumentPreviewScreen.hpp"
#include "Zeltara/Inbox/ProcessingView.hpp"
#include "Zeltara/Shell/PlaceholderScreen.hpp"

namespace zeltara {

QWidget* buildScreen(SidebarItem screen, AppModel& model) {
    // "-document" pictures one document's pane in place of the Documents screen.
    if (QWidget* preview = buildDocumentPreview(screen, model)) return preview;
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
