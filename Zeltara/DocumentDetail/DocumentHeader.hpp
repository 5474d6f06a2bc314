#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Zeltara/DocumentDetail/DocumentHeaderControls.hpp"
#include "Zeltara/Model/DocRow.hpp"

namespace zeltara {

class AppModel;

// The top of the document pane: title and action buttons, chips, mail context, tags,
// provider and facility, summary and other versions. Keeps no state; the pane rebuilds it
// when what it shows changes. The tag editor and the "Manage" menu's items come from
// `controls`, used while it is built. Main thread only.
class DocumentHeader final : public QWidget {
public:
    DocumentHeader(AppModel& model, const DocRow& row, const std::vector<std::string>& versions, bool summaryExpanded,
                   std::function<void()> toggleSummary, const DocumentHeaderControls& controls,
                   QWidget* parent = nullptr);

private:
    QWidget* titleRow(const DocumentHeaderControls& controls);
    QWidget* chips();
    QWidget* mailContext();
    QWidget* tags(const DocumentHeaderControls& controls);
    QWidget* summary();
    QWidget* otherVersions();

    AppModel& model_;
    DocRow row_;
    std::vector<std::string> versions_;
    bool summaryExpanded_;
    std::function<void()> toggleSummary_;
};

}  // namespace zeltara
